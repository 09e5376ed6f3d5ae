// Mistakes in scene data: each fixture in tests/fixtures/data/bad holds one. Loading it reports
// the file, the JSON path and what is wrong, and leaves nothing of it in the world; the
// validator finds the same mistakes without running anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/engine/data/test_types.hpp"

using namespace engine;
using namespace datatest;

namespace {

// One expected report. The scene is what gets loaded, but the file at fault can be another one:
// loading the scene self_template must blame templates/loop.json.
struct Mistake {
    const char* scene;
    const char* file;  // below the assets folder
    // A JSON pointer, compared whole. It is empty for malformed.json, where parsing failed and the
    // message gives the line instead.
    const char* path;
    const char* message;  // a part of the message
};

// Both the loading test and the validator test walk this table, so a row has to hold for both: the
// same file, path and message whichever of the two finds the mistake.
const Mistake mistakes[] = {
    {"malformed", "scenes/malformed.json", "", "parse error at line 3"},
    {"unknown_type", "scenes/unknown_type.json", "/nodes/0/components/1/type",
     "unknown component type 'Nope'"},
    {"abstract_type", "scenes/abstract_type.json", "/nodes/0/components/0/type", "Component cannot be added"},
    {"unknown_field", "scenes/unknown_field.json", "/nodes/0/components/0/spede",
     "Probe has no field 'spede'"},
    {"unknown_key", "scenes/unknown_key.json", "/nodes/0/chidlren", "unknown key 'chidlren' in a node"},
    {"unknown_op", "scenes/unknown_op.json", "/nodes/0/components/1/onPage/0/op",
     "Marker has no operation 'Paly'"},
    {"wrong_type", "scenes/wrong_type.json", "/nodes/0/components/0/speed",
     "expected a number, got \"fast\""},
    {"bad_enum", "scenes/bad_enum.json", "/nodes/0/components/0/mood",
     "expected one of \"Calm\" \"Brave\", got \"Angry\""},
    {"bad_color", "scenes/bad_color.json", "/nodes/0/components/0/tint", "expected a colour"},
    {"missing_node", "scenes/missing_node.json", "/nodes/0/children/0/components/0/target",
     "no node at \"@/Canvas/nope\""},
    {"missing_component", "scenes/missing_component.json", "/nodes/0/components/0/marker",
     "no Marker on \"@/Canvas:Marker\""},
    {"component_for_node", "scenes/component_for_node.json", "/nodes/0/components/1/target",
     "expected a node path, got the component path"},
    {"not_a_path", "scenes/not_a_path.json", "/nodes/0/components/0/target", "got \"Canvas/home\""},
    {"unknown_template", "scenes/unknown_template.json", "/nodes/0/children/0/template",
     "unknown template 'nope'"},
    {"self_template", "templates/loop.json", "/children/0/template", "template 'loop' uses itself"},
    {"unparented", "templates/child_probe.json", "/components/0/marker", "no Marker on \"@..:Marker\""},
    {"bad_override", "scenes/bad_override.json", "/nodes/0/set/nope:Marker.value",
     "template 'card' has no node 'nope'"},
    {"missing_resource", "scenes/missing_resource.json", "/nodes/0/components/0/note",
     "no Note \"notes/nope\""},
    {"outside_resource", "scenes/outside_resource.json", "/nodes/0/components/0/note",
     "is not a resource name"},
    {"arg_count", "scenes/arg_count.json", "/nodes/0/components/1/onPage/0/args", "takes 1 argument, got 0"},
    {"event_arg", "scenes/event_arg.json", "/nodes/0/components/1/onPage/0/args/0",
     "the event's argument $0 (int) cannot be passed as string"},
    {"not_bindable", "scenes/not_bindable.json", "/nodes/0/components/0/onPage/0/field",
     "field 'speed' of Probe is not bindable"},
};

// File and path must be equal, while the message need only contain the row's text. Extra errors
// are ignored, so a caller that cares about them has to count or compare them itself. The file is
// expanded with the current assets root, which must therefore be the folder the errors came from.
bool reports(const std::vector<LoadError>& errors, const Mistake& m) {
    return std::any_of(errors.begin(), errors.end(), [&](const LoadError& e) {
        return e.file == Assets::path(m.file) && e.path == m.path &&
               e.message.find(m.message) != std::string::npos;
    });
}

std::string listed(const std::vector<LoadError>& errors) {
    std::string s;
    for (auto& e : errors) s += "  " + e.text() + "\n";
    return s;
}

class DataErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::setRoot(fixtures("bad"));
        registerTestTypes(types);
    }
    // Belongs to the fixture, so it outlives the worlds made inside the test bodies, whose loaders
    // are given it.
    TypeRegistry types;
};

TEST_F(DataErrorsTest, EachMistakeIsReportedWhereItIsAndBuildsNothing) {
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.scene);
        // A new world for each row, so nothing left by one failed load can hide or cause a failure
        // in the next.
        World world;
        SceneLoader& loader = installSceneLoader(world, types);
        loader.setErrorSink({});
        // Both baselines are taken once the world and its loader exist, so only what the load adds
        // can change them. The awake counter is static and runs on from row to row, hence a
        // comparison with its earlier value and not with zero.
        size_t before = liveObjectCount();
        int awakes = Probe::awakeTotal;
        EXPECT_FALSE(world.loadSceneNow(m.scene));
        EXPECT_TRUE(reports(loader.errors(), m)) << "got:\n" << listed(loader.errors());
        EXPECT_TRUE(world.roots().empty());
        // Counted while the world is still alive: the failed load has to clean up by itself and
        // cannot lean on the world's destructor.
        EXPECT_EQ(liveObjectCount(), before);  // nodes, components and resources of the failed build are gone
        EXPECT_EQ(Probe::awakeTotal, awakes);
        world.step();  // a world whose load failed keeps running
    }
}

TEST_F(DataErrorsTest, ValidatorFindsEveryMistakeOnceWithoutRunningAnything) {
    int awakes = Probe::awakeTotal;
    std::vector<LoadError> problems = checkAssets(fixtures("bad"), types);
    for (const Mistake& m : mistakes)
        EXPECT_TRUE(reports(problems, m)) << m.scene << ", got:\n" << listed(problems);
    // Not in the table because there is no scene to load: the second entry of the build list,
    // index 1, names a scene that has no file. The scene name stays empty since reports() does not
    // read it.
    Mistake ghost{"", "scenes/build.json", "/1", "no scene file"};
    EXPECT_TRUE(reports(problems, ghost)) << listed(problems);
    // Compares each pair by full text, place included. A mistake that can be reached by more than
    // one route must still be listed a single time.
    for (size_t i = 0; i < problems.size(); ++i)
        for (size_t k = i + 1; k < problems.size(); ++k) EXPECT_NE(problems[i].text(), problems[k].text());
    EXPECT_EQ(Probe::awakeTotal, awakes);
}

TEST_F(DataErrorsTest, ValidatorPassesCorrectAssetsAndOnlyLooksForDeviceResources) {
    Picture::loads = 0;
    int awakes = Probe::awakeTotal;
    std::vector<LoadError> problems = checkAssets(fixtures("good"), types);
    EXPECT_TRUE(problems.empty()) << listed(problems);
    EXPECT_EQ(Picture::loads, 0);  // its type registered an existence check
    EXPECT_EQ(Probe::awakeTotal, awakes);
    EXPECT_EQ(Assets::root(), fixtures("bad"));  // the validator puts the assets folder back

    // A missing folder is itself one problem, not an empty and therefore passing result. The size
    // is asserted because the next line indexes the first element.
    std::vector<LoadError> none = checkAssets(fixtures("no-such-folder"), types);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_NE(none[0].message.find("no assets folder"), std::string::npos);
}

TEST_F(DataErrorsTest, ValidatorChecksEachNamedFileOnceAndWhatTheCodeLoadsAndReads) {
    // Pictures whose type checks its files: one that holds "torn" fails.
    std::map<std::string, int> checked;
    // The callbacks capture locals of this test by reference, but the registry outlives them, so
    // the assets may be checked with it only inside this body.
    types.resource<Picture>("Picture")
        .folder("pictures/")
        .extensions({".pic"})
        .existsCheck()
        .checkFile([&](const ResourceFile& f, std::string& error) {
            ++checked[f.name];
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the text begins with "torn". Returning true means the file is sound.
            if (readText(f.path).rfind("torn", 0) != 0) return true;
            error = "does not decode: torn";
            return false;
        })
        .load([](const ResourceFile&, std::string&) {
            ++Picture::loads;
            return std::make_unique<Picture>();
        });
    // The second argument names who needs the resource and ends up in the report, as in "Tailor
    // loads it by name". The dog is fine, so it adds no line to the expected list.
    types.requireResource<Picture>("dog", "Kennel");   // there and sound
    types.requireResource<Picture>("torn", "Tailor");  // broken, and a scene names it as well
    types.requireResource<Picture>("ghost", "Haunt");  // not there
    std::vector<std::string> read;
    // The check is handed the full path, assets folder included, and appends its own errors, which
    // come out among the validator's problems.
    types.checkFile("extra.json", [&](const std::string& path, std::vector<LoadError>& out) {
        read.push_back(path);
        out.push_back({path, "/x", "not what the code needs"});
    });
    Picture::loads = 0;

    std::vector<LoadError> problems = checkAssets(fixtures("checked"), types);
    const std::string at = fixtures("checked") + "/";
    const std::string torn = "Picture \"torn\" (" + at + "pictures/torn.pic) does not decode: torn";
    // Compared as a whole, so order counts: scenes first, then the resources required by code in
    // the order they were registered, then the extra file. The torn picture is listed twice
    // because two places name it, though its file is checked once. The ghost has no file, so it
    // never reaches the file check and is absent from the counts.
    std::vector<std::string> expected = {
        at + "scenes/a.json: /nodes/1/components/0/picture: " + torn,
        at + "pictures/torn.pic: " + torn + ": Tailor loads it by name",
        at + "pictures/ghost.pic: no Picture \"ghost\" (no file " + at +
            "pictures/ghost.pic): Haunt loads it by name",
        at + "extra.json: /x: not what the code needs",
    };
    std::vector<std::string> got;
    for (auto& p : problems) got.push_back(p.text());
    EXPECT_EQ(got, expected);
    // Each file once, however many scenes and code name it; still without loading any.
    EXPECT_EQ(checked, (std::map<std::string, int>{{"cat", 1}, {"dog", 1}, {"torn", 1}}));
    EXPECT_EQ(Picture::loads, 0);
    EXPECT_EQ(read, std::vector<std::string>{at + "extra.json"});
}

TEST_F(DataErrorsTest, CopyOfAMissingTemplateIsNullAndReported) {
    World world;
    SceneLoader& loader = installSceneLoader(world, types);
    loader.setErrorSink({});
    Node* parent = world.createNode("parent");
    // Only the parent is passed, yet the error lands in the loader installed in that parent's
    // world.
    EXPECT_EQ(instantiate("nope", parent), nullptr);
    ASSERT_EQ(loader.errors().size(), 1u);
    EXPECT_NE(loader.errors()[0].message.find("no template named 'nope'"), std::string::npos);
    EXPECT_EQ(instantiate("loop", parent), nullptr);  // a copy with a mistake leaves nothing under the parent
    EXPECT_EQ(parent->childCount(), 0u);
}

}  // namespace
