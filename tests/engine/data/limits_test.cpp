// How deep data may nest, and what happens past it: JSON values deeper than kMaxJsonDepth and
// nodes deeper than kMaxNodeDepth are mistakes with their file and JSON pointer, found by loading
// and by the validator alike, never a stack overflow; a value shown in a message is cut short
// however deep or long it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/data/test_types.hpp"
#include "tests/support/scratch_dir.hpp"

using namespace engine;
using namespace datatest;

namespace {

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

/// `levels` nodes, each the only child of the one before; the innermost is named "leaf".
std::string nestedNodes(size_t levels) {
    return repeat(R"({"name": "n", "children": [)", levels - 1) + R"({"name": "leaf"})" +
           repeat("]}", levels - 1);
}

/// A Probe whose number field holds `levels` lists, one inside the other.
std::string probeWith(const std::string& value) {
    return R"({"nodes": [{"name": "a", "components": [{"type": "Probe", "speed": )" + value + "}]}]}";
}

struct Deep {
    const char* name;
    std::string scene;                                           // scenes/deep.json
    std::vector<std::pair<std::string, std::string>> templates;  // templates/NAME.json
    std::string file;     // where the mistake is, below the assets folder
    std::string path;     // its JSON pointer
    const char* message;  // a part of the message
};

std::vector<Deep> deepCases() {
    std::vector<Deep> cases;
    // Each node is two levels of JSON (the node, its children); the scene adds two more.
    cases.push_back({"children_5000",
                     R"({"nodes": [)" + nestedNodes(5000) + "]}",
                     {},
                     "scenes/deep.json",
                     "/nodes/0" + repeat("/children/0", 63),
                     "nested deeper than 128 levels"});
    cases.push_back({"arrays_100k",
                     probeWith(repeat("[", 100000) + repeat("]", 100000)),
                     {},
                     "scenes/deep.json",
                     "/nodes/0/components/0/speed" + repeat("/0", 123),
                     "nested deeper than 128 levels"});
    cases.push_back({"objects_100k",
                     probeWith(repeat(R"({"a/b": )", 100000) + "1" + repeat("}", 100000)),
                     {},
                     "scenes/deep.json",
                     "/nodes/0/components/0/speed" + repeat("/a~1b", 123),
                     "nested deeper than 128 levels"});
    // As deep as JSON may go: the value is read, and refused for its type with a short message.
    cases.push_back({"arrays_at_the_limit",
                     probeWith(repeat("[", 123) + repeat("]", 123)),
                     {},
                     "scenes/deep.json",
                     "/nodes/0/components/0/speed",
                     "expected a number, got [[[[[[[[[...]]]]]]]]]"});
    // 33 levels in the scene, and 32 in the template it uses (whose root is the use's node): one
    // more than nodes may nest.
    cases.push_back({"nodes_across_files",
                     R"({"nodes": [)" + repeat(R"({"name": "n", "children": [)", 33) +
                         R"({"template": "deep"})" + repeat("]}", 33) + "]}",
                     {{"deep", nestedNodes(32)}},
                     "templates/deep.json",
                     repeat("/children/0", 31),
                     "nodes nested deeper than 64 levels"});
    // 70 templates, each a use of the next.
    std::vector<std::pair<std::string, std::string>> chain;
    for (int i = 0; i < 70; ++i)
        chain.push_back({std::string("t").append(std::to_string(i)),
                         std::string(R"({"template": "t)").append(std::to_string(i + 1)).append("\"}")});
    chain.push_back({"t70", R"({"name": "leaf"})"});
    cases.push_back({"template_chain", R"({"nodes": [{"template": "t0"}]})", chain, "templates/t63.json",
                     "/template", "templates nested deeper than 64 levels"});
    return cases;
}

void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool reportsDeep(const std::vector<LoadError>& errors, const Deep& d) {
    for (const LoadError& e : errors)
        if (e.file == Assets::path(d.file) && e.path == d.path &&
            e.message.find(d.message) != std::string::npos)
            return true;
    return false;
}

std::string listDeep(const std::vector<LoadError>& errors) {
    std::string s;
    for (auto& e : errors) s += "  " + e.text().substr(0, 400) + "\n";
    return s;
}

TEST(DataLimits, TooDeepIsAMistakeWhereItGoesTooDeepWhenLoadingAndChecking) {
    TypeRegistry types;
    registerTestTypes(types);
    for (const Deep& d : deepCases()) {
        SCOPED_TRACE(d.name);
        const std::string root = testsupport::scratchDir(std::string("limits/") + d.name);
        writeText(root + "/scenes/build.json", R"(["deep"])");
        writeText(root + "/scenes/deep.json", d.scene);
        for (auto& [name, text] : d.templates) writeText(root + "/templates/" + name + ".json", text);
        Assets::setRoot(root);
        {
            World world;
            SceneLoader& loader = installSceneLoader(world, types);
            loader.setErrorSink({});
            EXPECT_FALSE(world.loadSceneNow("deep"));
            EXPECT_TRUE(reportsDeep(loader.errors(), d)) << "got:\n" << listDeep(loader.errors());
            EXPECT_TRUE(world.roots().empty());
        }
        EXPECT_TRUE(reportsDeep(checkAssets(root, types), d));
    }
}

TEST(DataLimits, NodesAndTemplatesAsDeepAsAllowedLoad) {
    TypeRegistry types;
    registerTestTypes(types);
    const std::string root = testsupport::scratchDir("limits");
    // 33 levels in the scene and 31 in the template: 64 in all.
    writeText(root + "/scenes/deep.json", R"({"nodes": [)" + repeat(R"({"name": "n", "children": [)", 33) +
                                              R"({"template": "deep"})" + repeat("]}", 33) + "]}");
    writeText(root + "/templates/deep.json", R"({"name": "n", "children": [)" + nestedNodes(30) + "]}");
    writeText(root + "/scenes/build.json", R"(["deep"])");
    Assets::setRoot(root);
    World world;
    SceneLoader& loader = installSceneLoader(world, types);
    ASSERT_TRUE(world.loadSceneNow("deep")) << listDeep(loader.errors());
    EXPECT_NE(world.findPath(repeat("n/", 63) + "leaf"), nullptr);
}

TEST(DataLimits, ParsingReportsThePointerOfTheFirstValueTooDeep) {
    Json out;
    std::string error, pointer;
    EXPECT_TRUE(parseJson(repeat("[", 128) + repeat("]", 128), out, error));
    EXPECT_FALSE(parseJson(R"({"a": [0, {"b~": )" + repeat("[", 126) + repeat("]", 126) + "}]}", out, error,
                           &pointer));
    EXPECT_EQ(error, "nested deeper than 128 levels");
    EXPECT_EQ(pointer, "/a/1/b~0" + repeat("/0", 125));
    EXPECT_TRUE(out.is_null());
    // Without a place for the pointer, the message carries it.
    EXPECT_FALSE(parseJson(repeat("[", 129) + repeat("]", 129), out, error));
    EXPECT_EQ(error, repeat("/0", 128) + ": nested deeper than 128 levels");
    // A syntax error still says where, as the library words it.
    EXPECT_FALSE(parseJson("[1, 2", out, error, &pointer));
    EXPECT_NE(error.find("syntax error"), std::string::npos) << error;
    EXPECT_TRUE(pointer.empty());
}

TEST(DataLimits, ADataFileTooBigIsRefusedBeforeItIsRead) {
    const std::string path = testsupport::scratchDir("limits") + "/big.json";
    writeText(path, "[]");
    std::filesystem::resize_file(path, kMaxJsonFileBytes + 1);  // sparse
    Json out;
    std::string error;
    EXPECT_FALSE(readJsonFile(path, out, error));
    EXPECT_NE(error.find("too big"), std::string::npos) << error;
}

TEST(DataLimits, MessagesShowValuesShortWhateverTheirDepthOrSize) {
    // Made in code, deeper than any file may be.
    Json deep = Json::array();
    Json* at = &deep;
    for (int i = 0; i < 100000; ++i) at = &at->emplace_back(Json::array());
    EXPECT_EQ(safeDump(deep), "[[[[[[[[[...]]]]]]]]]");
    Json wide = Json::array();
    for (int i = 0; i < 100000; ++i) wide.push_back(i);
    EXPECT_EQ(safeDump(wide, 20), "[0,1,2,3,4,5,6,7,8,9...");
    EXPECT_EQ(safeDump(Json(std::string(1 << 20, 'x')), 5), "\"xxxx...");
    // Within the limits a value is written as the library writes it.
    const Json small = Json::parse(R"({"a": [1, 2.5, "x\ny", null, true, {}], "b/": {"c": []}})");
    EXPECT_EQ(safeDump(small, 1000), small.dump());
}

}  // namespace
