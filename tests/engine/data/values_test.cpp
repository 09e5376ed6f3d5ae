// How values are written in scene data: each row loads one field of a Probe from a small scene
// and reads it back, or expects the mistake to be reported at the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/engine/data/test_types.hpp"
#include "tests/support/scratch_dir.hpp"

using namespace engine;
using namespace datatest;

namespace {

// The registry is filled once per test and serves all its loads, while each load gets a new world,
// so no row sees nodes left by the one before.
class ValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir + "/scenes");
        std::filesystem::create_directories(dir + "/notes");
        // Gives the rows that name "notes/a" a file to find.
        std::ofstream(dir + "/notes/a.txt") << "a";
        std::ofstream(dir + "/scenes/build.json") << "[\"value\"]";
        Assets::setRoot(dir);
        registerTestTypes(types);
    }
    /// Loads {"nodes": [NODE]} in a fresh world; returns the errors, calls `check` when it loaded.
    template <class F>
    std::vector<LoadError> load(const std::string& node, F check) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the loader reads it. The node text goes in unescaped and must be valid JSON by
        // itself.
        std::ofstream(dir + "/scenes/value.json") << "{\"nodes\": [" << node << "]}";
        World world;
        SceneLoader& loader = installSceneLoader(world, types);
        loader.setErrorSink({});
        // The world is destroyed when this function returns, so `check` has to copy out what it
        // needs and keep no pointers into it. The errors are returned by value for the same
        // reason.
        if (world.loadSceneNow("value")) check(world);
        return loader.errors();
    }

    std::string dir = testsupport::scratchDir("data_values");
    TypeRegistry types;
};

TEST_F(ValuesTest, FieldValuesDecodeOrReportAtTheirPath) {
    // A row sets either readBack or error. Short values may be filled up, as a colour gets alpha 1
    // and [1, 2] gets z 0, but three numbers are too many for an [x, y]. 3000000000 is a whole
    // number, yet above 2147483647, the largest 32-bit int.
    struct Row {
        const char* field;
        const char* value;
        const char* readBack;  // JSON, or null when the value is a mistake
        const char* error;     // part of "path: message"
    } rows[] = {
        {"tint", "[1, 0.5, 0]", "[1, 0.5, 0, 1]", nullptr},
        {"tint", "\"#FF0000\"", "[1, 0, 0, 1]", nullptr},
        {"tint", "[1, 0.5]", nullptr, "/tint: expected a colour"},
        {"tint", "\"#ff00zz\"", nullptr, "/tint: expected a colour"},
        {"spot", "[1, 2]", "[1, 2, 0]", nullptr},
        {"offset", "[1, 2, 3]", nullptr, "/offset: expected [x, y]"},
        {"count", "-4", "-4", nullptr},
        {"count", "2.5", nullptr, "/count: expected a whole number, got 2.5"},
        {"count", "3000000000", nullptr, "/count: number out of range"},
        {"speed", "3", "3", nullptr},
        {"flag", "1", nullptr, "/flag: expected true or false"},
        {"title", "5", nullptr, "/title: expected a string"},
        {"chapters", "[2, 2, 1]", "[1, 2]", nullptr},
        {"weights", "[1, \"x\"]", nullptr, "/weights/1: expected a number"},
        {"stops", "\"@/Canvas\"", nullptr, "/stops: expected a list"},
        {"target", "null", "null", nullptr},
        {"target", "\"@/\"", nullptr, "/target: \"@/\" has an empty or misplaced part"},
        {"target", "\"@/Canvas/../x\"", nullptr, "misplaced part"},
        {"marker", "\"@/Canvas:Probe\"", nullptr, "/marker: Probe is not a Marker"},
        {"note", "\"\"", "null", nullptr},
        {"note", "\"notes/a\"", "\"notes/a\"", nullptr},
        {"note", "5", nullptr, "/note: expected a resource name"},
        {"level", "\"high\"", nullptr, "/level: expected a whole number"},
        {"onPage", "{}", nullptr, "/onPage: expected a list of bindings"},
        {"onPage", "[{\"target\": \"@/Canvas\", \"op\": \"setActive\", \"args\": [true], \"extra\": 1}]",
         nullptr, "/onPage/0/extra: unknown key 'extra' in a binding"},
        {"onPage", "[{\"target\": \"@/Canvas:Probe\", \"op\": \"setEnabled\", \"args\": [\"$1\"]}]", nullptr,
         "/onPage/0/args/0: the event has no argument $1"},
        {"onPage", "[{\"target\": \"@/Canvas\", \"op\": \"set\", \"field\": \"x\", \"args\": [1]}]", nullptr,
         "/onPage/0/op: \"set\" sets a component field"},
        {"onPage", "[{\"target\": \"@/Canvas:Probe\", \"op\": \"setEnabled\", \"args\": [\"$0\"]}]",
         "{\"bindings\": 1, \"listeners\": 0}", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " = " + row.value);
        // Builds for instance {"name": "Canvas", "components": [{"type": "Probe", "count": -4}]}.
        // The node is called Canvas because rows with paths point back at it: "@/Canvas:Probe"
        // does exist and fails as a marker only for its type.
        std::string node = std::string("{\"name\": \"Canvas\", \"components\": [{\"type\": \"Probe\", \"") +
                           row.field + "\": " + row.value + "}]}";
        // Stays empty when the scene does not load, because the callback that fills it is then not
        // called.
        std::optional<Json> read;
        auto errors = load(node, [&](World& w) {
            read = types.readField(w, std::string("Canvas:Probe.") + row.field).value;
        });
        std::string text;
        for (auto& e : errors) text += e.text() + "\n";
        // Both sides are compared as parsed JSON, so spacing in the row does not matter. A mistake
        // must leave nothing to read, and its text may be in any of the reported errors, not just
        // the first.
        if (row.readBack) {
            ASSERT_TRUE(read) << text;
            EXPECT_TRUE(jsonNear(*read, Json::parse(row.readBack))) << read->dump();
        } else {
            EXPECT_FALSE(read);
            EXPECT_NE(text.find(row.error), std::string::npos) << text;
        }
    }
}

TEST_F(ValuesTest, NodeKeysReportTheirMistakes) {
    // Here a row is the whole node, and every one must fail. Places count from 0, so a mistake in
    // the first child of the only node is at /nodes/0/children/0.
    struct Row {
        const char* node;
        const char* error;
    } rows[] = {
        {"{\"name\": 3}", "/nodes/0/name: expected a string"},
        {"{\"rect\": {\"pos\": 1}}", "/nodes/0/rect/pos: expected [x, y]"},
        {"{\"rect\": {\"posn\": [1, 1]}}", "/nodes/0/rect/posn: unknown key 'posn' in a rect"},
        {"{\"rect\": {}, \"transform\": {\"position\": [1, 2]}}",
         "/nodes/0/transform/position: a rect node is placed"},
        {"{\"transform\": {\"rotation\": [1, 2]}}", "/nodes/0/transform/rotation: expected degrees"},
        {"{\"children\": [{\"keepAcrossLoads\": true}]}",
         "/nodes/0/children/0/keepAcrossLoads: only a top-level node"},
        {"{\"components\": [{\"enabled\": false}]}", "/nodes/0/components/0: a component needs \"type\""},
        {"{\"children\": {}}", "/nodes/0/children: expected a list of nodes"},
        {"7", "/nodes/0: expected a node"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.node);
        // Set only by the callback, so it shows that the scene was refused and not merely loaded
        // with a complaint.
        bool loaded = false;
        auto errors = load(row.node, [&](World&) { loaded = true; });
        std::string text;
        for (auto& e : errors) text += e.text() + "\n";
        EXPECT_FALSE(loaded);
        EXPECT_NE(text.find(row.error), std::string::npos) << text;
    }
}

// Every value of the fixture scene replaced, one at a time, by a value of every other kind: each
// load either succeeds or reports mistakes, and never leaves part of the scene or crashes.
TEST_F(ValuesTest, AnyValueReplacedByAnyKindIsReportedNeverHalfBuilt) {
    namespace fs = std::filesystem;
    // The changed scene still needs the templates and resources it names. Overwriting is required
    // because SetUp has already written scenes/build.json, and fs::copy treats an existing file as
    // an error by default.
    fs::copy(fixtures("good"), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Json scene;
    std::string why;
    ASSERT_TRUE(readJsonFile(fixtures("good/scenes/home.json"), scene, why)) << why;
    // Each place is kept once. The leaf /nodes/0/name adds itself, /nodes/0 and /nodes; a second
    // leaf of that node adds only what is new. The walk up stops before the empty pointer, so the
    // document as a whole is never replaced.
    std::vector<Json::json_pointer> places;
    Json flat = scene.flatten();  // every leaf, and the containers above them
    for (auto it = flat.begin(); it != flat.end(); ++it)
        for (Json::json_pointer p(it.key()); !p.empty(); p = p.parent_pointer())
            if (std::find(places.begin(), places.end(), p) == places.end()) places.push_back(p);
    // One value of each JSON kind. The string is also a malformed path, so it is a mistake in a
    // reference but a valid title.
    const Json kinds[] = {nullptr, true, -1.5, "@/", Json::array(), Json::object()};
    int failed = 0;
    for (auto& place : places)
        for (const Json& kind : kinds) {
            // Starts from a fresh copy each time, so exactly one place differs from the fixture
            // scene. The place exists already, so the assignment replaces a value and adds no key.
            Json mutated = scene;
            mutated[place] = kind;
            std::ofstream(dir + "/scenes/mutated.json") << mutated.dump();
            World world;
            SceneLoader& loader = installSceneLoader(world, types);
            loader.setErrorSink({});
            // Counted after the world and loader are set up, so only objects left over from the
            // load can change the number.
            size_t before = liveObjectCount();
            // Some replacements are legal, such as true for a field that holds a flag. For those
            // it is enough that the load did not crash.
            if (world.loadSceneNow("mutated")) continue;
            ++failed;
            ASSERT_FALSE(loader.errors().empty()) << place.to_string() << " = " << kind.dump();
            // The world was empty before the load, so any root left now would be part of the
            // refused scene. The count below also catches objects that hang under no root.
            ASSERT_TRUE(world.roots().empty()) << place.to_string() << " = " << kind.dump();
            ASSERT_EQ(liveObjectCount(), before) << place.to_string() << " = " << kind.dump();
        }
    // Without at least one failed load, the checks inside the loop would never have run and the
    // test would pass for nothing.
    EXPECT_GT(failed, 0);
}

}  // namespace
