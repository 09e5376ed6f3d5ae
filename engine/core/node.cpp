/*
 * Implements the scene tree and its transforms. Parents own their children through unique_ptr
 * while parent_ is a plain back pointer, so moving a node means moving its ownership, and the
 * world holds the nodes without a parent. Positions and sizes of rect nodes are worked out from
 * the parent's rectangle on every call, and world values by walking up parent_. Changes of
 * activity, parent or components are passed on to the world.
 */
#include "engine/core/node.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/world.hpp"

namespace engine {

Node::Node(World& world, std::string n) : name(std::move(n)), world_(&world) {}

Node::~Node() {
    // Components go first: their destructors may still look at the node.
    components_.clear();
    children_.clear();
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_) return false;
    return true;
}

void Node::setActive(bool active) {
    if (active_ == active) return;
    // Taken before active_ changes, so the world can compare the old state with the new one.
    bool was = activeInHierarchy();
    active_ = active;
    world_->activeChanged(this, was);
}

// Children being destroyed are skipped; among equal names the first wins.
Node* Node::find(std::string_view childName) const {
    for (auto& c : children_)
        if (c->name == childName && !c->isDestroying()) return c.get();
    return nullptr;
}

int Node::siblingIndex() const {
    if (!parent_) {
        auto roots = world_->roots();
        auto it = std::find(roots.begin(), roots.end(), this);
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return 0;
}

// The index is the place in the finished list: moving B to 2 in A B C D first leaves A C D, then
// gives A C B D. Out-of-range values are clamped, and a root node stays where it is.
void Node::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    int from = siblingIndex();
    index = std::clamp(index, 0, static_cast<int>(v.size()) - 1);
    auto owned = std::move(v[from]);
    v.erase(v.begin() + from);
    v.insert(v.begin() + index, std::move(owned));
}

Node* Node::addChild(std::string childName) {
    auto n = std::make_unique<Node>(*world_, std::move(childName));
    n->parent_ = this;
    n->isRect_ = isRect_;
    Node* raw = n.get();
    children_.push_back(std::move(n));
    return raw;
}

void Node::setParent(Node* newParent) {
    // Moving a node below itself or a descendant would make a cycle of owners cut off from the
    // scene.
    if (newParent == parent_ || newParent == this || (newParent && newParent->isDescendantOf(this))) return;
    bool was = activeInHierarchy();
    // Holds the node between its old and new owner, so erasing the emptied slot does not destroy
    // it. The local transform is kept, so the world position may change.
    std::unique_ptr<Node> self;
    if (parent_) {
        auto& v = parent_->children_;
        auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == this; });
        self = std::move(*it);
        v.erase(it);
    } else {
        self = world_->takeRoot(this);
    }
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(std::move(self));
    else
        world_->addRoot(std::move(self));
    world_->activeChanged(this, was);
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

bool Node::isDescendantOf(const Node* ancestor) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

Vec2 Node::parentSize() const { return parent_ && parent_->isRect_ ? parent_->size() : Vec2{}; }

// The point, in the parent's local space, that anchoredPosition is measured from. With a 200 x 100
// parent, pivot 0.5 and both anchors at (1, 1), parentMin is (-100, -50) and the result (100, 50).
Vec2 Node::anchorReference() const {
    if (!parent_ || !parent_->isRect_) return {};
    Vec2 ps = parent_->size();
    Vec2 parentMin = Vec2{-parent_->rect_.pivot.x * ps.x, -parent_->rect_.pivot.y * ps.y};
    Vec2 a = rect_.anchorMin + (rect_.anchorMax - rect_.anchorMin) * rect_.pivot;
    return parentMin + a * ps;
}

// Stretched anchors add their share of the parent: sizeDelta.x -20 with anchors 0 to 1 in a parent
// 200 wide gives 180.
Vec2 Node::size() const {
    if (!isRect_) return {};
    return rect_.sizeDelta + parentSize() * (rect_.anchorMax - rect_.anchorMin);
}

// Inverse of size(): asking for 180 in that parent stores -20.
void Node::setSize(Vec2 s) { rect_.sizeDelta = s - parentSize() * (rect_.anchorMax - rect_.anchorMin); }

Rect Node::localRect() const {
    Vec2 s = size();
    return {-rect_.pivot.x * s.x, -rect_.pivot.y * s.y, s.x, s.y};
}

Vec3 Node::localPosition() const {
    if (!isRect_) return position_;
    return Vec3(anchorReference() + rect_.anchoredPosition, position_.z);
}

// For a rect node this undoes localPosition(), storing the offset from the anchor reference.
void Node::setLocalPosition(Vec3 p) {
    if (!isRect_) {
        position_ = p;
        return;
    }
    rect_.anchoredPosition = p.xy() - anchorReference();
    position_.z = p.z;
}

Affine2 Node::localToParent() const {
    return Affine2::trs(localPosition().xy(), euler_, {scale_.x, scale_.y});
}

namespace {
// Each parent's rotation is multiplied on the left, so the node's own applies first. Null gives
// the identity, which lets setWorldEulerAngles() serve root nodes too.
Rotation3 worldRotationOf(const Node* n) {
    Rotation3 r;
    for (; n; n = n->parent()) r = Rotation3::fromEuler(n->localEulerAngles()) * r;
    return r;
}
}  // namespace

Vec3 Node::worldEulerAngles() const { return worldRotationOf(this).toEuler(); }

void Node::setWorldEulerAngles(Vec3 e) {
    // World is parent * local, so local is the parent's inverse * world.
    euler_ = (worldRotationOf(parent_).inverse() * Rotation3::fromEuler(e)).toEuler();
}

Affine2 Node::localToWorld() const {
    Affine2 m = localToParent();
    for (const Node* n = parent_; n; n = n->parent_) m = n->localToParent() * m;
    return m;
}

Vec3 Node::worldPosition() const {
    Affine2 parentM = parent_ ? parent_->localToWorld() : Affine2{};
    return Vec3(parentM.apply(localPosition().xy()), localPosition().z);
}

// Only x and y go through the parent's inverse; z is stored as given, just as worldPosition()
// returns the local z.
void Node::setWorldPosition(Vec3 p) {
    Affine2 parentM = parent_ ? parent_->localToWorld() : Affine2{};
    Vec2 local = parentM.inverse().apply(p.xy());
    setLocalPosition(Vec3(local, p.z));
}

Vec2 Node::worldToLocal(Vec2 world) const { return localToWorld().inverse().apply(world); }

Component* Node::addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }

Component* Node::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->node_ = this;
    components_.push_back(std::move(c));
    // Called once the component is owned and node_ is set, so code the world runs from here can
    // already reach the node.
    world_->componentAdded(raw);
    return raw;
}

// Defined here because node.hpp only forward declares Component, and its templates need this
// check.
bool Node::isGone(const Component* c) { return c->isDestroying(); }

std::string Node::path() const {
    if (!parent_) return name;
    return parent_->path() + "/" + name;
}

}  // namespace engine
