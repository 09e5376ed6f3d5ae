/*
 * Stages chapter two page by page from onLastItem, with three kinds of change. Some pages swap
 * scenery at once, page 3 changes it inside a plain FadeIn, and three pages go through
 * FadeInScene, which runs the flare first and the dip after it. Work that must not be seen
 * happening is passed down as a callback and runs at the bottom of the dip. Those callbacks run
 * later than the handler that made them, so they test again what they use. checkScene verifies the
 * starting states that the handlers turn around.
 */
#include "game/stages/chapter2.hpp"

#include "engine/render/image.hpp"
#include "engine/script/tween.hpp"
#include "engine/ui/free_scroll_view.hpp"
#include "game/panels/baseball.hpp"
#include "game/panels/interactive_stars.hpp"

namespace story {

using engine::Ease;
using engine::Image;
using engine::Node;

namespace {

/// The pages this stage stages.
constexpr int kDarkLibrary = 3;
// Page numbers count from 0 and are fixed, so adding or removing a page before one of them means
// changing the number here.
constexpr int kWhiteStreet = 5;
constexpr int kFair = 6;
constexpr int kBallpark = 10;
constexpr int kNightSky = 13;
constexpr int kStarsLayer = 15;
constexpr int kConstellations = 16;

}  // namespace

// Acts on the stage node's first child, so the order of the children matters; without an image
// there nothing changes.
void chapter2::setBackdrop(const engine::Ref<engine::Texture>& sprite) {
    Node* backdrop = node()->childCount() > 0 ? node()->child(0) : nullptr;
    if (auto* image = backdrop ? backdrop->getComponent<Image>() : nullptr) image->sprite = sprite;
}

// Keeps the blur and the glow in step; either may be unset, and the other still switches.
void chapter2::switchFlare(bool on) {
    if (movie) movie->setEnabled(on);
    if (bloomFx) bloomFx->setEnabled(on);
}

void chapter2::bloomandMovie(std::function<void()> cb) {
    // The glow starts at threshold 1: written before it is switched on.
    if (bloomFx) bloomFx->Threshold = 1;
    // Cleared before the switch-on as well, so a radius left from an earlier flare does not show
    // in the first frame.
    if (movie) movie->setRadius(0);
    switchFlare(true);
    // A single falling value, from 1 to 0.1, drives both effects.
    engine::tween(this, 1, kFlareThresholdEnd, kFlareSeconds)
        .ease(Ease::Linear)
        .onUpdate([this](float v) {
            // Turns the falling value into a rising radius: 0 at v = 1, 175 at v = 0.5 and 315 at
            // v = 0.1.
            if (movie) movie->setRadius(kFlareBlur - kFlareBlur * v);
            // The glow's own Amount is passed back in, so only the threshold moves.
            if (bloomFx) bloomFx->setAmountThres(bloomFx->Amount, v);
        })
        .onComplete([cb = std::move(cb)] {
            if (cb) cb();
        });
}

// Touches are blocked here and not left to FadeIn, because FadeIn starts only after the flare's
// second has passed. The lambda is mutable so that cb can be moved on into the inner one; a const
// capture would be copied instead.
void chapter2::FadeInScene(std::function<void()> cb) {
    pagesTakeTouches(false);
    bloomandMovie([this, cb = std::move(cb)]() mutable {
        FadeIn([this, cb = std::move(cb)] {
            // The scenery changes before the flare goes off, so both fall at the bottom of the
            // dip.
            if (cb) cb();
            switchFlare(false);
        });
    });
}

engine::Routine chapter2::activateEx() {
    co_await engine::wait(kExclamationAfter);
    if (exclamation) exclamation->setActive(true);
}

void chapter2::onLastItem(int select) {
    Chapter::onLastItem(select);
    if (!scrollSnap) return;
    Node* p = page(select);
    // Looks the image up when it is called, so for a scene change that is at the bottom of the dip
    // and not when the page is reached.
    auto pageImage = [p] { return p ? p->getComponent<Image>() : nullptr; };
    switch (select) {
        case kDarkLibrary:
            // A dip without the flare. The backdrop and the people change together in the
            // callback, and the exclamation's half second counts from there.
            FadeIn([this, p] {
                setBackdrop(darkLibrary);
                Node* people = p && p->childCount() > 0 ? p->child(0) : nullptr;
                if (auto* image = people ? people->getComponent<Image>() : nullptr)
                    image->sprite = darkLibPpl;
                engine::startRoutine(this, activateEx());
            });
            // Outside the callback, so it does not wait for the dip.
            if (zz) zz->setActive(true);
            break;
        case kWhiteStreet:
            FadeInScene([pageImage] {
                if (Image* image = pageImage()) image->color = engine::Color::white();
            });
            break;
        case kFair:
            setBackdrop(stuffedBg);
            break;
        case kBallpark:
            // The page starts at alpha 0, so showing it, letting it take input, starting the game
            // and stopping the scroller are all held back until the flare has run.
            FadeInScene([this, p] {
                if (auto* group = p ? p->getComponent<engine::FadeGroup>() : nullptr) {
                    group->alpha = 1;
                    group->interactable = true;
                }
                if (auto* baseball = p ? p->getComponent<Baseball>() : nullptr) baseball->setEnabled(true);
                if (scrollSnap) scrollSnap->active = false;
            });
            break;
        case kNightSky:
            if (auto* view = p ? p->getComponentInChildren<engine::FreeScrollView>() : nullptr)
                view->setEnabled(true);
            setBackdrop(stars);
            break;
        case kStarsLayer:
            // The layers swap at once, ahead of the flare; only the page's own image waits for the
            // dip.
            if (Node* layer = node()->find("p1")) layer->setActive(false);
            if (Node* layer = node()->find("stars")) layer->setActive(true);
            FadeInScene([pageImage] {
                if (Image* image = pageImage()) image->color = engine::Color::white();
            });
            break;
        case kConstellations:
            if (auto* panel = p ? p->getComponent<InteractiveStars>() : nullptr) panel->init();
            scrollSnap->active = false;
            break;
        default:
            // Reached only by pages without a case of their own. With 19 pages this is page 17;
            // with 18 it would be page 16, which is the constellations' case, and the layer at
            // child 1 would stay as it is.
            if (select == scrollSnap->pageCount() - 2) {
                if (Image* image = pageImage()) image->color = {0, 0, 0, 0};
                if (Node* layer = node()->childCount() > 1 ? node()->child(1) : nullptr)
                    layer->setActive(true);
            }
    }
}

// Covers the stage node's children first, then the effects and signs that must start off, and last
// the pages.
void chapter2::checkScene(const chapter2& stage, engine::ContractReport& report) {
    Node* node = stage.node();
    if (node->childCount() < 1 || !node->child(0)->getComponent<Image>())
        report.fail("the stage node's child 0 must carry the backdrop image the stage swaps");
    Node* layer = node->childCount() > 1 ? node->child(1) : nullptr;
    if (!layer)
        report.fail("the stage node needs a layer at child 1, which page n - 2 shows");
    else if (layer->activeSelf())
        report.fail("the layer at child 1 of the stage node (\"" + layer->name + "\") must start inactive");
    Node* p1 = node->find("p1");
    Node* starsLayer = node->find("stars");
    if (!p1 || !starsLayer)
        report.fail(
            "the stage node needs children \"p1\" and \"stars\": page 15 swaps the one for the other");
    else if (!p1->activeSelf() || starsLayer->activeSelf())
        report.fail("\"p1\" must start shown and \"stars\" hidden: page 15 swaps them");
    // The four pictures are only looked up, not loaded, in a check: the loader reports a missing one.
    report.requireOff("exclamation", stage.exclamation.get(), "the \"!\" over Sporty", "page 3 shows it");
    report.requireOff("zz", stage.zz.get(), "the \"zz\" over Sleepy", "page 3 shows it");
    report.requireOff("movie", stage.movie.get(), "the flare's movie blur on the camera",
                      "only a flare switches it on");
    report.requireOff("bloomFx", stage.bloomFx.get(), "the flare's colour glow on the camera",
                      "only a flare switches it on");

    PageScroller* scroller = stage.pageScroller();
    // The remaining checks all look at pages, so without a scroller there is nothing left to test.
    if (!scroller) return;
    const auto pages = scroller->pages();
    const int n = static_cast<int>(pages.size());
    // Gives null past the last page, so a chapter that is too short shows up as failed needs
    // instead of a read out of range.
    auto pageAt = [&pages, n](int i) { return i < n ? pages[static_cast<size_t>(i)] : nullptr; };
    auto need = [&report, n](bool ok, int index, const std::string& what) {
        if (!ok)
            report.fail("scrollSnap",
                        "page " + std::to_string(index) + " (of " + std::to_string(n) + ") " + what);
    };
    Node* dark = pageAt(kDarkLibrary);
    need(dark && dark->childCount() > 0 && dark->child(0)->getComponent<Image>(), kDarkLibrary,
         "must have a picture at child 0: the dark library's picture replaces it");
    for (int i : {kWhiteStreet, kStarsLayer}) {
        Node* p = pageAt(i);
        need(p && p->getComponent<Image>(), i, "must carry an image: the scene change shows it");
    }
    Node* ball = pageAt(kBallpark);
    auto* baseball = ball ? ball->getComponent<Baseball>() : nullptr;
    auto* ballGroup = ball ? ball->getComponent<engine::FadeGroup>() : nullptr;
    // A game that is already running would make the stage's switch-on at page 10 meaningless, so
    // being enabled counts as a failure too.
    need(baseball && !baseball->enabled(), kBallpark,
         "must carry a Baseball, switched off until the stage starts it");
    need(ballGroup && ballGroup->alpha == 0, kBallpark, "must start hidden in a fade group at alpha 0");
    Node* sky = pageAt(kNightSky);
    auto* view = sky ? sky->getComponentInChildren<engine::FreeScrollView>() : nullptr;
    need(view && !view->enabled(), kNightSky, "must carry a scroll view, switched off until it is reached");
    Node* constellations = pageAt(kConstellations);
    need(constellations && constellations->getComponent<InteractiveStars>(), kConstellations,
         "must carry InteractiveStars: the stage starts the constellations there");
}

}  // namespace story
