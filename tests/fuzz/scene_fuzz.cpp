// Fuzzes the scene loader with a scene file's bytes: the validator builds it with every type the
// story registers, the story's own templates beside it (the resources they name are missing, so
// nothing is decoded), and any input is either sound or a list of mistakes with file and place.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/story_app.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/world.hpp"
#include "engine/data/registry.hpp"
#include "engine/data/scene_loader.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

namespace fs = std::filesystem;

std::string root;
engine::TypeRegistry* types = nullptr;
engine::World* world = nullptr;

void removeRoot() {
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    root = std::string(STORY_FUZZ_WORK_DIR) + "/scene-" + std::to_string(getpid());
    fs::remove_all(root);
    fs::create_directories(root + "/scenes");
    fs::copy(std::string(STORY_SOURCE_DIR) + "/assets/templates", root + "/templates",
             fs::copy_options::recursive);
    std::atexit(removeRoot);
    engine::Assets::setRoot(root);
    types = new engine::TypeRegistry;
    story::registerAllTypes(*types);
    // One world for every input: a check leaves nothing in it, and templates are read once.
    world = new engine::World;
    engine::SceneLoader& loader = world->service<engine::SceneLoader>();
    loader.setTypes(*types);
    loader.setErrorSink(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = root + "/scenes/fuzz.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    for (const engine::LoadError& e : world->service<engine::SceneLoader>().checkScene("fuzz")) {
        FUZZ_CHECK(e.file == file || e.file.rfind(root + "/templates/", 0) == 0);
        FUZZ_CHECK(!e.message.empty());
    }
    FUZZ_CHECK(world->roots().empty());
    return 0;
}
