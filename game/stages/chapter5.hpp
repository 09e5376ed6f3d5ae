// Chapter five's stage, "imagine": the base opening, the memories panel started on page 1, and an
// ending of its own. On the last page the camera's glow swells while the page's closing layer (the
// fade group on its child 1) fades in; only then does the shared ending run (a pause, the fade-out,
// home). It replaces the shared page handler, so the last chapter saves no progress: reaching it
// already opened everything. Put it on the stage node of scene "5".
#pragma once

#include "engine/data/contract.hpp"
#include "game/chapter/chapter.hpp"
#include "game/effects/lumora_glow_glow_color.hpp"

namespace story {

class chapter5 : public Chapter {
public:
    /// The camera's glow of the ending.
    engine::Ref<Lumora_Glow_Glow_Color> glow_Color;
    /// Set when the ending starts; it runs once.
    bool fading = false;

    /// Page 1 starts the memories; the last page starts the ending. Not the shared handler.
    void onLastItem(int select) override;
    /// The ending: the glow on, 1.5 s, the closing layer and the glow over 4 s, then the shared
    /// ending.
    engine::Routine fade();

    /// What the stage needs of its scene, for `story --check`.
    static void checkScene(const chapter5& stage, engine::ContractReport& report);

    static constexpr float kGlowFirst = 1.5f;
    static constexpr float kClosingSeconds = 4;
};

}  // namespace story
