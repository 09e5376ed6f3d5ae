/*
 * Points the global asset root at the folder under test, builds its scenes and templates in a
 * throwaway world, and gathers what goes wrong into one list of file, JSON path and message. The
 * passes run from the build list to the scenes, the templates, the names that registered code asks
 * for, and finally the registered file checks. Each pass appends to the same list instead of
 * stopping, so one mistake does not hide the next. Once the world is gone the earlier root is put
 * back, and repeated entries are dropped.
 */
#include "engine/data/check.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/assets.hpp"
#include "engine/core/world.hpp"
#include "engine/data/registry.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

/// Names of the .json files below `dir` (relative, '/'-separated, without extension), sorted.
std::vector<std::string> jsonNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return names;
    // The error_code forms do not throw: a failed increment ends the walk, and the names found so
    // far are still returned.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        fs::path rel = fs::relative(it->path(), dir, ec);
        if (ec) continue;
        // Only the last extension goes, so sub/a.json becomes "sub/a" and a.b.json becomes "a.b".
        rel.replace_extension();
        names.push_back(rel.generic_string());
    }
    // Directory iteration has no specified order; sorting keeps the report the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<LoadError> checkAssets(const std::string& root, TypeRegistry& types) {
    std::vector<LoadError> problems;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        problems.push_back({root, "", "no assets folder here"});
        return problems;
    }
    // The root is shared state that Assets::path reads below, so the caller's value is saved
    // before it is replaced.
    std::string savedRoot = Assets::root();
    Assets::setRoot(root);
    {
        // The enclosing block ends this world before the root is restored, so its services are
        // torn down while the root under test is still set.
        World scratch;
        SceneLoader& loader = scratch.service<SceneLoader>();
        loader.setTypes(types);
        loader.setErrorSink(nullptr);
        if (auto list = loader.readBuildList(problems)) {
            // The index doubles as the JSON path: a missing third entry is reported at "/2" of
            // scenes/build.json.
            for (size_t i = 0; i < list->size(); ++i) {
                std::string file = Assets::path("scenes/" + (*list)[i] + ".json");
                if (!fs::is_regular_file(file, ec))
                    problems.push_back({Assets::path("scenes/build.json"), "/" + std::to_string(i),
                                        "no scene file " + file});
            }
        }
        for (auto& name : jsonNames(fs::path(root) / "scenes")) {
            // The build list lies among the scenes but is not one. Only the top-level name
            // matches, so "sub/build" is still checked as a scene.
            if (name == "build") continue;
            auto found = loader.checkScene(name);
            problems.insert(problems.end(), found.begin(), found.end());
        }
        const auto& required = types.requiredTemplates();
        auto templates = jsonNames(fs::path(root) / "templates");
        for (auto& name : templates) {
            auto need =
                std::find_if(required.begin(), required.end(), [&](auto& r) { return r.name == name; });
            // A template that no code requires is checked with a null root type; a required one
            // passes the type its first matching requirement names.
            auto found =
                loader.checkTemplate(name, need == required.end() ? nullptr : types.find(need->rootType));
            problems.insert(problems.end(), found.begin(), found.end());
        }
        // Required templates without a file never came up in the loop above, so they are reported
        // here under the path where the file would be.
        for (auto& r : required)
            if (std::find(templates.begin(), templates.end(), r.name) == templates.end())
                problems.push_back({Assets::path("templates/" + r.name + ".json"), "",
                                    "no template '" + r.name + "': " + r.usedBy + " copies it"});
        Resources& resources = scratch.service<Resources>();
        for (auto& r : types.requiredResources()) {
            const ResourceType* rt = types.resourceType(r.type);
            std::string error;
            // Only a check that succeeds continues with the next resource; the other branches
            // leave their reason in `error` for the report below.
            if (!rt) {
                error = "no loader is registered for its type";
            } else if (!Resources::validName(r.name)) {
                error = "not a resource name (a path below the assets folder, without extension)";
            } else if (resources.check(r.type, r.name, error)) {
                continue;
            }
            // The entry blames the file that was found, else the description of the files looked
            // for, else the bare resource name when the type has no loader.
            std::string file = rt ? rt->findFile(r.name) : std::string();
            if (file.empty() && rt) file = rt->describeFiles(r.name);
            problems.push_back(
                {file.empty() ? r.name : file, "", error + ": " + r.usedBy + " loads it by name"});
        }
        for (auto& f : types.fileChecks()) f.check(Assets::path(f.file), problems);
    }
    Assets::setRoot(savedRoot);
    // A mistake inside a template shows up for every scene that uses it: list it once.
    std::vector<LoadError> unique;
    // The first of several equal entries stays, so the order of the passes is kept. Two different
    // messages at one path both remain.
    for (auto& p : problems) {
        bool seen = std::any_of(unique.begin(), unique.end(), [&](const LoadError& u) {
            return u.file == p.file && u.path == p.path && u.message == p.message;
        });
        if (!seen) unique.push_back(p);
    }
    return unique;
}

std::vector<LoadError> checkAssets(const std::string& root) { return checkAssets(root, registry()); }

}  // namespace engine
