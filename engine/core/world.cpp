/*
 * Owns the root nodes of a scene and drives them frame by frame. step() advances the clock, runs
 * the hooks of each phase with component starts and updates between them, then frees what was
 * queued for destruction and switches to a requested scene. Flags on each component record whether
 * it is awoken, live or started, so the call* helpers do not repeat a callback out of turn.
 * Destruction is put off by storing ids, which endOfFrame() looks up again before freeing
 * anything.
 */
#include "engine/core/world.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/component.hpp"

namespace engine {
namespace {
// Worlds in the order they were made; the newest live one is current.
std::vector<World*>& liveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}

template <class F>
void forEachNode(Node* n, F&& f) {
    // A node comes before its children, and childCount() is read on every turn, so children that f
    // appends are visited too.
    f(n);
    for (size_t i = 0; i < n->childCount(); ++i) forEachNode(n->child(i), f);
}
}  // namespace

World::World() { liveWorlds().push_back(this); }

World::~World() {
    // Tear the scene down through the normal path so components release what they hold.
    for (auto& r : roots_) destroyNode(r.get());
    for (auto& r : persistent_) destroyNode(r.get());
    roots_.clear();
    persistent_.clear();
    services_.clear();
    // The world leaves the live list last, so World::current() still works inside the onDisable()
    // and onDestroy() callbacks above.
    auto& live = liveWorlds();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Needs a live world, since back() on an empty list is undefined; callers that cannot be sure ask
// exists() first, as destroy() does.
World& World::current() { return *liveWorlds().back(); }
bool World::exists() { return !liveWorlds().empty(); }

Node* World::createNode(std::string name) {
    auto n = std::make_unique<Node>(*this, std::move(name));
    Node* raw = n.get();
    roots_.push_back(std::move(n));
    return raw;
}

std::vector<Node*> World::roots() const {
    std::vector<Node*> out;
    out.reserve(roots_.size() + persistent_.size());
    for (auto& r : roots_) out.push_back(r.get());
    for (auto& r : persistent_) out.push_back(r.get());
    return out;
}

void World::keepAcrossLoads(Node* node) {
    // Ownership moves by whole trees, so keeping any node keeps its root and everything under it.
    // loadSceneNow() clears roots_ but leaves persistent_ alone.
    node = node->root();
    if (node->persistent_) return;
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == node; });
    if (it == roots_.end()) return;
    node->persistent_ = true;
    persistent_.push_back(std::move(*it));
    roots_.erase(it);
}

Node* World::findPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    Node* n = nullptr;
    for (Node* r : roots())
        if (r->name == first && !r->isDestroying()) {
            n = r;
            break;
        }
    // For "/A/B/C" the root "A" is matched above; the loop then cuts the path to "B/C" and finds
    // "B", cuts it to "C" and finds "C", and ends as no slash is left. A missing step makes n null
    // and stops it.
    while (n && slash != std::string_view::npos) {
        path.remove_prefix(slash + 1);
        slash = path.find('/');
        n = n->find(path.substr(0, slash));
    }
    return n;
}

std::unique_ptr<Node> World::takeRoot(Node* node) {
    for (auto* list : {&roots_, &persistent_}) {
        auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == node; });
        if (it != list->end()) {
            auto owned = std::move(*it);
            list->erase(it);
            // Without this reset, keepAcrossLoads() would return early for a node that addRoot()
            // later puts back among the ordinary roots.
            owned->persistent_ = false;
            return owned;
        }
    }
    return nullptr;
}

void World::addRoot(std::unique_ptr<Node> node) { roots_.push_back(std::move(node)); }

void World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) return;
    loadScene(buildList_[buildIndex]);
}

void World::loadScene(const std::string& name) {
    // Only the name is kept until endOfFrame(), so the running scene is not torn down under its
    // own callbacks. A second request in the same frame replaces the first.
    pendingScene_ = name;
    hasPendingScene_ = true;
}

bool World::loadSceneNow(const std::string& name) {
    for (auto& r : roots_) destroyNode(r.get());
    roots_.clear();
    sceneName_ = name;
    ++sceneLoads_;
    // The old roots are gone by now, so a failed build, or having no builder, leaves only the
    // persistent ones and what the builder made before failing.
    bool ok = builder_ && builder_(*this, name);
    // Objects destroyed while the new scene woke up go before anything of it is heard or drawn.
    endOfFrame();
    return ok;
}

int World::sceneIndex() const {
    auto it = std::find(buildList_.begin(), buildList_.end(), sceneName_);
    return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

void World::resumeLifecycle(Node* root) {
    // Suspensions nest: with two open, the first resume leaves 1 and wakes nothing, and the second
    // reaches 0 and catches up on the callbacks held back under root.
    if (suspended_ > 0) --suspended_;
    if (suspended_ == 0 && root && root->activeInHierarchy()) {
        wake(root);
        enableTree(root);
    }
}

void World::addPhaseHook(FramePhase phase, std::function<void()> hook) {
    hooks_.emplace_back(phase, std::make_shared<std::function<void()>>(std::move(hook)));
}

void World::runHooks(FramePhase phase) {
    // A hook may add hooks; hold each one while it runs so the list can grow under it.
    for (size_t i = 0; i < hooks_.size(); ++i) {
        // The size is read on every turn, so a hook added for the phase now running is also called
        // in this pass.
        if (hooks_[i].first != phase) continue;
        auto hook = hooks_[i].second;
        (*hook)();
    }
}

void World::step(double seconds) {
    clock_.advance(seconds);
    runHooks(FramePhase::Input);
    runBehaviour();
    runHooks(FramePhase::Routines);
    runHooks(FramePhase::Tweens);
    // Rendering comes before endOfFrame(), so an object destroyed during this frame is still there
    // for the Render hooks and gone for the AfterEndOfFrame ones.
    runHooks(FramePhase::Render);
    endOfFrame();
    runHooks(FramePhase::AfterEndOfFrame);
}

void World::runBehaviour() {
    // Start of components that became live since the last frame.
    auto starting = std::move(startQueue_);
    // A component enabled from inside a start() goes into the emptied queue: it starts next frame
    // and gets no update before that.
    startQueue_.clear();
    for (auto& ref : starting) {
        Component* c = ref.get();
        if (!c) continue;
        // Cleared before the live test, so a component disabled before its start gives up its
        // place and callEnable() can queue it again.
        c->queuedStart_ = false;
        if (!c->live_ || c->started_ || c->isDestroying()) continue;
        c->started_ = true;
        c->start();
    }
    // Update of every live, started component, in hierarchy order.
    auto& updating = updating_;
    updating.clear();
    for (auto* list : {&roots_, &persistent_})
        for (auto& r : *list)
            forEachNode(r.get(), [&](Node* n) {
                for (auto& c : n->components())
                    if (c->live_ && c->started_) updating.emplace_back(c.get());
            });
    // The list was complete before the first update ran, so each entry is tested again: an earlier
    // update may have disabled or destroyed it.
    for (auto& ref : updating)
        if (Component* c = ref.get(); c && c->live_ && !c->isDestroying()) c->update();
}

void World::queueDestroy(Object* obj) { destroyQueue_.push_back(obj->id()); }

void World::endOfFrame() {
    // Destructions may queue further destructions (onDestroy of one thing destroying another).
    while (!destroyQueue_.empty()) {
        std::vector<ObjectId> batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        // An id whose object went with an earlier one, such as a child freed with its parent,
        // resolves to null and is skipped.
        for (ObjectId id : batch)
            if (Object* o = detail::lookupObject(id)) freeNow(o);
    }
    if (hasPendingScene_) {
        // Cleared before the load because loadSceneNow() calls endOfFrame() itself; a flag still
        // set would start another load from there.
        hasPendingScene_ = false;
        std::string name = std::move(pendingScene_);
        // A scene that cannot be built would leave nothing on the screen and no way on: go back to
        // the start scene instead (the builder has said what was wrong).
        if (!loadSceneNow(name) && !buildList_.empty() && name != buildList_.front()) {
            std::fprintf(stderr, "world: the scene \"%s\" could not be built; back to \"%s\"\n", name.c_str(),
                         buildList_.front().c_str());
            loadSceneNow(buildList_.front());
        }
    }
}

// Runs the closing callbacks, then drops the owning pointer from wherever it is held: the parent's
// children, a root list, the node's components or the loose table.
void World::freeNow(Object* obj) {
    if (auto* n = dynamic_cast<Node*>(obj)) {
        destroyNode(n);
        if (n->parent_) {
            auto& v = n->parent_->children_;
            auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == n; });
            if (it != v.end()) v.erase(it);
        } else {
            takeRoot(n);  // the returned owner frees it
        }
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        callDisable(c);
        c->onDestroy();
        Node* n = c->node_;
        auto& v = n->components_;
        // Searched for only after onDestroy(), since that callback may have changed the list.
        auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
        if (it != v.end()) v.erase(it);
    } else {
        detail::releaseLooseObject(obj);
    }
}

// Runs callbacks and sets marks but frees nothing; the caller must drop the owning pointer
// afterwards.
void World::destroyNode(Node* node) {
    // Disable everything below first, then destroy, so no onDisable sees a half-destroyed tree.
    disableTree(node);
    forEachNode(node, [&](Node* n) {
        // The mark also makes a later destroy() on this node return early, so it is not queued
        // while it goes down with its tree.
        n->destroying_ = true;
        for (auto& c : n->components()) {
            c->destroying_ = true;
            c->onDestroy();
        }
    });
}

void World::componentAdded(Component* c) {
    // Nothing is lost by returning: resumeLifecycle() wakes and enables the tree later, and
    // activeChanged() does so for a node that is inactive now.
    if (suspended_ > 0) return;
    if (!c->node_->activeInHierarchy()) return;
    callAwake(c);
    callEnable(c);
}

void World::activeChanged(Node* node, bool wasActive) {
    if (suspended_ > 0) return;
    // wasActive must be the state in the hierarchy before the change. A node switched on under an
    // inactive parent is inactive both times, so nothing runs.
    bool now = node->activeInHierarchy();
    if (wasActive == now) return;
    if (now) {
        wake(node);
        enableTree(node);
    } else {
        disableTree(node);
        for (WorldService* s : serviceOrder_) s->onNodeDeactivated(*node);
    }
}

void World::componentEnabledChanged(Component* c) {
    if (suspended_ > 0 || !c->node_->activeInHierarchy()) return;
    if (c->enabled_) {
        callAwake(c);
        callEnable(c);
    } else {
        callDisable(c);
    }
}

void World::wake(Node* node) {
    forEachNode(node, [&](Node* n) {
        if (!n->activeInHierarchy()) return;
        // Indexed because awake() may add components and so reallocate the list, which would break
        // an iterator. Disabled components are awoken too.
        for (size_t i = 0; i < n->components().size(); ++i) callAwake(n->components()[i].get());
    });
}

// Run as a pass of its own after wake(), so components can count on the active part of the tree
// being awoken when onEnable() comes.
void World::enableTree(Node* node) {
    forEachNode(node, [&](Node* n) {
        if (!n->activeInHierarchy()) return;
        for (size_t i = 0; i < n->components().size(); ++i) callEnable(n->components()[i].get());
    });
}

void World::disableTree(Node* node) {
    forEachNode(node, [&](Node* n) {
        // There is no activity test here, since the node may already count as inactive; the live_
        // flag in callDisable() picks out those that need the callback.
        for (size_t i = 0; i < n->components().size(); ++i) callDisable(n->components()[i].get());
    });
}

void World::callAwake(Component* c) {
    if (c->awoken_ || c->isDestroying()) return;
    // Set before the callback, so a change made inside awake() that leads back here does not run
    // it twice.
    c->awoken_ = true;
    c->awake();
}

void World::callEnable(Component* c) {
    if (c->live_ || !c->enabled_ || c->isDestroying() || !c->node_->activeInHierarchy()) return;
    c->live_ = true;
    c->onEnable();
    // One that disabled itself in onEnable() is still queued, and runBehaviour() drops it as not
    // live. One that has already started is not queued again when re-enabled.
    if (!c->started_ && !c->queuedStart_) {
        c->queuedStart_ = true;
        startQueue_.emplace_back(c);
    }
}

void World::callDisable(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    c->onDisable();
}

}  // namespace engine
