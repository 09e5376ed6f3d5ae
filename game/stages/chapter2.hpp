// Chapter two's stage, "fall": the base chapter with scene changes. A scene change flares the
// picture into a blurred glow (the camera's movie blur and colour glow), dips the page area to
// transparent, changes the scenery while nothing shows and brings the page back; other pages swap
// the backdrop at once, or wake the baseball, the tall night sky or the constellations. Put it on
// the stage node of scene "2" instead of a Chapter. The stage node's child 0 carries the backdrop
// image, child 1 the layer shown on page n - 2 (unless that page has a scene change of its own),
// and children "p1" and "stars" are the layers swapped on page 15.
#pragma once

#include <functional>

#include "engine/core/node.hpp"
#include "engine/data/contract.hpp"
#include "engine/render/texture.hpp"
#include "game/chapter/chapter.hpp"
#include "game/effects/lumora_blur_movie.hpp"
#include "game/effects/lumora_glow_glow_color.hpp"

namespace story {

class chapter2 : public Chapter {
public:
    /// Backdrops set at pages 3, 6 and 13.
    engine::Ref<engine::Texture> darkLibrary;
    engine::Ref<engine::Texture> stuffedBg;
    engine::Ref<engine::Texture> stars;
    /// The picture of page 3's first child once the library is dark.
    engine::Ref<engine::Texture> darkLibPpl;
    /// Shown 0.5 s after the page-3 change, and at it.
    engine::Ref<engine::Node> exclamation;
    engine::Ref<engine::Node> zz;
    /// The flare's blur and glow on the camera: switched on only while a flare and its dip run.
    engine::Ref<Lumora_Blur_Movie> movie;
    engine::Ref<Lumora_Glow_Glow_Color> bloomFx;

    /// The base page handler first, then this chapter's pages; the listed pages come before the
    /// n - 2 rule.
    void onLastItem(int select) override;
    /// The scene change: the page area stops taking touches, the flare runs, then FadeIn dips the
    /// page area with `cb` (may be empty) at the bottom, where the flare's effects go off.
    void FadeInScene(std::function<void()> cb);
    /// The flare alone: the blur rises from 0 to 315 while the glow's threshold falls from 1 to
    /// 0.1, over a second; then `cb` (may be empty).
    void bloomandMovie(std::function<void()> cb);
    /// Shows `exclamation` half a second from now.
    engine::Routine activateEx();

    /// What the stage needs of its scene, for `story --check`.
    static void checkScene(const chapter2& stage, engine::ContractReport& report);

    static constexpr float kFlareSeconds = 1;
    static constexpr float kFlareBlur = 350;
    static constexpr float kFlareThresholdEnd = 0.1f;
    static constexpr float kExclamationAfter = 0.5f;

private:
    void setBackdrop(const engine::Ref<engine::Texture>& sprite);
    void switchFlare(bool on);
};

}  // namespace story
