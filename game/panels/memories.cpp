#include "game/panels/memories.hpp"

#include <cmath>

namespace story {

using engine::Ease;

float Memories::closingStart(int pictures) {
    return kFirstPause +
           kFirstInterval * (1 - std::pow(kIntervalPace, static_cast<float>(pictures))) / (1 - kIntervalPace);
}

void Memories::show(int index) {
    if (memory && index >= 0 && index < static_cast<int>(memories.size()))
        memory->sprite = memories[static_cast<size_t>(index)];
}

void Memories::setDistance(engine::Vec2 d) {
    distance = d;
    if (blur) blur->setDistance(d);
}

engine::Routine Memories::init() {
    // The routine may belong to the stage, so the panel can be gone at any wait.
    engine::Ref<Memories> self(this);
    const int run = ++run_;
    opening_.cancel();
    closing_.cancel();
    currIndex = 0;
    s = kFirstInterval;

    engine::Ref<engine::Image> thisImg(getComponent<engine::Image>());
    if (thisImg) thisImg->touchTarget = false;
    setDistance({0, 0});
    if (blur) blur->setEnabled(true);

    opening_ = engine::tween(node(), 0, 1, kOpeningTime)
                   .ease(Ease::InQuint)
                   .onUpdate([self](float v) {
                       if (!self) return;
                       if (kFadeInShare * v <= 1 && self->memory)
                           self->memory->color = engine::Color::lerp(clear, aim, kFadeInShare * v);
                       self->setDistance(engine::Vec2::lerp({0, 0}, dest, v));
                   })
                   .onComplete([self] {
                       if (self && self->memory) self->memory->color = aim;
                   });

    show(0);
    co_await engine::wait(kFirstPause);
    while (true) {
        if (!self || self->run_ != run) co_return;  // gone, or a newer start took over
        if (currIndex >= static_cast<int>(memories.size())) break;
        show(currIndex);
        co_await engine::wait(s);
        if (!self || self->run_ != run) co_return;
        ++currIndex;
        s *= kIntervalPace;
    }

    // With few pictures the opening is still under way; the closing takes the image and the blur
    // over alone rather than both writing them every frame.
    opening_.cancel();
    closing_ = engine::tween(node(), 0, 1, kClosingTime)
                   .ease(Ease::OutQuint)
                   .onUpdate([self](float v) {
                       if (!self) return;
                       if (self->memory) self->memory->color = engine::Color::lerp(aim, clear, v);
                       self->setDistance(engine::Vec2::lerp(dest, {0, 0}, v));
                   })
                   .onComplete([self, thisImg] {
                       if (self && self->memory) self->memory->color = clear;
                       if (thisImg) thisImg->touchTarget = true;
                   });
}

}  // namespace story
