// The chapter-five rush of remembered pictures: a translucent image shows one picture after
// another, each for 0.87 of the time of the one before, while a full-screen dithered blur swells;
// then the image and the blur fade away. Put it on the page node; the stage runs init() as its own
// routine when the page is reached (startRoutine(stage, memories->init())). It takes no input:
// while it plays, the page's own image catches no touches. It never switches the blur off.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"
#include "engine/render/texture.hpp"
#include "engine/script/routine.hpp"
#include "engine/script/tween.hpp"
#include "game/effects/lumora_blur_dither_offset.hpp"

namespace story {

class Memories : public engine::Component {
public:
    static constexpr float kFirstInterval = 1.5f;
    static constexpr float kIntervalPace = 0.87f;
    static constexpr float kFirstPause = 0.5f;
    static constexpr float kOpeningTime = 5;
    static constexpr float kClosingTime = 4;
    /// The opening tween fades the image in over its first ninth of progress.
    static constexpr float kFadeInShare = 9;
    static constexpr engine::Color clear{1, 1, 1, 0};
    static constexpr engine::Color aim{1, 1, 1, 0.7f};
    static constexpr engine::Vec2 dest{8, 2};

    /// The pictures, in the order shown; at least one.
    std::vector<engine::Ref<engine::Texture>> memories;
    /// The image that shows them; its colour carries the fade.
    engine::Ref<engine::Image> memory;
    /// The full-screen blur whose offset distance swells and falls with the sequence.
    engine::Ref<Lumora_Blur_DitherOffset> blur;

    /// The routine that plays the sequence once, from the first picture; the caller runs it. A
    /// new start takes over from one still playing.
    engine::Routine init();

    /// The picture shown (an index into `memories`) and the seconds it stays, while it plays.
    int currIndex = 0;
    float s = kFirstInterval;
    /// The blur distance last written.
    engine::Vec2 distance{};

    /// Seconds from the start to the closing tween for `pictures` pictures.
    static float closingStart(int pictures);

private:
    void show(int index);
    void setDistance(engine::Vec2 d);

    engine::TweenHandle opening_;
    engine::TweenHandle closing_;
    int run_ = 0;
};

}  // namespace story
