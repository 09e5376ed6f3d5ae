// Scene loading from data: scenes/NAME.json, templates/NAME.json and the build
// list scenes/build.json, below the assets folder (docs/scene-format.md).
//
//   installSceneLoader(world);         // builder + build list; world.loadScene(0) then works
//   Node* q = instantiate("quote", parent);   // a template copy made by code, awake at once
//
// A build runs with the lifecycle suspended and resumes it once every node exists and every
// path is resolved, so awake and onEnable see complete fields. A file with any mistake is
// reported (file, JSON path, message) and builds nothing: no node of it stays in the world.
// Nodes nest at most kMaxNodeDepth levels (counted in the world, templates and all), and template
// uses inside template uses as deep; JSON values at most kMaxJsonDepth (json.hpp).
// The loader does not watch files; a template is read once per world.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/data/decode_context.hpp"
#include "engine/data/json.hpp"

namespace engine {

class Resources;
class TypeInfo;
class TypeRegistry;

/// How deep nodes may nest: a top-level node is level 1.
constexpr int kMaxNodeDepth = 64;

class SceneLoader : public WorldService {
public:
    explicit SceneLoader(World& world);
    ~SceneLoader() override;

    /// Sets the world's scene builder to this loader and its build list from scenes/build.json.
    /// False (and reported) when the build list cannot be read; scenes still load by name then.
    bool install();
    /// The registry the loader and the world's resources use (registry() unless set).
    void setTypes(TypeRegistry& types);
    TypeRegistry& types() const { return *types_; }

    /// Builds scenes/NAME.json into the world (what the world's scene builder calls).
    bool buildScene(const std::string& name);
    /// Copies templates/NAME.json under `parent` (or as a root of the scene) and runs its
    /// lifecycle at once; null (and reported) when the template is missing or has a mistake.
    Node* instantiate(const std::string& templateName, Node* parent = nullptr);

    /// Builds a scene or template as the validator does: paths, types and values checked,
    /// resources only checked for existence where their type says so, nothing run, nothing kept.
    /// Every component's contract (contract.hpp) is checked too; a template that code copies may
    /// name the type its root must carry.
    std::vector<LoadError> checkScene(const std::string& name);
    std::vector<LoadError> checkTemplate(const std::string& name, const TypeInfo* requiredRoot = nullptr);
    /// Reads scenes/build.json: a list of scene names, index 0 the home scene.
    std::optional<std::vector<std::string>> readBuildList(std::vector<LoadError>& errors) const;

    /// The mistakes of the last build or copy.
    const std::vector<LoadError>& errors() const { return errors_; }
    /// Where mistakes go as they are found (standard error unless set; an empty function drops them).
    void setErrorSink(std::function<void(const LoadError&)> sink) { sink_ = std::move(sink); }

    /// A parsed template, read once; null with `error` set when it is missing or malformed.
    const Json* templateData(const std::string& name, LoadError& error);

private:
    struct CachedTemplate {
        Json data;
        std::optional<LoadError> error;
    };
    void report(const std::vector<LoadError>& errors);

    World& world_;
    TypeRegistry* types_;
    std::vector<LoadError> errors_;
    std::function<void(const LoadError&)> sink_;
    std::map<std::string, CachedTemplate> templates_;
};

/// Adds the loader to a world and installs it (see SceneLoader::install).
SceneLoader& installSceneLoader(World& world, TypeRegistry& types);
SceneLoader& installSceneLoader(World& world);

/// A template copy in the current world (see SceneLoader::instantiate).
Node* instantiate(const std::string& templateName, Node* parent = nullptr);

}  // namespace engine
