// Scenes and templates built from the fixtures in tests/fixtures/data/good: fields of every
// kind, paths (forward, relative, through base types), bindings, template copies and lifecycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/data/test_types.hpp"
#include "tests/support/scratch_dir.hpp"

using namespace engine;
using namespace datatest;

namespace {

// Each test starts with an installed loader and no scene, and loads what it needs itself. The
// lookups give null for a path that names nothing, and most tests use the result directly, so a
// path passed to them has to exist in the fixture scene.
class SceneDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The assets root is set through a static call, and other tests in this file point it at
        // scratch folders, so it is set again before each test.
        Assets::setRoot(fixtures("good"));
        registerTestTypes(types);
        loader = &installSceneLoader(world, types);
        // With an empty sink, mistakes are still collected in loader->errors(), which is where
        // errorsText() finds them.
        loader->setErrorSink({});
    }
    // Joins the collected mistakes, one per line. Tests stream it after a failed load so that the
    // output says why the scene did not build.
    std::string errorsText() const {
        std::string s;
        for (auto& e : loader->errors()) s += e.text() + "\n";
        return s;
    }
    // The node is checked before it is asked for its component, so a wrong path gives null just as
    // a missing Probe does.
    Probe* probe(const char* path) {
        Node* n = world.findPath(path);
        return n ? n->getComponent<Probe>() : nullptr;
    }
    // Finds derived components too: the one on Canvas/later reads back as a FancyMarker, yet it is
    // reached here as a Marker.
    Marker* marker(const char* path) {
        Node* n = world.findPath(path);
        return n ? n->getComponent<Marker>() : nullptr;
    }

    // Declared before the world and so destroyed after it, because the loader installed in that
    // world was given this registry.
    TypeRegistry types;
    World world;
    SceneLoader* loader = nullptr;
};

// A scene with a mistake in it, asked for during play, would leave the reader on an empty screen
// with no way on: the start scene comes back instead, and the mistake is reported.
TEST(SceneLoadFailure, ASceneThatCannotBeBuiltSendsTheStoryBackToTheStartScene) {
    std::string dir = testsupport::scratchDir("scene-load-failure");
    std::filesystem::create_directories(dir + "/scenes");
    std::ofstream(dir + "/scenes/build.json") << R"(["start", "broken"])";
    std::ofstream(dir + "/scenes/start.json") << R"({"nodes": [{"name": "Start"}]})";
    std::ofstream(dir + "/scenes/broken.json")
        << R"({"nodes": [{"name": "B", "components": [{"type": "Nope"}]}]})";
    Assets::setRoot(dir);
    // No component type is registered, so "Nope" cannot be built, while the start scene has no
    // components and still loads.
    TypeRegistry types;
    World world;
    auto& loader = installSceneLoader(world, types);
    std::vector<LoadError> reported;
    // Copies every reported error, so the checks below do not depend on what loader.errors() holds
    // once the start scene has come back.
    loader.setErrorSink([&](const LoadError& e) { reported.push_back(e); });
    ASSERT_TRUE(world.loadSceneNow("start"));
    // loadScene only asks for the change, and the step carries it out. That single step covers
    // both the failed build and the return to the start scene.
    world.loadScene("broken");
    world.step();
    EXPECT_EQ(world.sceneName(), "start");
    EXPECT_NE(world.findPath("Start"), nullptr);
    ASSERT_FALSE(reported.empty());
    EXPECT_NE(reported.front().text().find("broken.json"), std::string::npos) << reported.front().text();
}

// A use puts its own parts into nodes inside the copy: components after the node's own, children
// before ("first") or after its own; their paths are the using file's. A node the template does
// not have is a mistake at the use.
TEST(TemplateInto, AUseAddsComponentsAndChildrenInsideItsCopy) {
    std::string dir = testsupport::scratchDir("template-into");
    std::filesystem::create_directories(dir + "/scenes");
    std::filesystem::create_directories(dir + "/templates");
    std::ofstream(dir + "/scenes/build.json") << R"(["good", "bad"])";
    std::ofstream(dir + "/templates/shell.json")
        << R"({"name": "Shell", "children": [{"name": "stage", "children": [{"name": "pages"}]}]})";
    // The keys of "into" are paths below the copy's root: "stage/pages", without the leading
    // "Shell". The template gives "stage" no component, so the Marker with value 7 found below can
    // only come from this use.
    std::ofstream(dir + "/scenes/good.json") << R"({"nodes": [{"template": "shell", "into": {
        "stage": {"components": [{"type": "Marker", "value": 7}],
                  "first": [{"name": "under"}, {"name": "layer"}], "children": [{"name": "frame"}]},
        "stage/pages": {"children": [{"name": "p0", "components": [{"type": "Marker", "value": 1}]}]}}}]})";
    std::ofstream(dir + "/scenes/bad.json")
        << R"({"nodes": [{"template": "shell", "into": {"stage/nope": {"children": [{"name": "x"}]}}}]})";
    Assets::setRoot(dir);
    TypeRegistry types;
    registerTestTypes(types);
    World world;
    auto& loader = installSceneLoader(world, types);
    loader.setErrorSink({});
    ASSERT_TRUE(world.loadSceneNow("good"));
    Node* stage = world.findPath("Shell/stage");
    ASSERT_NE(stage, nullptr);
    // Collects the children in sibling order: "under" and "layer" from "first", in the order
    // written, then the template's own "pages", then "frame" from "children".
    std::vector<std::string> order;
    for (size_t i = 0; i < stage->childCount(); ++i) order.push_back(stage->child(i)->name);
    EXPECT_EQ(order, (std::vector<std::string>{"under", "layer", "pages", "frame"}));
    ASSERT_NE(stage->getComponent<Marker>(), nullptr);
    EXPECT_EQ(stage->getComponent<Marker>()->value, 7);
    EXPECT_NE(world.findPath("Shell/stage/pages/p0"), nullptr);

    EXPECT_FALSE(world.loadSceneNow("bad"));
    ASSERT_FALSE(loader.errors().empty());
    // The place is a JSON pointer, where a slash inside a key is written ~1, so the key
    // "stage/nope" shows as "stage~1nope". It points at the use in the scene, not into the
    // template.
    EXPECT_NE(loader.errors().front().text().find(
                  "/nodes/0/into/stage~1nope: template 'shell' has no node 'stage/nope'"),
              std::string::npos)
        << loader.errors().front().text();
}

TEST_F(SceneDataTest, EveryFieldKindReadsBackAsWritten) {
    ASSERT_TRUE(world.loadSceneNow("home")) << errorsText();
    // A braced Json list becomes an object when each element is a pair that starts with a string,
    // otherwise an array: {{"bindings", 5}, {"listeners", 0}} is an object and {1, 2} a list.
    // Signals read back as counts, and a component reference names the actual type, FancyMarker,
    // although the field is a Ref<Marker>.
    struct Row {
        const char* field;
        Json expected;
    } rows[] = {
        {"flag", true},
        {"count", 7},
        {"speed", 2.5},
        {"title", "Home"},
        {"offset", {1, 2}},
        {"spot", {1, 2, 3}},
        {"tint", {1.0, 128 / 255.0, 0, 128 / 255.0}},
        {"mood", "Brave"},
        {"weights", {0.5, 1}},
        {"stops", {"@/Canvas/home", "@/Audio"}},
        {"chapters", {1, 2, 3}},
        {"target", "@/Audio"},
        {"marker", "@/Canvas/later:FancyMarker"},
        {"note", "notes/a"},
        {"picture", "cat"},
        {"level", 4},
        {"onPage", {{"bindings", 5}, {"listeners", 0}}},
        {"onToggle", {{"bindings", 4}, {"listeners", 0}}},
        {"onTap", {{"bindings", 1}, {"listeners", 0}}},
    };
    // An unreadable field ends the test, since *v.value needs a value, while a wrong value only
    // fails its own row. 128 / 255.0 has no exact binary form, hence jsonNear instead of equality.
    for (auto& row : rows) {
        FieldValue v = types.readField(world, std::string("@/Canvas/home:Probe.") + row.field);
        ASSERT_TRUE(v.value) << row.field << ": " << v.error;
        EXPECT_TRUE(jsonNear(*v.value, row.expected)) << row.field << " reads " << v.value->dump();
    }

    // Anchors and pivot at (0, 1) are the top left corner with y pointing up, so (10, -20) lies 10
    // to the right of the parent's corner and 20 below it.
    Node* home = world.findPath("Canvas/home");
    EXPECT_TRUE(home->isRect());
    EXPECT_EQ(home->rect().anchorMin, (Vec2{0, 1}));
    EXPECT_EQ(home->rect().anchorMax, (Vec2{0, 1}));
    EXPECT_EQ(home->rect().pivot, (Vec2{0, 1}));
    EXPECT_EQ(home->anchoredPosition(), (Vec2{10, -20}));
    EXPECT_EQ(home->rect().sizeDelta, (Vec2{100, 50}));
    Node* page = world.findPath("Canvas/p1");
    EXPECT_EQ(page->rect().anchorMax, (Vec2{1, 1}));
    EXPECT_EQ(page->size(), (Vec2{640, 1024}));  // "anchor": "fill" with no size fills the parent
    Node* audio = world.findPath("Audio");
    EXPECT_FALSE(audio->isRect());
    EXPECT_EQ(audio->localPosition(), (Vec3{1, 2, 0}));
    EXPECT_EQ(audio->localScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(audio->localEulerAngles(), (Vec3{0, 0, 90}));

    // Without the leading "@/" the path reaches the same node. An unknown field leaves the value
    // empty and puts the reason in error.
    FieldValue missing = types.readField(world, "Canvas/home:Probe.nope");
    EXPECT_FALSE(missing.value);
    EXPECT_NE(missing.error.find("no field"), std::string::npos);

    // Every component's switch reads as `enabled`, as scene data writes it.
    EXPECT_EQ(types.readField(world, "Canvas/home:Probe.enabled").value, Json(true));
    // The second read must follow the change: readField looks at the live component, not at the
    // scene data it was built from.
    probe("Canvas/home")->setEnabled(false);
    EXPECT_EQ(types.readField(world, "Canvas/home:Probe.enabled").value, Json(false));
}

// awake and onEnable have already run when loadSceneNow returns, while start waits for a step. The
// second step shows that none of the three is repeated on later frames.
TEST_F(SceneDataTest, LifecycleRunsOnceAfterEveryPathIsResolved) {
    ASSERT_TRUE(world.loadSceneNow("home")) << errorsText();
    Probe* p = probe("Canvas/home");
    EXPECT_EQ(p->awakeCount, 1);
    EXPECT_EQ(p->enableCount, 1);
    EXPECT_TRUE(p->awakeSawReferences);  // both point forward in the file
    EXPECT_TRUE(p->levelSawTarget);      // setters run after paths resolve
    EXPECT_EQ(p->startCount, 0);
    world.step();
    world.step();
    EXPECT_EQ(p->awakeCount, 1);
    EXPECT_EQ(p->enableCount, 1);
    EXPECT_EQ(p->startCount, 1);

    // Relative paths count from the node that holds the component: "@.." is home, and
    // "@../../later" climbs past home to Canvas before going down to later.
    Probe* inner = probe("Canvas/home/inner");
    EXPECT_EQ(inner->target.get(), world.findPath("Canvas/home"));  // "@.."
    EXPECT_EQ(inner->marker.get(), marker("Canvas/later"));         // "@../../later:Marker"
    EXPECT_TRUE(inner->awakeSawReferences);
}

TEST_F(SceneDataTest, BindingsPassFixedAndEventArgumentsAndOutliveClearedListeners) {
    ASSERT_TRUE(world.loadSceneNow("home")) << errorsText();
    Probe* p = probe("Canvas/home");
    Marker* later = marker("Canvas/later");
    int heard = 0;
    p->onPage.addListener([&](int) { ++heard; });

    // Order matters for value: set to 3 and then bumped by 0.5 it gives 3.5, while the bump first
    // would leave 3.
    p->onPage.invoke(3);
    EXPECT_EQ(later->selected, 3);                                // "$0"
    EXPECT_EQ(later->log, (std::vector<std::string>{"turned"}));  // fixed string
    EXPECT_FLOAT_EQ(later->value, 3.5f);                          // set to $0, then bumped by 0.5
    EXPECT_EQ(later->shown, world.findPath("Canvas/home"));       // fixed path
    EXPECT_EQ(heard, 1);

    // Removes only what addListener added. The bindings from the scene still run, so selected
    // becomes 5 while heard stays at 1.
    p->onPage.removeAllListeners();
    p->onPage.invoke(5);
    EXPECT_EQ(later->selected, 5);
    EXPECT_EQ(heard, 1);

    p->onToggle.invoke(false);
    EXPECT_FALSE(world.findPath("Canvas/panel")->activeSelf());  // setActive($0)
    EXPECT_FALSE(marker("Canvas/panel")->enabled());             // setEnabled(false)
    EXPECT_EQ(p->title, "toggled");                              // set on "@.:Probe"
    ASSERT_NE(later->taken, nullptr);                            // a resource as argument
    EXPECT_EQ(later->taken->text, "note shared\n");

    // Compared with the value just before, so earlier events do not matter: the last page event
    // left 5.5, and the tap makes it 7.5.
    float before = later->value;
    p->onTap.invoke();  // an event without arguments
    EXPECT_FLOAT_EQ(later->value, before + 2);

    // A destroyed target counts as absent: the binding does nothing.
    destroy(world.findPath("Canvas/later"));
    // The step frees the destroyed node, so `later` must not be used from here on. The binding
    // itself stays in the list, which is why the count below is still 5.
    world.step();
    p->onPage.invoke(1);
    EXPECT_EQ(p->onPage.bindingCount(), 5u);
}

// All four copies are checked against their own title node. If a path were looked up in the whole
// scene, several copies could end up sharing one title.
TEST_F(SceneDataTest, TemplateCopiesInASceneResolveInsideThemselvesAndTakeOverrides) {
    ASSERT_TRUE(world.loadSceneNow("home")) << errorsText();
    for (const char* name : {"Canvas/p1", "Canvas/p2", "Canvas/f1", "Canvas/f2"}) {
        Node* copy = world.findPath(name);
        ASSERT_NE(copy, nullptr) << name;
        Node* title = copy->find("title");
        Probe* p = copy->getComponent<Probe>();
        EXPECT_EQ(p->target.get(), title) << name;  // "@/page/title" names this copy even when renamed
        EXPECT_EQ(p->marker.get(), title->getComponent<Marker>()) << name;
        EXPECT_EQ(p->awakeCount, 1);
    }
    // An override touches one copy only: p2 has 9 and an inactive title, while p1 keeps 1 and
    // stays active.
    EXPECT_FLOAT_EQ(marker("Canvas/p1/title")->value, 1);
    EXPECT_FLOAT_EQ(marker("Canvas/p2/title")->value, 9);
    EXPECT_TRUE(world.findPath("Canvas/p1/title")->activeSelf());
    EXPECT_FALSE(world.findPath("Canvas/p2/title")->activeSelf());
    // A template made from another: its own value beats the inner template's, the scene's beats both.
    EXPECT_FLOAT_EQ(marker("Canvas/f1/title")->value, 7);
    EXPECT_FLOAT_EQ(marker("Canvas/f2/title")->value, 8);
    // 0 is the default of Probe::count, so the 2 given to f2 has not leaked into f1.
    EXPECT_EQ(probe("Canvas/f2")->count, 2);
    EXPECT_EQ(probe("Canvas/f1")->count, 0);
    // A use switches a template's component off as a scene switches its own.
    EXPECT_FALSE(probe("Canvas/f2")->enabled());
    EXPECT_TRUE(probe("Canvas/f1")->enabled());
}

// A copy made by code has run awake and onEnable when instantiate returns, but its start waits for
// the next step, as for nodes built with a scene.
TEST_F(SceneDataTest, CodeCopiesATemplateIntoIndependentCopiesThatWakeAtOnce) {
    ASSERT_TRUE(world.loadSceneNow("home")) << errorsText();
    Node* canvas = world.findPath("Canvas");
    Node* a = instantiate("quote", canvas);
    Node* b = instantiate("quote", canvas);
    ASSERT_TRUE(a && b) << errorsText();
    ASSERT_NE(a, b);
    EXPECT_EQ(a->parent(), canvas);
    Probe* pa = a->getComponent<Probe>();
    Probe* pb = b->getComponent<Probe>();
    EXPECT_EQ(pa->target.get(), a->find("text"));
    EXPECT_EQ(pb->target.get(), b->find("text"));
    EXPECT_EQ(pb->marker.get(), b->find("text")->getComponent<Marker>());
    EXPECT_EQ(pa->note.get(), pb->note.get());  // one cached resource
    EXPECT_EQ(pa->awakeCount, 1);
    EXPECT_EQ(pa->enableCount, 1);
    EXPECT_EQ(pa->startCount, 0);
    world.step();
    EXPECT_EQ(pa->startCount, 1);

    // The binding in a reaches only a's text node; b still has -1, the value of a Marker that was
    // never selected.
    pa->onPage.invoke(2);
    EXPECT_EQ(a->find("text")->getComponent<Marker>()->selected, 2);
    EXPECT_EQ(b->find("text")->getComponent<Marker>()->selected, -1);

    // Once a is freed, `a` and `pa` are dangling. b's binding must still work, which it could not
    // if it pointed into the first copy.
    destroy(a);
    world.step();
    pb->onPage.invoke(4);
    EXPECT_EQ(b->find("text")->getComponent<Marker>()->selected, 4);

    Node* root = instantiate("quote");  // without a parent: a root of the scene
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent(), nullptr);
    // The path starts at the roots, so the remaining "quote" copy under Canvas is not what it
    // finds.
    EXPECT_EQ(world.findPath("quote"), root);
}

// The list can be read before any scene is loaded. Numbers count from 0, so scene 1 is "res_one",
// and the change takes place in the step.
TEST_F(SceneDataTest, BuildListComesFromBuildJson) {
    EXPECT_EQ(world.buildList(), (std::vector<std::string>{"home", "res_one", "res_two"}));
    world.loadScene(1);
    world.step();
    EXPECT_EQ(world.sceneName(), "res_one");
    EXPECT_NE(world.findPath("a"), nullptr);
}

}  // namespace
