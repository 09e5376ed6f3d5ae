// The world: the running scene, the frame loop and the services that take
// part in it.
//
// One frame, in this order (tests rely on it):
//   1. time       the clock advances
//   2. input      pointer and scroll events are dispatched
//   3. behaviour  start of new components, then update of every enabled one, in hierarchy order
//   4. routines   waiting routines whose wait is over resume
//   5. tweens     running tweens update, then complete
//   6. render     layout, then cameras draw
//   7. end        queued destructions, then a requested scene load
// Services (input, routines, tweens, rendering, audio) hook into the phases.
// Scenes are built by a scene builder that the data layer installs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/node.hpp"

namespace engine {

class Component;

enum class FramePhase { Input, Routines, Tweens, Render, AfterEndOfFrame };

/// A part of the engine that lives as long as the world and takes part in its frames.
class WorldService {
public:
    virtual ~WorldService() = default;
    /// A node went inactive in the hierarchy (with everything below it).
    virtual void onNodeDeactivated(Node&) {}
};

/// Builds the nodes of a scene into the world; returns false when the scene is unknown.
using SceneBuilder = std::function<bool(World&, const std::string& sceneName)>;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world the story runs in (the most recently made one).
    static World& current();
    static bool exists();

    FrameClock& clock() { return clock_; }

    // Nodes.
    /// Makes a root node of the current scene.
    Node* createNode(std::string name);
    /// Root nodes, those of the scene first, then those that survive scene loads.
    std::vector<Node*> roots() const;
    /// Keeps a root node (and so its subtree) alive through scene loads.
    void keepAcrossLoads(Node* node);
    /// Finds a node by path from the scene root ("Canvas/home/title").
    Node* findPath(std::string_view path) const;

    // Scenes.
    void setSceneBuilder(SceneBuilder builder) { builder_ = std::move(builder); }
    /// Scene names in build order: index 0 is the start scene.
    void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    /// Requests a load; it happens at the end of the current frame. A scene that cannot be built
    /// is replaced by the start scene (build index 0).
    void loadScene(int buildIndex);
    void loadScene(const std::string& name);
    /// Loads a scene at once (used at start-up and by tests between frames).
    bool loadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    int sceneIndex() const;
    /// How many scenes have been loaded so far (reloading the same scene counts too).
    long sceneLoads() const { return sceneLoads_; }

    // Building nodes without running their steps (the scene loader uses this).
    void suspendLifecycle() { ++suspended_; }
    /// Ends a build and runs awake and onEnable of everything below `root`.
    void resumeLifecycle(Node* root);
    bool lifecycleSuspended() const { return suspended_ > 0; }

    // The frame.
    /// Runs one frame; `seconds` is the real frame time (the virtual clock ignores it).
    void step(double seconds = 0);
    void addPhaseHook(FramePhase phase, std::function<void()> hook);

    template <class S>
    S& service() {
        auto it = services_.find(typeid(S));
        if (it == services_.end()) {
            auto s = std::make_unique<S>(*this);
            S* raw = s.get();
            services_[typeid(S)] = std::move(s);
            serviceOrder_.push_back(raw);
            return *raw;
        }
        return static_cast<S&>(*it->second);
    }
    template <class S>
    S* findService() const {
        auto it = services_.find(typeid(S));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
    }

    // Used by nodes and components.
    void queueDestroy(Object* obj);
    void componentAdded(Component* c);
    void activeChanged(Node* node, bool wasActiveInHierarchy);
    void componentEnabledChanged(Component* c);
    /// Removes a root node from the root list and hands it over (for re-parenting).
    std::unique_ptr<Node> takeRoot(Node* node);
    void addRoot(std::unique_ptr<Node> node);

private:
    void runBehaviour();
    void endOfFrame();
    void freeNow(Object* obj);
    void destroyNode(Node* node);
    void wake(Node* node);
    void enableTree(Node* node);
    void disableTree(Node* node);
    void callEnable(Component* c);
    void callDisable(Component* c);
    void callAwake(Component* c);
    void runHooks(FramePhase phase);

    FrameClock clock_;
    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<std::unique_ptr<Node>> persistent_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<Ref<Component>> startQueue_;
    std::string pendingScene_;
    bool hasPendingScene_ = false;
    std::string sceneName_;
    long sceneLoads_ = 0;
    std::vector<std::string> buildList_;
    SceneBuilder builder_;
    int suspended_ = 0;
    std::vector<std::pair<FramePhase, std::shared_ptr<std::function<void()>>>> hooks_;
    std::vector<Ref<Component>> updating_;  // reused every frame
    std::unordered_map<std::type_index, std::unique_ptr<WorldService>> services_;
    std::vector<WorldService*> serviceOrder_;
};

}  // namespace engine
