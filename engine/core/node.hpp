// Nodes: the scene graph.
//
// A node has a name, an active flag, a parent, ordered children and
// components. Its transform is a local position, scale and Euler rotation
// (degrees; only the rotation about z turns things on screen). Nodes under a
// canvas are rect nodes: they also have anchors, a pivot, an anchored
// position and a size, in canvas units. World space is the root canvas's
// space. A node owns its children and its components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Component;
class World;

/// The layout of a rect node inside its parent's rectangle.
struct RectLayout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
};

class Node final : public Object {
public:
    explicit Node(World& world, std::string name = "Node");
    ~Node() override;

    World& world() const { return *world_; }
    std::string name;

    // Activity.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Hierarchy.
    Node* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    Node* child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    /// The direct child with exactly this name, or null.
    Node* find(std::string_view childName) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    /// Makes a new child, appended after the existing ones.
    Node* addChild(std::string childName);
    /// Moves this node under another parent (or to the scene root when null).
    void setParent(Node* newParent);
    Node* root();
    bool isDescendantOf(const Node* ancestor) const;

    // Transform.
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 p);
    Vec3 localScale() const { return scale_; }
    void setLocalScale(Vec3 s) { scale_ = s; }
    Vec3 localEulerAngles() const { return euler_; }
    void setLocalEulerAngles(Vec3 e) { euler_ = e; }
    /// The rotation in the world: the node's own composed with every parent's.
    Vec3 worldEulerAngles() const;
    /// Sets the local rotation so that the world rotation is `e`, whatever the parents' are.
    void setWorldEulerAngles(Vec3 e);
    Vec3 worldPosition() const;
    void setWorldPosition(Vec3 p);
    Affine2 localToParent() const;
    Affine2 localToWorld() const;
    /// Maps a world point into this node's local space.
    Vec2 worldToLocal(Vec2 world) const;

    // Rect node.
    bool isRect() const { return isRect_; }
    void makeRect() { isRect_ = true; }
    RectLayout& rect() { return rect_; }
    const RectLayout& rect() const { return rect_; }
    Vec2 anchoredPosition() const { return rect_.anchoredPosition; }
    void setAnchoredPosition(Vec2 p) { rect_.anchoredPosition = p; }
    /// The rect's size in its own units (size delta plus the anchored share of the parent).
    Vec2 size() const;
    void setSize(Vec2 s);
    /// The rect in local space, relative to the pivot.
    Rect localRect() const;

    // Components.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> c);
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto t = dynamic_cast<T*>(c.get()); t && !isGone(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto t = dynamic_cast<T*>(c.get()); t && !isGone(c.get())) out.push_back(t);
        return out;
    }
    /// The first component of this type on this node or the nearest parent that has one.
    template <class T>
    T* getComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto t = n->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const {
        if (auto t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

    /// Path from the scene root, names joined by '/'.
    std::string path() const;

private:
    friend class World;
    friend class Component;
    Component* attach(std::unique_ptr<Component> c);
    static bool isGone(const Component* c);
    Vec2 parentSize() const;
    Vec2 anchorReference() const;

    World* world_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool isRect_ = false;
    bool persistent_ = false;
    Vec3 position_{};  // non-rect nodes; for rect nodes only z is used
    Vec3 scale_{1, 1, 1};
    Vec3 euler_{};
    RectLayout rect_;
};

}  // namespace engine
