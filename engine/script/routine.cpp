#include "engine/script/routine.hpp"

#include <exception>

#include "engine/core/component.hpp"
#include "engine/script/tween.hpp"

namespace engine {
namespace {

// Unique across worlds, so a handle from an old world never names a routine of a new one.
uint64_t nextRoutineSerial = 1;

// Destroyed, marked for destruction (itself or a node above it), or on an inactive node.
bool unusableOwner(const Component* c) {
    if (!c || c->isDestroying() || !c->node()) return true;
    for (const Node* n = c->node(); n; n = n->parent())
        if (n->isDestroying() || !n->activeSelf()) return true;
    return false;
}

}  // namespace

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void Routine::await_suspend(Handle awaiting) noexcept {
    // No symmetric transfer on the web target: the service's drive loop starts the awaited routine.
    detail::RoutineEntry* e = awaiting.promise().entry;
    handle_.promise().entry = e;
    handle_.promise().continuation = awaiting;
    e->current = handle_;
    e->stepInto = true;
}

void Routine::promise_type::unhandled_exception() noexcept { std::terminate(); }

void RoutineWait::await_suspend(Routine::Handle h) const noexcept {
    detail::RoutineEntry& e = *h.promise().entry;
    const FrameClock& clock = e.service->world_.clock();
    e.current = h;
    e.wakeFrame = clock.frameCount() + 1;
    e.wakeTime = seconds > 0 ? clock.time() + seconds : 0;
}

RoutineService::RoutineService(World& world) : world_(world) {
    world_.addPhaseHook(FramePhase::Routines, [this] { tick(); });
}

RoutineService::~RoutineService() {
    // The world is going away with routines still waiting: free their frames.
    for (auto& e : entries_)
        if (e.serial) destroyFrame(e);
}

RoutineService* RoutineService::find() {
    return World::exists() ? World::current().findService<RoutineService>() : nullptr;
}

detail::RoutineEntry* RoutineService::entry(const RoutineHandle& h) {
    if (h.serial_ == 0 || h.slot_ >= entries_.size()) return nullptr;
    detail::RoutineEntry& e = entries_[h.slot_];
    return e.serial == h.serial_ ? &e : nullptr;
}

bool RoutineService::ownerGone(const detail::RoutineEntry& e) { return unusableOwner(e.owner.get()); }

RoutineHandle RoutineService::startOn(Component* owner, Routine routine) {
    Routine::Handle h = routine.handle_;
    routine.handle_ = {};
    if (!h) return {};
    if (h.done() || unusableOwner(owner)) {
        h.destroy();
        return {};
    }
    World& world = owner->world();
    // Both script services come into being together, so neither adds its phase hook while the
    // world is running the other's.
    world.service<TweenService>();
    return world.service<RoutineService>().start(owner, h);
}

RoutineHandle RoutineService::start(Component* owner, Routine::Handle h) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    detail::RoutineEntry& e = entries_[index];
    e = detail::RoutineEntry{};
    e.top = e.current = h;
    e.service = this;
    e.owner = owner;
    e.serial = nextRoutineSerial++;
    h.promise().entry = &e;
    active_.push_back(index);
    RoutineHandle handle(index, e.serial);
    drive(e);
    return handle;
}

void RoutineService::drive(detail::RoutineEntry& e) {
    e.running = true;
    for (;;) {
        e.stepInto = false;
        e.current.resume();
        if (e.stopRequested) break;
        if (e.current.done()) {
            // An awaited routine ended: the one awaiting it goes on (and frees it).
            Routine::Handle up = e.current.promise().continuation;
            if (!up) break;
            e.current = up;
            continue;
        }
        if (!e.stepInto) break;  // waiting
    }
    e.running = false;
    if (e.stopRequested || e.current.done()) destroyFrame(e);
}

void RoutineService::stop(detail::RoutineEntry& e) {
    if (!e.serial) return;
    // A running frame cannot be destroyed under itself; it goes at its next wait.
    if (e.running)
        e.stopRequested = true;
    else
        destroyFrame(e);
}

void RoutineService::destroyFrame(detail::RoutineEntry& e) {
    Routine::Handle h = e.top;
    e.top = e.current = {};
    e.serial = 0;
    e.owner.reset();
    // Destroying the outermost frame destroys the routines it awaits with its other locals.
    if (h) h.destroy();
}

void RoutineService::tick() {
    const FrameClock& clock = world_.clock();
    const long frame = clock.frameCount();
    const double now = clock.time();
    // Indices: routines may start routines, which appends to active_. Those wait at least until the
    // next frame, so the loop may or may not reach them.
    for (size_t i = 0; i < active_.size(); ++i) {
        detail::RoutineEntry& e = entries_[active_[i]];
        if (!e.serial) continue;
        if (ownerGone(e)) {
            destroyFrame(e);
            continue;
        }
        if (frame < e.wakeFrame || now + kTimeSlack < e.wakeTime) continue;
        drive(e);
    }
    size_t kept = 0;
    for (uint32_t index : active_) {
        if (entries_[index].serial)
            active_[kept++] = index;
        else
            free_.push_back(index);
    }
    active_.resize(kept);
}

void RoutineService::onNodeDeactivated(Node& node) {
    for (size_t i = 0; i < active_.size(); ++i) {
        detail::RoutineEntry& e = entries_[active_[i]];
        Component* c = e.owner.get();
        if (!e.serial || !c) continue;
        if (c->node() == &node || c->node()->isDescendantOf(&node)) stop(e);
    }
}

size_t RoutineService::runningCount() const {
    size_t n = 0;
    for (uint32_t index : active_)
        if (entries_[index].serial) ++n;
    return n;
}

bool RoutineHandle::running() const {
    RoutineService* service = RoutineService::find();
    detail::RoutineEntry* e = service ? service->entry(*this) : nullptr;
    return e && !e->stopRequested && !RoutineService::ownerGone(*e);
}

void RoutineHandle::stop() {
    if (RoutineService* service = RoutineService::find())
        if (detail::RoutineEntry* e = service->entry(*this)) service->stop(*e);
}

RoutineHandle startRoutine(Component* owner, Routine routine) {
    return RoutineService::startOn(owner, std::move(routine));
}

void stopRoutines(Component* owner) {
    RoutineService* service = RoutineService::find();
    if (!service || !owner) return;
    for (size_t i = 0; i < service->active_.size(); ++i) {
        detail::RoutineEntry& e = service->entries_[service->active_[i]];
        if (e.serial && e.owner.id() == owner->id()) service->stop(e);
    }
}

}  // namespace engine
