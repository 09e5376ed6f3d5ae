// Resources by name: textures, clips, shaders... loaded through the loader their
// layer registered (TypeRegistry::resource<T>), cached per world by type and name,
// and released once no loaded scene uses them. Names are paths below the assets
// folder without extension ("art/home/title").
//
// Who uses a resource: the top-level node (or template copy) whose data named it, for as
// long as that node lives, so nodes kept across scene loads keep theirs; and the current
// scene for what code asked for at run time, unless the code names a node to hold it.
// After each scene load everything else is freed, and every Ref to it reads empty.
// Code asking for a resource that is missing gets null (see lastError()).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace engine {

class TypeRegistry;

using ResourceKey = std::pair<std::type_index, std::string>;

class Resources : public WorldService {
public:
    explicit Resources(World& world);
    ~Resources() override;

    /// Uses these loaders (the scene loader sets its registry here).
    void setTypes(TypeRegistry& types) { types_ = &types; }
    TypeRegistry& types() const { return *types_; }

    /// A resource for code: loaded when needed, null when missing. Held by `user` while it
    /// lives, or by the current scene when no user is given.
    template <class T>
    T* get(const std::string& name, Node* user = nullptr) {
        return static_cast<T*>(get(typeid(T), name, user));
    }
    Object* get(std::type_index type, const std::string& name, Node* user = nullptr);
    const std::string& lastError() const { return lastError_; }

    /// Loads (or finds in the cache) without recording a user; the scene loader claims it afterwards.
    Object* acquire(std::type_index type, const std::string& name, std::string& error);
    /// The validator's question: whether a resource could be had (without loading it when its type
    /// has an existence check) and its file passes its type's own check (ResourceType::checkFile,
    /// run once a name).
    bool check(std::type_index type, const std::string& name, std::string& error);
    /// Records that `user` (a top-level node of a scene or a template copy) uses these resources.
    void claim(Node* user, const std::set<ResourceKey>& keys);
    /// Keeps a loaded resource alive while `holder` lives and holds it, whoever loaded it: a source
    /// on a node kept across loads holds the clip a scene gave it. A holder holds one resource at a
    /// time: holding another (or null) lets the last one go, and with it the claim of the holder's
    /// top-level node on it (its data named it for the holder), so a music source that plays one
    /// song after another keeps only the one it plays. What nothing keeps then is freed at the end
    /// of the frame, not at the next scene load: a chapter does not carry the home screen's song.
    /// Objects that are not cached resources are not held.
    void hold(const Object* resource, Component* holder);
    /// A new scene starts: what code asked for in the last one is no longer held by the scene.
    void beginScene();
    /// Frees every cached resource that no live user and not the current scene holds.
    void releaseUnused();

    template <class T>
    bool isLoaded(const std::string& name) const {
        return isLoaded(typeid(T), name);
    }
    bool isLoaded(std::type_index type, const std::string& name) const;
    size_t loadedCount() const { return cache_.size(); }

    /// Resource names that cannot leave the assets folder: relative, no "..", no backslashes.
    static bool validName(const std::string& name);

private:
    struct Claim {
        Ref<Node> user;
        std::set<ResourceKey> keys;
    };
    TypeRegistry* types_;
    std::map<ResourceKey, std::unique_ptr<Object>> cache_;
    std::vector<Claim> claims_;
    struct Hold {
        Ref<Component> holder;
        ResourceKey key;
    };
    std::vector<Hold> holds_;
    std::set<ResourceKey> sceneKeys_;
    std::map<ResourceKey, std::string> fileChecks_;  // what checkFile found wrong; empty when all is well
    std::string lastError_;
    bool releasePending_ = false;  // a holder let something go: free what nothing keeps at the frame's end
};

/// The current world's resource for code, or null (see Resources::get).
template <class T>
T* resource(const std::string& name, Node* user = nullptr) {
    return World::current().service<Resources>().get<T>(name, user);
}

}  // namespace engine
