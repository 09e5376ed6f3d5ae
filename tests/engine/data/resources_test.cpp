// Resources by name: cached, shared between users, released once no loaded scene names them.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/data/test_types.hpp"

using namespace engine;
using namespace datatest;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::setRoot(fixtures("good"));
        registerTestTypes(types);
        installSceneLoader(world, types).setErrorSink({});
    }
    Probe* probe(const char* path) { return world.findPath(path)->getComponent<Probe>(); }

    TypeRegistry types;
    World world;
};

TEST_F(ResourcesTest, SceneChangeFreesWhatTheNewSceneNoLongerNames) {
    Note::loads = 0;
    ASSERT_TRUE(world.loadSceneNow("res_one"));
    Resources& res = world.service<Resources>();
    Ref<Note> a = probe("a")->note;
    Ref<Note> shared = probe("shared")->note;
    Ref<Note> kept = probe("Keeper")->note;
    ASSERT_TRUE(a && shared && kept);
    EXPECT_EQ(Note::loads, 3);

    ASSERT_TRUE(world.loadSceneNow("res_two"));
    EXPECT_FALSE(a);  // no longer named: freed, and the Ref reads empty
    EXPECT_FALSE(res.isLoaded<Note>("notes/a"));
    EXPECT_TRUE(shared);  // named again: the same object, not loaded twice
    EXPECT_EQ(probe("shared")->note.get(), shared.get());
    EXPECT_TRUE(kept);  // its node survives scene loads, and so does what it named
    EXPECT_EQ(Note::loads, 4);
    EXPECT_EQ(res.loadedCount(), 3u);

    ASSERT_TRUE(world.loadSceneNow("res_one"));  // a kept node is not built a second time
    auto roots = world.roots();
    EXPECT_EQ(std::count_if(roots.begin(), roots.end(), [](Node* r) { return r->name == "Keeper"; }), 1);
    EXPECT_EQ(probe("Keeper")->note.get(), kept.get());

    destroy(world.findPath("Keeper"));
    world.step();
    ASSERT_TRUE(world.loadSceneNow("res_two"));
    EXPECT_FALSE(kept);
}

TEST_F(ResourcesTest, CodeGetsNullForMissingAndHoldsWhatItAskedForUntilTheSceneChanges) {
    ASSERT_TRUE(world.loadSceneNow("res_two"));
    Resources& res = world.service<Resources>();
    EXPECT_EQ(resource<Note>("notes/nope"), nullptr);
    EXPECT_NE(res.lastError().find("no Note \"notes/nope\""), std::string::npos) << res.lastError();
    EXPECT_EQ(resource<Note>("../good/notes/a"), nullptr);  // never outside the assets folder

    Ref<Note> extra = resource<Note>("notes/extra");
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->text, "note extra\n");
    EXPECT_EQ(resource<Note>("notes/extra"), extra.get());
    EXPECT_EQ(*resourceName(extra.get()), "notes/extra");

    Node* holder = world.createNode("holder");
    world.keepAcrossLoads(holder);
    Ref<Note> held = res.get<Note>("notes/a", holder);
    ASSERT_TRUE(held);

    ASSERT_TRUE(world.loadSceneNow("res_two"));
    EXPECT_FALSE(extra);  // the scene that asked for it is gone
    EXPECT_TRUE(held);    // its holder lives on
}

// A holder on a kept node (a music source) that moves on to another resource lets the last one go,
// its node's data claim on it too, at the end of that frame: a chapter does not carry the home
// screen's song. What another node still names stays.
TEST_F(ResourcesTest, AKeptHolderThatMovesOnLetsTheLastResourceGoAtTheEndOfTheFrame) {
    ASSERT_TRUE(world.loadSceneNow("res_one"));
    Resources& res = world.service<Resources>();
    Probe* keeper = probe("Keeper");
    Ref<Note> first = keeper->note;
    Ref<Note> shared = probe("shared")->note;
    ASSERT_TRUE(first && shared);
    res.hold(first.get(), keeper);  // as a source given its clip by the data
    res.hold(first.get(), keeper);  // the same again changes nothing
    world.step();
    EXPECT_TRUE(first);

    Ref<Note> next = res.get<Note>("notes/b", world.findPath("Keeper"));
    res.hold(shared.get(), keeper);
    EXPECT_TRUE(first) << "let go, but freed only at the end of the frame";
    world.step();
    EXPECT_FALSE(first) << "named by the kept node's data, yet let go by its holder";
    res.hold(next.get(), keeper);
    world.step();
    EXPECT_TRUE(shared) << "the node that names it still keeps it";
    EXPECT_TRUE(next);
}

}  // namespace
