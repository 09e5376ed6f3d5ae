// Inside the data layer: the state of one build (a scene, a template copy or a
// validator pass) that decode contexts report to, and the scene path syntax.
// Not for use outside engine/data.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/data/decode_context.hpp"
#include "engine/data/resources.hpp"

namespace engine {

class TypeInfo;

namespace detail {

/// One file of a build: paths starting "@/" name its top-level nodes by the names written in it
/// (so a template copy renamed by its scene still finds itself).
struct FileScope {
    std::string file;
    std::vector<std::pair<std::string, Node*>> top;
    Node* find(std::string_view name) const;
};

/// A parsed scene path: "@/a/b:Type", "@.", "@./a", "@..", "@../a:Type".
struct ScenePath {
    std::string text;
    bool absolute = false;
    std::vector<std::string> segments;  // "." and ".." only in relative paths
    std::string typeName;               // after ':', empty when none
};
bool parseScenePath(const std::string& text, ScenePath& out, std::string& error);
Node* resolveNode(const ScenePath& path, const FileScope* scope, Node* holder);
/// True when a relative path from `holder` climbs above `root` before naming anything below.
bool climbsAbove(const ScenePath& path, Node* holder, const Node* root);

class BuildSession {
public:
    BuildSession(World& w, TypeRegistry& t, Resources& r, bool check)
        : world(w), types(t), resources(r), checking(check) {}

    World& world;
    TypeRegistry& types;
    Resources& resources;
    bool checking;

    std::vector<LoadError> errors;
    /// Run once every node of the build exists: path resolution, then property setters.
    std::vector<std::function<void()>> resolves;
    std::vector<std::function<void()>> applies;
    /// Values that paths resolve into later, held until the build ends even when the value
    /// itself is dropped because a later part of it failed.
    std::vector<std::shared_ptr<const void>> kept;
    std::vector<std::unique_ptr<FileScope>> scopes;
    /// The resources named below the top-level node being built.
    std::set<ResourceKey>* claims = nullptr;
    /// When a template is checked on its own: its copy's root. Its parent comes from each use,
    /// so a path climbing above it is checked with the scenes that use the template instead.
    Node* templateRoot = nullptr;
    /// When checking: every component built, with where its data is, for the contracts.
    struct Built {
        Ref<Component> component;
        std::string file, path;
    };
    std::vector<Built> built;

    FileScope* newScope(std::string file) {
        scopes.push_back(std::make_unique<FileScope>());
        scopes.back()->file = std::move(file);
        return scopes.back().get();
    }
    void fail(const std::string& file, const std::string& path, std::string message) {
        errors.push_back({file, path, std::move(message)});
    }
    /// Runs the resolutions, then (when nothing failed) the setters; true when all is well.
    bool finish();
    /// When checking and all is well: every built component's contract, with its bases'.
    void checkContracts();
};

}  // namespace detail
}  // namespace engine
