/*
 * Stages chapter three through handlers that each take an index and act on a few fixed values,
 * ignoring the rest. Sudden changes are made directly; gradual ones are tweens that drive a camera
 * effect or a colour. The camera effects start switched off, are enabled just before their tween
 * and, for the rain and the vignette, disabled once faded out. The handlers share those effects,
 * so order counts: lastRain brings the rain that FX(1) clears, and vignetteFX(1) comes before
 * vignetteFX(2).
 */
#include "game/stages/chapter3.hpp"

#include <algorithm>

#include "engine/script/tween.hpp"
#include "game/panels/drift_apart.hpp"

namespace story {

using engine::Ease;
using engine::Image;
using engine::Node;

void chapter3::onLastItem(int select) {
    Chapter::onLastItem(select);
    if (select != 1) return;
    if (Node* beg = node()->find("beg")) beg->setActive(false);
    if (Node* angry = node()->find("angry")) angry->setActive(true);
}

void chapter3::setExActive(int i) {
    if (i == 2 && exclamation) exclamation->setActive(true);
}

// Hides the canvas, swaps the library to its dark version and shows the canvas again after kBlink
// seconds, so the change reads as a blink. The canvas is tested again after the wait, since it may
// have gone in the meantime.
engine::Routine chapter3::switchSprite() {
    if (canvas) canvas->alpha = 0;
    if (libraryBg) libraryBg->sprite = darkLibrary;
    if (darkLibrarySprites) darkLibrarySprites->alpha = 1;
    co_await engine::wait(kBlink);
    if (canvas) canvas->alpha = 1;
}

// Index 5 darkens the library and index 8 removes it.
void chapter3::targetItemHorz(int i) {
    if (i == 5) {
        engine::startRoutine(this, switchSprite());
    } else if (i == 8) {
        engine::tween(this, 1, 0, kLibraryFade)
            .ease(Ease::InOutQuad)
            .onUpdate([this](float v) {
                // Colour and alpha fall together, so the picture darkens while it turns
                // transparent: at v = 0.5 all four channels are 0.5.
                if (libraryBg) libraryBg->color = {v, v, v, v};
            })
            .onComplete([this] {
                // Once invisible the whole node goes off, and its children with it.
                if (libraryBg) libraryBg->node()->setActive(false);
            });
    }
}

// Raises the rain and brightens page 0's picture from black with one tween, blocking touches on
// the pages until it ends.
void chapter3::lastRain(int i) {
    if (i != 8) return;
    pagesTakeTouches(false);
    Node* first = page(0);
    engine::Ref<Image> picture = first ? first->getComponent<Image>() : nullptr;
    if (rain) rain->setEnabled(true);
    engine::tween(this, 0, kRainTop, kRainSeconds)
        .ease(Ease::InQuad)
        .onUpdate([this, picture](float v) {
            // The tween runs in the rain's units, up to kRainTop; dividing brings it to 0 to 1 for
            // the picture's colour.
            const float t = std::clamp(v / kRainTop, 0.0f, 1.0f);
            if (picture) picture->color = {t, t, t, 1};
            // The rain follows the raw value only below kRainBound and then holds its last fade,
            // while the picture goes on brightening.
            if (rain && v < kRainBound) rain->setFade(v);
        })
        .onComplete([this] { pagesTakeTouches(true); });
}

// Index 1 clears the rain, index 2 relaxes the drift on page 1 and index 3 cracks the glass. The
// two tweened ones block touches while they run.
void chapter3::FX(int i) {
    if (i == 1) {
        pagesTakeTouches(false);
        // Starts from the fixed kRainOutFrom and not from the rain's present fade, so a change to
        // where lastRain leaves the rain has to be matched here.
        engine::tween(this, kRainOutFrom, 0, kRainOutSeconds)
            .ease(Ease::OutQuad)
            .onUpdate([this](float v) {
                if (rain) rain->setFade(v);
            })
            .onComplete([this] {
                // Switched off only at the end, so the fade can be seen down to 0.
                if (rain) rain->setEnabled(false);
                pagesTakeTouches(true);
            });
    } else if (i == 2) {
        Node* p = page(1);
        if (auto* drift = p ? p->getComponent<DriftApart>() : nullptr) drift->OnDone();
    } else if (i == 3) {
        pagesTakeTouches(false);
        if (broken) broken->setEnabled(true);
        engine::tween(this, 0, 1, kCrackSeconds)
            .ease(Ease::InOutQuad)
            .onUpdate([this](float v) {
                if (!broken) return;
                broken->setSmall(kCrackSmall * v);
                broken->setMed(kCrackMed * v);
                // The crack comes in two stages: small and medium grow from the start, high and
                // big only once v passes kCrackLate.
                if (v > kCrackLate) {
                    // Measured from the threshold, so the late parts grow from 0 without a jump.
                    // They end at 1 - kCrackLate of their constants, not at the full values.
                    const float w = v - kCrackLate;
                    broken->setHigh(kCrackHigh * w);
                    broken->setBig(kCrackBig * w);
                }
            })
            .onComplete([this] { pagesTakeTouches(true); });
    }
}

void chapter3::vignetteFX(int i) {
    if (i == 1) {
        if (vignetting) vignetting->setEnabled(true);
        // Has no completion step: the vignette stays on at kVignette until index 2 fades it out.
        engine::tween(this, 0, kVignette, kVignetteIn).ease(Ease::InQuad).onUpdate([this](float v) {
            if (vignetting) vignetting->setVignetting(v);
        });
    } else if (i == 2) {
        // Begins at kVignette, the level index 1 ends on, so running it before that fade is over
        // makes the vignette jump.
        engine::tween(this, kVignette, 0, kVignetteOut)
            .ease(Ease::OutQuad)
            .onUpdate([this](float v) {
                if (vignetting) vignetting->setVignetting(v);
            })
            .onComplete([this] {
                if (vignetting) vignetting->setEnabled(false);
            });
    } else if (i == 3) {
        if (firstSnap) firstSnap->setEnabled(false);
    }
}

// Tests the starting states the handlers turn around, then the two pages they reach into.
void chapter3::checkScene(const chapter3& stage, engine::ContractReport& report) {
    Node* node = stage.node();
    Node* beg = node->find("beg");
    Node* angry = node->find("angry");
    if (!beg || !angry)
        report.fail(
            "the stage node needs children \"beg\" and \"angry\": page 1 swaps the one for the other");
    else if (!beg->activeSelf() || angry->activeSelf())
        report.fail("\"beg\" must start shown and \"angry\" hidden: page 1 swaps them");
    if (!stage.firstSnap)
        report.fail("firstSnap", "the first page scroller, switched off at index 3, is missing");
    report.requireOff("exclamation", stage.exclamation.get(), "the \"!\"", "index 2 shows it");
    if (!stage.libraryBg) report.fail("libraryBg", "the library behind the first scroller is missing");
    if (!stage.darkLibrarySprites)
        report.fail("darkLibrarySprites", "the layer shown with the dark library is missing");
    const std::string later = "the stage switches it on";
    report.requireOff("vignetting", stage.vignetting.get(), "the vignette on the camera", later);
    report.requireOff("rain", stage.rain.get(), "the rain on the camera", later);
    report.requireOff("broken", stage.broken.get(), "the cracked glass on the camera", later);
    PageScroller* scroller = stage.pageScroller();
    if (!scroller) return;
    const auto pages = scroller->pages();
    // The pages are tested for emptiness before being indexed, so a missing page is reported like
    // a missing component.
    if (pages.empty() || !pages[0]->getComponent<Image>())
        report.fail("scrollSnap", "page 0 must carry an image: the rain brightens it from black");
    if (pages.size() < 2 || !pages[1]->getComponent<DriftApart>())
        report.fail("scrollSnap", "page 1 must carry the DriftApart that index 2 relaxes");
}

}  // namespace story
