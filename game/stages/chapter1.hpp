// Chapter one's stage, "begin": the base chapter with a second layer that fades in with the
// pages, a photo that bounces into its frame under clearing steam on page 2, the constellation
// page third from the end, and on the page second from the end that page's picture giving way
// to the stage node's layer 1. Put it on the stage node of scene "1" instead of a Chapter.
#pragma once

#include "engine/data/contract.hpp"
#include "engine/render/image.hpp"
#include "game/chapter/chapter.hpp"

namespace story {

class chapter1 : public Chapter {
public:
    /// The second layer of the chapter's screen (a frame over the pages); it fades in with them.
    engine::Ref<engine::FadeGroup> canvasGroup;
    /// The photo that shakes into place on page 2; its parent's image frames it.
    engine::Ref<engine::Image> shake;

    /// The base page handler first, then this chapter's pages (n - 2, n - 3, page 2).
    void onLastItem(int select) override;

    /// What the stage needs of its scene, for `story --check`: a layer at child 1 of the stage
    /// node, inactive until page n - 2 shows it; InteractiveStars on page n - 3; the photo that
    /// shakes on page 2, inside a framing image.
    static void checkScene(const chapter1& stage, engine::ContractReport& report);

    /// Where the shake starts: this far right and up, this many degrees turned.
    static constexpr float kShakeX = 150;
    static constexpr float kShakeY = 20;
    static constexpr float kShakeTurn = 10;
    static constexpr float kShakeSeconds = 4;
    /// The steam's radius when the shake begins; it clears to 0.
    static constexpr float kSteam = 0.2f;

protected:
    engine::Routine fadeIn(engine::Ref<engine::AudioSource> AS, int time, bool sameSong,
                           engine::Ref<Quote> Q) override;

private:
    void shakeIntoPlace();
};

}  // namespace story
