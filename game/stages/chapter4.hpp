// Chapter four's stage, "heal": time passing on the calendar panel, and between its episodes the
// pictures of pages 1, 2, 4, 5, 7 and 8 lifted off their pages onto two screen images, `left` and
// `right`, where image effects take over one after another: a worn tape, rain, a broken screen,
// melting away; over the last picture the camera's glow rises. The opening hands over to the
// calendar's first episode instead of giving the pages their touches. Put it on the stage node of
// scene "4". The picture of page k is the image on child 0 of child k of the scroller's content.
#pragma once

#include "engine/data/contract.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/vertical_layout_group.hpp"
#include "game/chapter/chapter.hpp"
#include "game/effects/lumora_glow_glow_color.hpp"
#include "game/panels/calendar.hpp"

namespace story {

class chapter4 : public Chapter {
public:
    /// The two screen images; `left` carries the tape and broken-screen effects, `right` the
    /// rain and liquify effects, all off until their page.
    engine::Ref<engine::Image> left;
    engine::Ref<engine::Image> right;
    /// The camera's glow, risen over page 8 and left on.
    engine::Ref<Lumora_Glow_Glow_Color> glow_Color;
    /// The calendar panel: episodes at the opening and on pages 3 and 6.
    engine::Ref<Calendar> c;
    /// A layout container given one layout pass at the start.
    engine::Ref<engine::VerticalLayoutGroup> group;

    /// The base page handler first, then pages 1 to 8.
    void onLastItem(int select) override;
    /// Two frames, the group on for one frame, then off.
    engine::Routine groupp();

    /// What the stage needs of its scene, for `story --check`.
    static void checkScene(const chapter4& stage, engine::ContractReport& report);

    /// The last page this stage stages.
    static constexpr int kLastStaged = 8;

protected:
    void start() override;
    engine::Routine fadeIn(engine::Ref<engine::AudioSource> AS, int time, bool sameSong,
                           engine::Ref<Quote> Q) override;

private:
    /// The picture of page `index` through the node tree, or null.
    engine::Image* picture(int index) const;
    /// A 0 -> 1 tween, ease-in-out quad, over `seconds`, the pages deaf until it ends.
    void stagedTween(float seconds, std::function<void(float)> each, std::function<void()> done = {});
};

}  // namespace story
