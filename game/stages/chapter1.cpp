/*
 * Adds chapter one's own staging to the base chapter through two overrides. fadeIn runs once the
 * quote is over: it restarts the music source and fades the second layer in beside the pages.
 * onLastItem reacts to the page reached, counting two of its pages from the end and one from the
 * start. checkScene tests beforehand what those handlers rely on, since at run time they mostly
 * skip a missing piece without a word.
 */
#include "game/stages/chapter1.hpp"

#include "engine/core/node.hpp"
#include "engine/render/camera.hpp"
#include "engine/script/tween.hpp"
#include "game/effects/lumora_blur_steam.hpp"
#include "game/panels/interactive_stars.hpp"

namespace story {

using engine::Ease;

namespace {
constexpr float kLayerIn = 0.5f;
}  // namespace

engine::Routine chapter1::fadeIn(engine::Ref<engine::AudioSource> AS, int time, bool sameSong,
                                 engine::Ref<Quote> Q) {
    co_await quoteEnds(Q);
    if (AS) {
        // The music source plays its clip when it is switched on: a new clip starts from its
        // beginning, the same song carries on where it was.
        AS->setVolume(0);
        // Switched off before the clip and the position are set, so that switching it on below is
        // what starts playback, at volume 0.
        AS->setEnabled(false);
        AS->loop = true;
        AS->setClip(song);
        // The position is in samples and belongs to the clip just set, so it has to come after
        // setClip.
        if (sameSong) AS->setTimeSamples(time);
        AS->setEnabled(true);
    }
    fadePagesIn(AS);
    // The pages' fade is not awaited, so this layer fades over the same stretch instead of after
    // them.
    engine::tween(this, 0, 1, kLayerIn)
        .ease(Ease::InOutQuad)
        .onUpdate([this](float v) {
            if (canvasGroup) canvasGroup->alpha = v;
        })
        .onComplete([this] {
            if (canvasGroup) canvasGroup->alpha = 1;
        });
}

void chapter1::onLastItem(int select) {
    Chapter::onLastItem(select);
    if (!scrollSnap) return;
    const int n = scrollSnap->pageCount();
    // With 12 pages this is page 10, and the constellations are page 9. The order of the tests
    // matters in a short chapter: with 5 pages, page 2 is also n - 3, so the constellations win
    // and the photo does not shake.
    if (select == n - 2) {
        engine::Node* p = page(select);
        if (auto* image = p ? p->getComponent<engine::Image>() : nullptr) image->color = {0, 0, 0, 0};
        if (engine::Node* layer = node()->child(1)) layer->setActive(true);
    } else if (select == n - 3) {
        engine::Node* p = page(select);
        if (auto* stars = p ? p->getComponent<InteractiveStars>() : nullptr) stars->init();
        // The scroller goes off together with the start of the constellations; this stage does not
        // switch it on again.
        scrollSnap->active = false;
    } else if (select == 2) {
        shakeIntoPlace();
    }
}

// Reports the problems it finds one by one and carries on, so a single check can list several.
void chapter1::checkScene(const chapter1& stage, engine::ContractReport& report) {
    engine::Node* node = stage.node();
    engine::Node* layer = node->childCount() > 1 ? node->child(1) : nullptr;
    if (!layer)
        report.fail("the stage node needs a layer at child 1, which page n - 2 shows");
    else if (layer->activeSelf())
        report.fail("the layer at child 1 of the stage node (\"" + layer->name +
                    "\") must start inactive: page n - 2 shows it");
    if (PageScroller* scroller = stage.pageScroller()) {
        auto pages = scroller->pages();
        const int n = static_cast<int>(pages.size());
        // The guard keeps the index from going negative in a chapter of fewer than three pages,
        // which then fails the check below.
        engine::Node* stars = n >= 3 ? pages[static_cast<size_t>(n - 3)] : nullptr;
        if (!stars || !stars->getComponent<InteractiveStars>())
            report.fail("scrollSnap",
                        "page n - 3 (" + std::to_string(n - 3) + " of " + std::to_string(n) +
                            " pages) must carry InteractiveStars: the stage starts the constellations there");
    }
    engine::Node* frame = stage.shake ? stage.shake->node()->parent() : nullptr;
    if (!stage.shake)
        report.fail("shake", "the photo that shakes into its frame on page 2 is missing");
    else if (!frame || !frame->getComponent<engine::Image>())
        report.fail(
            "shake",
            "the photo's parent must be the framing image: it stops catching touches while the photo lands");
}

// One bouncing tween drives the photo and the steam together. The steam is a component added to
// the main camera for this run and destroyed at its end; without a camera the photo still lands,
// only without steam.
void chapter1::shakeIntoPlace() {
    if (!shake) return;
    engine::Node* frameNode = shake->node()->parent();
    engine::Ref<engine::Image> frame = frameNode ? frameNode->getComponent<engine::Image>() : nullptr;
    engine::Camera* camera = engine::Camera::main();
    engine::Ref<Lumora_Blur_Steam> steam =
        camera ? camera->node()->addComponent<Lumora_Blur_Steam>() : nullptr;
    // Off for the whole landing and on again in onComplete, so the frame does not catch touches
    // while the photo moves.
    if (frame) frame->touchTarget = false;
    engine::tween(this, 0, 1, kShakeSeconds)
        .ease(Ease::OutBounce)
        .onUpdate([this, steam](float v) {
            if (!shake) return;
            // The share of the way still to go. At v = 0.9 it is 0.1: the photo is 15 right and 2
            // up, turned 1 degree, and the steam's radius is 0.02.
            const float f = 1 - engine::clamp01(v);
            engine::Node* n = shake->node();
            n->setAnchoredPosition({kShakeX * f, kShakeY * f});
            n->setLocalEulerAngles({0, 0, kShakeTurn * f});
            shake->color = {1, 1, 1, v};
            if (steam) steam->setRadius(kSteam * f);
        })
        .onComplete([this, steam, frame] {
            if (shake) {
                shake->node()->setAnchoredPosition({0, 0});
                shake->color = {1, 1, 1, 1};
            }
            engine::destroy(steam.get());
            if (frame) frame->touchTarget = true;
        });
}

}  // namespace story
