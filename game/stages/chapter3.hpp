// Chapter three's stage, "forget": the base chapter with its mood carried by the camera. A library
// behind the pages goes dark and fades away, rain sets in while the first page brightens from
// black, a vignette closes in and opens again, and glass cracks over ten seconds. Besides the page
// handler it has five handlers that take a page index, bound in the scene to the page-settled
// events of the chapter's page scroller or of the scene's first scroller (`firstSnap`); each acts
// on a few indices and ignores the rest. Put it on the stage node of scene "3"; the stage node's
// children "beg" and "angry" are swapped on page 1.
#pragma once

#include "engine/core/node.hpp"
#include "engine/data/contract.hpp"
#include "engine/render/image.hpp"
#include "engine/render/texture.hpp"
#include "game/chapter/chapter.hpp"
#include "game/effects/lumora_atmosphere_rain.hpp"
#include "game/effects/lumora_tv_brokenglass.hpp"
#include "game/effects/lumora_tv_vignetting.hpp"

namespace story {

class chapter3 : public Chapter {
public:
    /// The scene's first page scroller; switched off by vignetteFX at index 3.
    engine::Ref<PageScroller> firstSnap;
    /// Shown by setExActive at index 2.
    engine::Ref<engine::Node> exclamation;
    /// The library behind the first scroller: dark at targetItemHorz 5, gone at 8.
    engine::Ref<engine::Image> libraryBg;
    engine::Ref<engine::Texture> darkLibrary;
    /// A layer shown together with the dark library.
    engine::Ref<engine::FadeGroup> darkLibrarySprites;
    /// The camera's mood effects.
    engine::Ref<Lumora_TV_Vignetting> vignetting;
    engine::Ref<Lumora_Atmosphere_Rain> rain;
    engine::Ref<Lumora_TV_BrokenGlass> broken;

    /// The base page handler first; on page 1 "beg" gives way to "angry".
    void onLastItem(int select) override;
    /// Index 2: shows `exclamation`.
    void setExActive(int i);
    /// Index 5: the library turns dark behind a blink of the pages; 8: it darkens away.
    void targetItemHorz(int i);
    /// Index 8: the rain sets in while page 0 brightens from black; the pages take no touches meanwhile.
    void lastRain(int i);
    /// Index 1: the rain fades out; 2: the drift-apart on page 1 relaxes; 3: the glass cracks.
    void FX(int i);
    /// Index 1: the vignette closes in; 2: it opens and goes; 3: `firstSnap` is switched off.
    void vignetteFX(int i);
    /// The blink of targetItemHorz 5.
    engine::Routine switchSprite();

    /// What the stage needs of its scene, for `story --check`.
    static void checkScene(const chapter3& stage, engine::ContractReport& report);

    static constexpr float kBlink = 0.4f;
    static constexpr float kLibraryFade = 1.5f;
    static constexpr float kRainSeconds = 6;
    static constexpr float kRainTop = 0.6f;
    /// The rain's level is set only below this.
    static constexpr float kRainBound = 0.56f;
    static constexpr float kRainOutFrom = 0.548f;
    static constexpr float kRainOutSeconds = 1.5f;
    static constexpr float kCrackSeconds = 10;
    static constexpr float kCrackSmall = 28.2f;
    static constexpr float kCrackMed = 35.3f;
    static constexpr float kCrackHigh = 5.1f;
    static constexpr float kCrackBig = 51;
    /// The high and big cracks start growing once the eased value passes this.
    static constexpr float kCrackLate = 0.1f;
    static constexpr float kVignette = 0.4f;
    static constexpr float kVignetteIn = 1.5f;
    static constexpr float kVignetteOut = 1;
};

}  // namespace story
