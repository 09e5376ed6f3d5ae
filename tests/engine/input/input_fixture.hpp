// A canvas of 640 x 1024 units on a screen of as many pixels, images on it, and receivers that
// write what reaches them into one log, for tests of the pointer input dispatch.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"

namespace engine::test {

inline std::vector<std::string> inputLog;

/// Records every drag and scroll event it receives as "tag.kind".
class Probe : public Component, public DragReceiver, public ScrollReceiver {
public:
    explicit Probe(std::string tag) : tag(std::move(tag)) {}
    std::string tag;
    std::vector<PointerEvent> drags;

    void onBeginDrag(const PointerEvent&) override { inputLog.push_back(tag + ".begin"); }
    void onDrag(const PointerEvent& e) override {
        inputLog.push_back(tag + ".drag");
        drags.push_back(e);
    }
    void onEndDrag(const PointerEvent&) override { inputLog.push_back(tag + ".end"); }
    void onScroll(const PointerEvent&) override { inputLog.push_back(tag + ".scroll"); }
};

/// Records drops as "tag.drop"; checks that the event names the node under the pointer.
class DropProbe : public Component, public DropReceiver {
public:
    explicit DropProbe(std::string tag) : tag(std::move(tag)) {}
    std::string tag;
    void onDrop(const PointerEvent& e) override {
        inputLog.push_back(tag + ".drop");
        Node* under = e.nodeUnderPointer.get();
        EXPECT_TRUE(under && (under == node() || under->isDescendantOf(node())));
    }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        inputLog.clear();
        Screen::setSize(640, 1024);
        canvasNode = world.createNode("Canvas");
        canvasNode->makeRect();
        canvasNode->addComponent<CanvasScaler>();
        canvas = canvasNode->addComponent<Canvas>();
        world.step();
    }

    /// A touchable image centred at (x, y) in canvas units.
    Node* image(Node* parent, const std::string& name, float x, float y, float w, float h) {
        Node* n = parent->addChild(name);
        n->rect().sizeDelta = {w, h};
        n->setAnchoredPosition({x, y});
        n->addComponent<Image>();
        return n;
    }
    Button* button(Node* n) {
        auto* b = n->addComponent<Button>();
        b->onClick.addListener([n] { inputLog.push_back(n->name + ".click"); });
        return b;
    }
    /// Screen pixels of a canvas point.
    static Vec2 px(float x, float y) { return {x + 320, 512 - y}; }

    void down(float x, float y) { Input::pointerDown(px(x, y)); }
    void moveTo(float x, float y) { Input::pointerMove(px(x, y)); }
    void up(float x, float y) { Input::pointerUp(px(x, y)); }
    /// A press, moves through the points one frame each, and a release at the last one.
    void gesture(std::vector<Vec2> points) {
        down(points.front().x, points.front().y);
        world.step();
        for (size_t i = 1; i < points.size(); ++i) {
            moveTo(points[i].x, points[i].y);
            world.step();
        }
        up(points.back().x, points.back().y);
        world.step();
    }
    Node* hit(float x, float y) { return world.service<InputDispatcher>().hitTest(px(x, y)); }

    World world;
    Node* canvasNode = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace engine::test
