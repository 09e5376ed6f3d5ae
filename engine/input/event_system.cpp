#include "engine/input/event_system.hpp"

#include <algorithm>

#include "engine/input/receivers.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/fade_group.hpp"
#include "engine/render/graphic.hpp"
#include "engine/render/rect_clip.hpp"
#include "engine/render/ui_layout.hpp"

namespace engine {

namespace {

std::vector<Ref<EventSystem>>& enabledSystems() {
    static std::vector<Ref<EventSystem>> list;
    return list;
}

// Live: enabled, on an active node, and neither it nor a node above it marked for destruction.
bool takesInput(const Component* c) {
    if (!c->isActiveAndEnabled() || c->isDestroying()) return false;
    for (const Node* n = c->node(); n; n = n->parent())
        if (n->isDestroying()) return false;
    return true;
}

template <class R>
bool receives(const Node* n) {
    for (auto& c : n->components())
        if (dynamic_cast<R*>(c.get()) && takesInput(c.get())) return true;
    return false;
}

/// The nearest node from `n` upward with a live receiver of kind R.
template <class R>
Node* nearest(Node* n) {
    for (; n; n = n->parent())
        if (receives<R>(n)) return n;
    return nullptr;
}

/// Calls `f` on every live receiver of kind R on the node. The receivers are collected first,
/// so handlers may add or destroy components (even the node) while the event is delivered.
template <class R, class F>
void deliver(Node* n, F&& f) {
    if (!n) return;
    std::vector<Ref<Component>> targets;
    for (auto& c : n->components())
        if (dynamic_cast<R*>(c.get())) targets.emplace_back(c.get());
    for (auto& ref : targets) {
        Component* c = ref.get();
        if (c && takesInput(c)) f(*dynamic_cast<R*>(c));
    }
}

// Calls `visit` on every drawn node below `n` that could take input, in draw order (a node before
// its children, later siblings on top): active, in an enabled canvas, and under no enabled fade
// group whose blocks-input flag is off.
template <class F>
void visitInputNodes(Node* n, bool allowed, F&& visit) {
    if (!n->activeSelf() || n->isDestroying()) return;
    if (auto* c = n->getComponent<Canvas>(); c && !c->enabled()) return;  // a disabled canvas draws nothing
    for (FadeGroup* g : n->getComponents<FadeGroup>())
        if (g->enabled() && !g->blocksInput) allowed = false;
    if (allowed) visit(n);
    for (size_t i = 0; i < n->childCount(); ++i) visitInputNodes(n->child(i), allowed, visit);
}

}  // namespace

// --- EventSystem -----------------------------------------------------------------------------

EventSystem* EventSystem::current() {
    auto& list = enabledSystems();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (EventSystem* s = it->get(); s && takesInput(s)) return s;
    return nullptr;
}

void EventSystem::awake() { world().service<InputDispatcher>(); }

void EventSystem::onEnable() {
    auto& list = enabledSystems();
    Ref<EventSystem> self(this);
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const Ref<EventSystem>& r) { return !r || r == self; }),
        list.end());
    list.push_back(self);
}

void EventSystem::onDisable() {
    auto& list = enabledSystems();
    Ref<EventSystem> self(this);
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const Ref<EventSystem>& r) { return !r || r == self; }),
        list.end());
}

// --- InputDispatcher -------------------------------------------------------------------------

InputDispatcher::InputDispatcher(World& world) : world_(world) {
    // The layout pass hooks the input phase too and must run first, so hit tests see current
    // rect sizes; making it here guarantees its hook is the earlier one.
    world.service<UiLayout>();
    world.addPhaseHook(FramePhase::Input, [this] { dispatch(); });
}

void InputDispatcher::pointerDown(Vec2 p) { queue_.push_back({Kind::Down, p}); }
void InputDispatcher::pointerMove(Vec2 p) { queue_.push_back({Kind::Move, p}); }
void InputDispatcher::pointerUp(Vec2 p) { queue_.push_back({Kind::Up, p}); }
void InputDispatcher::scroll(Vec2 delta) { queue_.push_back({Kind::Scroll, delta}); }
void InputDispatcher::back() { queue_.push_back({Kind::Back, {}}); }

float InputDispatcher::dragThreshold() const {
    EventSystem* s = EventSystem::current();
    return s ? s->dragThreshold : EventSystem::kDefaultDragThreshold;
}

void InputDispatcher::goBack() {
    // The back receiver drawn last that answers the back key.
    BackReceiver* top = nullptr;
    for (Canvas* c : Canvas::rootCanvasesInDrawOrder(world_))
        visitInputNodes(c->node(), true, [&](Node* n) {
            for (auto& comp : n->components())
                if (auto* r = dynamic_cast<BackReceiver*>(comp.get());
                    r && takesInput(comp.get()) && r->takesBack())
                    top = r;
        });
    if (top) top->onBack();
}

Node* InputDispatcher::hitTest(Vec2 screenPixels) const {
    // Canvases draw in order, so the last hit across all of them is the one on top.
    Graphic* top = nullptr;
    for (Canvas* c : Canvas::rootCanvasesInDrawOrder(world_)) {
        Vec2 world = c->screenToCanvas(screenPixels);
        visitInputNodes(c->node(), true, [&](Node* n) {
            for (Graphic* g : n->getComponents<Graphic>())
                // What a clip cuts away is not there to touch either.
                if (g->touchTarget && g->enabled() && g->containsWorldPoint(world) &&
                    RectClip::showsWorldPoint(n, world))
                    top = g;  // drawn later: on top
        });
    }
    return top ? top->node() : nullptr;
}

void InputDispatcher::dispatch() {
    // Handlers may feed input themselves; that waits for the next frame.
    std::vector<Raw> queue = std::move(queue_);
    queue_.clear();
    for (size_t i = 0; i < queue.size(); ++i) {
        switch (queue[i].kind) {
            case Kind::Down:
                press(queue[i].value);
                break;
            case Kind::Up:
                release(queue[i].value);
                break;
            case Kind::Move:
                while (i + 1 < queue.size() && queue[i + 1].kind == Kind::Move) ++i;
                move(queue[i].value);
                break;
            case Kind::Scroll: {
                Vec2 sum = queue[i].value;
                while (i + 1 < queue.size() && queue[i + 1].kind == Kind::Scroll) sum += queue[++i].value;
                wheel(sum);
                break;
            }
            case Kind::Back:
                goBack();
                break;
        }
    }
}

PointerEvent InputDispatcher::event(Node* target, Vec2 delta, Vec2 scrollDelta) const {
    PointerEvent e;
    e.position = position_;
    e.pressPosition = pressPosition_;
    e.delta = delta;
    e.scrollDelta = scrollDelta;
    e.pressedNode = pressedNode_;
    e.nodeUnderPointer = underPointer_;
    e.dragging = dragging_;
    e.canvas = Canvas::rootCanvasOf(target);
    return e;
}

void InputDispatcher::press(Vec2 p) {
    if (pressed_) cancel();
    position_ = pressPosition_ = p;
    pressed_ = true;
    dragging_ = false;
    Node* hit = hitTest(p);
    pressedNode_ = hit;
    underPointer_ = hit;
    // Both targets are fixed now: moving over another receiver later changes neither.
    dragNode_ = nearest<DragReceiver>(hit);
    clickNode_ = nearest<ClickReceiver>(hit);
    hold(clickNode_.get());
}

void InputDispatcher::hold(Node* node) {
    Node* before = heldNode_.get();
    if (node == before) return;
    heldNode_ = node;
    deliver<ClickReceiver>(before, [](ClickReceiver& r) { r.onHeldChanged(false); });
    deliver<ClickReceiver>(node, [](ClickReceiver& r) { r.onHeldChanged(true); });
}

void InputDispatcher::move(Vec2 p) {
    Vec2 delta = p - position_;
    position_ = p;
    if (!pressed_ || (delta.x == 0 && delta.y == 0)) return;
    if (!dragging_ && clickNode_) {
        // Held while the finger stays on what it pressed; sliding back on holds it again.
        Node* click = clickNode_.get();
        hold(click && nearest<ClickReceiver>(hitTest(p)) == click ? click : nullptr);
    }
    if (!dragging_) {
        if (!dragNode_ || (p - pressPosition_).length() < dragThreshold()) return;
        dragging_ = true;
        hold(nullptr);  // a drag never clicks
        underPointer_ = hitTest(p);
        Node* target = dragNode_.get();
        PointerEvent e = event(target, delta, {});
        deliver<DragReceiver>(target, [&](DragReceiver& r) { r.onBeginDrag(e); });
    } else {
        underPointer_ = hitTest(p);
    }
    Node* target = dragNode_.get();
    PointerEvent e = event(target, delta, {});
    deliver<DragReceiver>(target, [&](DragReceiver& r) { r.onDrag(e); });
}

void InputDispatcher::release(Vec2 p) {
    if (!pressed_) {
        position_ = p;
        return;
    }
    if (p.x != position_.x || p.y != position_.y) move(p);
    hold(nullptr);
    Node* under = hitTest(p);
    underPointer_ = under;
    if (dragging_) {
        Node* target = dragNode_.get();
        PointerEvent e = event(target, {}, {});
        deliver<DragReceiver>(target, [&](DragReceiver& r) { r.onEndDrag(e); });
        // The end-drag handlers may have changed the scene: find the drop receiver afterwards.
        under = underPointer_.get();
        Node* drop = under ? nearest<DropReceiver>(under) : nullptr;
        PointerEvent d = event(drop, {}, {});
        deliver<DropReceiver>(drop, [&](DropReceiver& r) { r.onDrop(d); });
    } else if (Node* clickNode = clickNode_.get(); clickNode && nearest<ClickReceiver>(under) == clickNode) {
        PointerEvent e = event(clickNode, {}, {});
        deliver<ClickReceiver>(clickNode, [&](ClickReceiver& r) { r.onPointerClick(e); });
    }
    pressed_ = false;
    dragging_ = false;
    pressedNode_.reset();
    dragNode_.reset();
    clickNode_.reset();
}

void InputDispatcher::cancel() {
    hold(nullptr);
    if (dragging_) {
        Node* target = dragNode_.get();
        PointerEvent e = event(target, {}, {});
        deliver<DragReceiver>(target, [&](DragReceiver& r) { r.onEndDrag(e); });
    }
    pressed_ = false;
    dragging_ = false;
    pressedNode_.reset();
    dragNode_.reset();
    clickNode_.reset();
}

void InputDispatcher::wheel(Vec2 delta) {
    Node* under = hitTest(position_);
    underPointer_ = under;
    Node* target = nearest<ScrollReceiver>(under);
    PointerEvent e = event(target, {}, delta);
    deliver<ScrollReceiver>(target, [&](ScrollReceiver& r) { r.onScroll(e); });
}

// --- Input -----------------------------------------------------------------------------------

namespace {
InputDispatcher* dispatcher() {
    return World::exists() ? &World::current().service<InputDispatcher>() : nullptr;
}
}  // namespace

Vec2 Input::pointerPosition() {
    auto* d = World::exists() ? World::current().findService<InputDispatcher>() : nullptr;
    return d ? d->pointerPosition() : Vec2{};
}

bool Input::pointerHeld() {
    auto* d = World::exists() ? World::current().findService<InputDispatcher>() : nullptr;
    return d && d->pointerHeld();
}

void Input::pointerDown(Vec2 p) {
    if (auto* d = dispatcher()) d->pointerDown(p);
}
void Input::pointerMove(Vec2 p) {
    if (auto* d = dispatcher()) d->pointerMove(p);
}
void Input::pointerUp(Vec2 p) {
    if (auto* d = dispatcher()) d->pointerUp(p);
}
void Input::scroll(Vec2 delta) {
    if (auto* d = dispatcher()) d->scroll(delta);
}

void Input::back() {
    if (auto* d = dispatcher()) d->back();
}

}  // namespace engine
