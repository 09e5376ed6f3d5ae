// The frame order and the steps the engine calls on components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.hpp"

using namespace engine;

namespace {

// Checks when a world calls a component's hooks and when destroyed nodes and scene changes take
// effect. Probe appends its tag and the hook's name to the shared events log, and a test drives
// the world with step() and compares the log with the expected order. The log is global and
// outlives each fixture, so it has to be emptied before a test; some tests also clear it halfway
// to drop the start-up entries.
std::vector<std::string> events;

class Probe : public Component {
public:
    explicit Probe(std::string tag = "p") : tag_(std::move(tag)) {}
    std::string tag_;

protected:
    void awake() override { events.push_back(tag_ + ".awake"); }
    void onEnable() override { events.push_back(tag_ + ".enable"); }
    void start() override { events.push_back(tag_ + ".start"); }
    void update() override { events.push_back(tag_ + ".update"); }
    void onDisable() override { events.push_back(tag_ + ".disable"); }
    void onDestroy() override { events.push_back(tag_ + ".destroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { events.clear(); }
    World world;
};

TEST_F(LifecycleTest, AddedAtRunTimeWakesAtOnceAndStartsNextFrame) {
    Node* n = world.createNode("n");
    n->addComponent<Probe>();
    EXPECT_EQ(events, (std::vector<std::string>{"p.awake", "p.enable"}));
    // The first step gives start and then update, the second only update, so two steps log one
    // start and two updates.
    world.step();
    world.step();
    EXPECT_EQ(events, (std::vector<std::string>{"p.awake", "p.enable", "p.start", "p.update", "p.update"}));
}

TEST_F(LifecycleTest, InactiveNodeDefersAwakeUntilActivated) {
    Node* n = world.createNode("n");
    n->setActive(false);
    n->addComponent<Probe>();
    world.step();
    EXPECT_TRUE(events.empty());
    n->setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"p.awake", "p.enable"}));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesEnabledComponentsBelow) {
    Node* parent = world.createNode("parent");
    Node* child = parent->addChild("child");
    auto* p = child->addComponent<Probe>("c");
    world.step();
    events.clear();
    parent->setActive(false);
    EXPECT_EQ(events, (std::vector<std::string>{"c.disable"}));
    world.step();
    EXPECT_EQ(events.size(), 1u) << "no update while inactive";
    // The parent is still inactive here and the disable entry is already logged, so this switch
    // adds no second one and the count stays 1.
    p->setEnabled(false);
    parent->setActive(true);
    EXPECT_EQ(events.size(), 1u) << "a disabled component stays quiet on activation";
    p->setEnabled(true);
    EXPECT_EQ(events.back(), "c.enable");
}

TEST_F(LifecycleTest, DisabledBeforeFirstFrameStartsWhenEnabledAgain) {
    Node* n = world.createNode("n");
    auto* p = n->addComponent<Probe>();
    p->setEnabled(false);
    world.step();
    EXPECT_EQ(std::count(events.begin(), events.end(), "p.start"), 0);
    p->setEnabled(true);
    world.step();
    EXPECT_EQ(std::count(events.begin(), events.end(), "p.start"), 1);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrame) {
    Node* n = world.createNode("n");
    Ref<Probe> p = n->addComponent<Probe>();
    Ref<Node> child = n->addChild("child");
    world.step();
    events.clear();
    destroy(n);
    EXPECT_TRUE(p) << "still there until the frame ends";
    EXPECT_TRUE(child);
    world.step();
    EXPECT_FALSE(p);
    EXPECT_FALSE(child);
    EXPECT_EQ(events, (std::vector<std::string>{"p.update", "p.disable", "p.destroy"}))
        << "it still runs out its last frame";
}

TEST_F(LifecycleTest, DestroyedComponentIsNoLongerFoundByType) {
    Node* n = world.createNode("n");
    auto* p = n->addComponent<Probe>();
    // Lookup by type stops finding the component at once, with no step in between, while a Ref to
    // a destroyed object stays set until the frame ends.
    destroy(p);
    EXPECT_EQ(n->getComponent<Probe>(), nullptr);
}

TEST_F(LifecycleTest, SceneLoadKeepsPersistentNodesAndRebuildsTheRest) {
    int builds = 0;
    // The position in this list is the scene's index, so loadScene(1) below picks "1", the second
    // entry.
    world.setBuildList({"home", "1"});
    world.setSceneBuilder([&](World& w, const std::string& name) {
        ++builds;
        w.createNode("root-" + name)->addComponent<Probe>(name);
        return true;
    });
    world.loadSceneNow("home");
    Ref<Node> keep = world.createNode("keep");
    world.keepAcrossLoads(keep.get());
    // Held as a Ref because the load inside step() deletes the node, and a raw pointer would
    // dangle there.
    Ref<Node> homeRoot = world.findPath("root-home");
    ASSERT_TRUE(homeRoot);
    world.loadScene(1);
    EXPECT_TRUE(homeRoot) << "loads wait for the end of the frame";
    world.step();
    EXPECT_FALSE(homeRoot);
    EXPECT_TRUE(keep);
    EXPECT_EQ(world.sceneName(), "1");
    EXPECT_EQ(world.sceneIndex(), 1);
    EXPECT_NE(world.findPath("root-1"), nullptr);
    EXPECT_EQ(builds, 2);
}

TEST_F(LifecycleTest, NodeDestroyedDuringSceneWakeIsGoneBeforeTheNextFrame) {
    // A second copy of a persistent node removes itself in awake; nothing of it may outlive the load.
    class SelfRemover : public Component {
    protected:
        // Runs inside addComponent, while the builder is still making the scene, so the destroy
        // request arrives in the middle of the load.
        void awake() override { destroy(node()); }
    };
    Ref<Node> copy;
    world.setSceneBuilder([&](World& w, const std::string&) {
        copy = w.createNode("copy");
        copy->addComponent<SelfRemover>();
        return true;
    });
    // No step follows, so the load itself has to carry out the pending destroy before it returns.
    world.loadSceneNow("home");
    EXPECT_FALSE(copy);
}

TEST_F(LifecycleTest, UpdatesRunInHierarchyOrder) {
    Node* a = world.createNode("a");
    // The child's probe is added before the parent's, so running in the order of adding would log
    // a1 first; the expected order puts the parent ahead of its child.
    a->addChild("a1")->addComponent<Probe>("a1");
    a->addComponent<Probe>("a");
    world.createNode("b")->addComponent<Probe>("b");
    world.step();
    events.clear();
    world.step();
    EXPECT_EQ(events, (std::vector<std::string>{"a.update", "a1.update", "b.update"}));
}

TEST_F(LifecycleTest, VirtualClockAdvancesByTheTargetFrameTime) {
    world.clock().setTargetFrameRate(30);
    // The virtual clock ignores the 5 seconds passed in: delta time is 1/30, about 0.033.
    world.step(5.0);
    EXPECT_FLOAT_EQ(world.clock().deltaTime(), 1.0f / 30);
    EXPECT_EQ(world.clock().frameCount(), 1);
}

}  // namespace
