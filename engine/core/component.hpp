// Components: behaviour attached to a node.
//
// The engine calls a component's steps in this order (see docs/frame.md):
// awake when it first exists on an active node, onEnable whenever it becomes
// enabled and active, start on its first frame (before its first update,
// once), update every frame while enabled and active, onDisable when it stops
// being both, onDestroy when it is destroyed. A component added at run time
// runs awake and onEnable at once and start on the next frame.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node* node() const { return node_; }
    World& world() const { return node_->world(); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled and on a node that is active in the hierarchy.
    bool isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

    template <class T>
    T* getComponent() const {
        return node_->getComponent<T>();
    }

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class World;
    friend class Node;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // onEnable ran and onDisable has not
    bool started_ = false;
    bool queuedStart_ = false;
};

}  // namespace engine
