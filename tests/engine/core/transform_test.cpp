// Rect layout and the mapping between local and world space.
#include <gtest/gtest.h>

#include "engine/core/core.hpp"

using namespace engine;

namespace {

// Pins down how anchors, pivot and size place a rect, and how positions and rotations pass through
// parents to world space and back. Each test builds a small tree in its own World, sets rects or
// angles and reads the result, in places writing a world value to see the local one that comes
// out. Zero-sized rects keep layout out of the tests about scale and rotation.
TEST(TransformTest, AnchoredPositionIsRelativeToTheAnchorPoint) {
    World world;
    Node* canvas = world.createNode("Canvas");
    canvas->makeRect();
    canvas->rect().sizeDelta = {640, 1024};
    Node* page = canvas->addChild("page");
    page->rect().anchorMin = {0, 1};  // top-left corner of the canvas
    page->rect().anchorMax = {0, 1};
    page->rect().pivot = {0, 1};
    page->rect().sizeDelta = {100, 50};
    page->setAnchoredPosition({10, -20});
    // The canvas's top-left corner lies at (-320, 512) from its centre, so adding (10, -20) gives
    // (-310, 492). The page's size plays no part, since its pivot is the point being placed.
    EXPECT_EQ(page->localPosition().xy(), (Vec2{-310, 492}));
    page->setLocalPosition({0, 0, 0});
    // The same sum backwards: (0, 0) - (-320, 512) = (320, -512).
    EXPECT_EQ(page->anchoredPosition(), (Vec2{320, -512}));
}

TEST(TransformTest, StretchedRectTakesItsParentsSize) {
    World world;
    Node* canvas = world.createNode("Canvas");
    canvas->makeRect();
    canvas->rect().sizeDelta = {640, 1024};
    Node* full = canvas->addChild("full");
    full->rect().anchorMin = {0, 0};
    full->rect().anchorMax = {1, 1};
    // On a stretched axis sizeDelta is added to the span between the anchors: 640 - 40 = 600 wide,
    // 1024 + 0 high.
    full->rect().sizeDelta = {-40, 0};
    EXPECT_EQ(full->size(), (Vec2{600, 1024}));
}

TEST(TransformTest, WorldPositionGoesThroughParentScaleAndRotation) {
    World world;
    Node* root = world.createNode("root");
    root->makeRect();
    root->rect().sizeDelta = {0, 0};
    Node* parent = root->addChild("parent");
    parent->rect().sizeDelta = {0, 0};
    parent->setAnchoredPosition({100, 0});
    parent->setLocalScale({2, 2, 2});
    parent->setLocalEulerAngles({0, 0, 90});
    Node* child = parent->addChild("child");
    child->rect().sizeDelta = {0, 0};
    child->setAnchoredPosition({10, 0});
    // Scale comes first, then rotation, then the parent's offset: (10, 0) becomes (20, 0), then
    // (0, 20), then (100, 20).
    Vec3 w = child->worldPosition();
    EXPECT_NEAR(w.x, 100, 1e-4);
    EXPECT_NEAR(w.y, 20, 1e-4);
    // The inverse path: (100, 40) less the offset is (0, 40), turned back by 90 degrees (40, 0),
    // and halved (20, 0).
    child->setWorldPosition({100, 40, 0});
    EXPECT_NEAR(child->anchoredPosition().x, 20, 1e-4);
    EXPECT_NEAR(child->anchoredPosition().y, 0, 1e-4);
}

// A turn about x or y tips the flat picture away from the viewer: seen straight on, it is
// foreshortened along the other axis, and a turn about z still turns it in the screen's plane.
TEST(TransformTest, TurnsAboutXAndYForeshortenThePicture) {
    World world;
    Node* parent = world.createNode("parent");
    parent->makeRect();
    parent->rect().sizeDelta = {0, 0};
    Node* child = parent->addChild("child");
    child->rect().sizeDelta = {0, 0};
    child->setAnchoredPosition({10, 10});
    struct Case {
        Vec3 euler;
        Vec2 seen;  // where the child's (10, 10) lands
    } cases[] = {
        {{0, 0, 90}, {-10, 10}},
        {{60, 0, 0}, {10, 5}},
        {{0, 60, 0}, {5, 10}},
        {{90, 0, 0}, {10, 0}},
    };
    // At 60 degrees about x, y shrinks to 10 * cos 60 = 5 while x keeps its 10; at 90 the picture
    // is edge-on and y is 0.
    for (const Case& c : cases) {
        parent->setLocalEulerAngles(c.euler);
        Vec3 w = child->worldPosition();
        EXPECT_NEAR(w.x, c.seen.x, 1e-4) << c.euler.x << " " << c.euler.y << " " << c.euler.z;
        EXPECT_NEAR(w.y, c.seen.y, 1e-4) << c.euler.x << " " << c.euler.y << " " << c.euler.z;
    }
}

TEST(TransformTest, AWorldRotationIsSetThroughTheParentsTurns) {
    World world;
    Node* parent = world.createNode("parent");
    Node* child = parent->addChild("child");
    const Vec3 parents[] = {{0, 0, 0}, {0, 0, 12}, {10, 0, 0}, {20, -35, 40}};
    const Vec3 wanted[] = {{0, 0, 0}, {-22.5f, 0, 0}, {7.05f, 0, 0}, {30, 45, -60}};
    for (Vec3 p : parents) {
        parent->setLocalEulerAngles(p);
        for (Vec3 w : wanted) {
            // The parent's turn has to be taken out of the local rotation, or the reading below
            // would be off whenever the parent is turned.
            child->setWorldEulerAngles(w);
            Vec3 got = child->worldEulerAngles();
            EXPECT_NEAR(got.x, w.x, 1e-3) << p.x << " " << p.y << " " << p.z;
            EXPECT_NEAR(got.y, w.y, 1e-3);
            EXPECT_NEAR(got.z, w.z, 1e-3);
        }
    }
    // Unturned parents: the local rotation is the world one.
    parent->setLocalEulerAngles({0, 0, 0});
    child->setWorldEulerAngles({-30, 0, 0});
    EXPECT_NEAR(child->localEulerAngles().x, -30, 1e-4);
}

TEST(TransformTest, ChildrenByIndexNameAndSiblingIndex) {
    World world;
    Node* p = world.createNode("p");
    Node* a = p->addChild("a");
    Node* b = p->addChild("b");
    EXPECT_EQ(p->find("b"), b);
    EXPECT_EQ(p->find("B"), nullptr) << "names match exactly";
    EXPECT_EQ(b->siblingIndex(), 1);
    // Moving b to the front pushes a from index 0 to 1.
    b->setSiblingIndex(0);
    EXPECT_EQ(p->child(0), b);
    EXPECT_EQ(a->siblingIndex(), 1);
    // A null parent makes the node top-level, so its path is just its name.
    a->setParent(nullptr);
    EXPECT_EQ(p->childCount(), 1u);
    EXPECT_EQ(world.findPath("a"), a);
    EXPECT_EQ(world.findPath("p/b"), b);
}

}  // namespace
