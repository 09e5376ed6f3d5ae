#include "engine/script/tween.hpp"

#include "engine/core/component.hpp"
#include "engine/script/routine.hpp"

namespace engine {
namespace {

// Unique across worlds, so a handle from an old world never names a tween of a new one.
uint64_t nextTweenSerial = 1;

}  // namespace

TweenService::TweenService(World& world) : world_(world) {
    world_.addPhaseHook(FramePhase::Tweens, [this] { tick(); });
}

TweenService::~TweenService() = default;

TweenService* TweenService::find() {
    return World::exists() ? World::current().findService<TweenService>() : nullptr;
}

TweenService::Slot* TweenService::slot(const TweenHandle& h) {
    if (h.serial_ == 0 || h.slot_ >= slots_.size()) return nullptr;
    Slot& s = slots_[h.slot_];
    return s.serial == h.serial_ && s.alive ? &s : nullptr;
}

bool TweenService::ownerGone(const Slot& s) {
    Object* o = s.owner.get();
    if (!o || o->isDestroying()) return true;
    // destroy() marks only the node it is given; what lies below it goes at the end of the frame.
    for (const Node* n = s.ownerNode; n; n = n->parent())
        if (n->isDestroying()) return true;
    return false;
}

TweenHandle TweenService::start(Object* owner, float from, float to, float seconds) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.serial = nextTweenSerial++;
    s.alive = true;
    s.delaying = false;
    s.owner = owner;
    if (auto* n = dynamic_cast<Node*>(owner))
        s.ownerNode = n;
    else if (auto* c = dynamic_cast<Component*>(owner))
        s.ownerNode = c->node();
    else
        s.ownerNode = nullptr;
    s.from = from;
    s.to = to;
    s.duration = seconds > 0 ? seconds : 0;
    s.elapsed = 0;
    s.startFrame = world_.clock().frameCount();
    s.curve = Ease::Linear;
    active_.push_back(index);
    return {index, s.serial};
}

void TweenService::tick() {
    const long frame = world_.clock().frameCount();
    const double dt = world_.clock().deltaTime();
    // Indices, not iterators: actions may start tweens, which appends to active_. Those carry this
    // frame's stamp and so wait for the next one.
    for (size_t i = 0; i < active_.size(); ++i) {
        Slot& s = slots_[active_[i]];
        if (!s.alive || s.startFrame == frame) continue;
        if (ownerGone(s)) {
            s.alive = false;
            continue;
        }
        s.elapsed += dt;
        if (s.delaying) {
            if (s.elapsed <= kTimeSlack) continue;
            s.delaying = false;
        }
        const bool last = s.elapsed >= s.duration - kTimeSlack;
        const float value =
            last ? s.to
                 : s.from +
                       (s.to - s.from) * engine::ease(s.curve, static_cast<float>(s.elapsed / s.duration));
        if (s.update) s.update(value);
        if (!last) continue;
        // The update may have cancelled it or destroyed its owner.
        if (!s.alive || ownerGone(s)) {
            s.alive = false;
            continue;
        }
        s.alive = false;
        if (s.complete) s.complete();
    }
    reap();
}

void TweenService::reap() {
    size_t kept = 0;
    for (uint32_t index : active_) {
        if (slots_[index].alive)
            active_[kept++] = index;
        else
            reaped_.push_back(index);
    }
    active_.resize(kept);
    // Captured state is released outside the loops above: its destructors may start or cancel tweens.
    for (uint32_t index : reaped_) {
        Slot& s = slots_[index];
        auto update = std::move(s.update);
        auto complete = std::move(s.complete);
        s.update = nullptr;
        s.complete = nullptr;
        s.owner.reset();
        s.serial = 0;
        free_.push_back(index);
    }
    reaped_.clear();
}

size_t TweenService::runningCount() const {
    size_t n = 0;
    for (uint32_t index : active_)
        if (slots_[index].alive && !ownerGone(slots_[index])) ++n;
    return n;
}

bool TweenHandle::running() const {
    TweenService* service = TweenService::find();
    if (!service) return false;
    auto* s = service->slot(*this);
    return s && !TweenService::ownerGone(*s);
}

void TweenHandle::cancel() {
    if (TweenService* service = TweenService::find())
        if (auto* s = service->slot(*this)) s->alive = false;
}

TweenBuilder& TweenBuilder::ease(Ease curve) {
    if (TweenService* service = TweenService::find())
        if (auto* s = service->slot(handle_)) s->curve = curve;
    return *this;
}

TweenBuilder& TweenBuilder::delay(float seconds) {
    if (TweenService* service = TweenService::find())
        if (auto* s = service->slot(handle_)) {
            s->elapsed = seconds > 0 ? -static_cast<double>(seconds) : 0;
            s->delaying = seconds > 0;
        }
    return *this;
}

TweenBuilder& TweenBuilder::onUpdate(std::function<void(float)> action) {
    if (TweenService* service = TweenService::find())
        if (auto* s = service->slot(handle_)) s->update = std::move(action);
    return *this;
}

TweenBuilder& TweenBuilder::onComplete(std::function<void()> action) {
    if (TweenService* service = TweenService::find())
        if (auto* s = service->slot(handle_)) s->complete = std::move(action);
    return *this;
}

TweenBuilder tween(Object* owner, float from, float to, float seconds) {
    if (!World::exists() || !owner || owner->isDestroying()) return TweenBuilder({});
    World& world = World::current();
    // Both script services come into being together, so neither adds its phase hook while the
    // world is running the other's.
    world.service<RoutineService>();
    return TweenBuilder(world.service<TweenService>().start(owner, from, to, seconds));
}

void cancelTweens(Object* owner) {
    TweenService* service = TweenService::find();
    if (!service || !owner) return;
    for (uint32_t index : service->active_) {
        auto& s = service->slots_[index];
        if (s.alive && s.owner.id() == owner->id()) s.alive = false;
    }
}

}  // namespace engine
