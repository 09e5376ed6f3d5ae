/*
 * Plays a chapter whose page pictures move onto two screen images, where effects work on them.
 * When a page settles, onLastItem either hands over to the calendar panel or shuts off touches,
 * copies the page's sprite to `left` or `right`, switches on an effect and drives it with
 * stagedTween, which gives the touches back at the end. The pages depend on their order: later
 * ones destroy effects that earlier ones used, and page 7 starts from the values page 5 left.
 * checkScene tests the nodes and effects this relies on.
 */
#include "game/stages/chapter4.hpp"

#include "engine/core/node.hpp"
#include "engine/script/tween.hpp"
#include "game/effects/glintra_broken_screen.hpp"
#include "game/effects/glintra_liquify.hpp"
#include "game/effects/glintra_rain.hpp"
#include "game/effects/glintra_real_vhs.hpp"
#include "game/panels/calendar.hpp"

namespace story {

using engine::Ease;
using engine::Image;
using engine::Node;

namespace {

/// The effect of type T on the image's node, or null.
template <class T>
T* effectOn(const engine::Ref<Image>& image) {
    return image ? image->getComponent<T>() : nullptr;
}

}  // namespace

void chapter4::start() {
    Chapter::start();
    engine::startRoutine(this, groupp());
}

// `group` is tested again after the wait, because it may be gone by the time the routine resumes.
engine::Routine chapter4::groupp() {
    co_await engine::nextFrame();
    co_await engine::nextFrame();
    if (group) group->setEnabled(true);
    co_await engine::nextFrame();
    if (group) group->setEnabled(false);
}

// Each step waits for the one before: the song starts only once the quote has ended, and the fade
// of the pages is begun after that. The calendar is read when the fade calls back, not when it
// begins.
engine::Routine chapter4::fadeIn(engine::Ref<engine::AudioSource> AS, int time, bool sameSong,
                                 engine::Ref<Quote> Q) {
    co_await quoteEnds(Q);
    startSong(AS.get(), time, sameSong);
    // The calendar's first episode takes over once the pages are up; it gives them their touches.
    fadePagesIn(AS, [this] {
        if (c) c->one(this);
    });
}

// Walks from the scroller's node to child 0 (the content), child `index` and its child 0, and
// gives null as soon as a step is missing. The sign of `index` is tested before the cast, since -1
// as a size_t would be a huge number.
Image* chapter4::picture(int index) const {
    PageScroller* scroller = pageScroller();
    Node* content = scroller ? scroller->node()->child(0) : nullptr;
    Node* page = content && index >= 0 && static_cast<size_t>(index) < content->childCount()
                     ? content->child(index)
                     : nullptr;
    Node* first = page && page->childCount() > 0 ? page->child(0) : nullptr;
    return first ? first->getComponent<Image>() : nullptr;
}

// `each` gets the eased value: over four seconds that is 0.125 after one second, 0.5 after two and
// 1 at the end. `done` runs before the touches come back, so a page's clean-up is over before the
// reader can move on. The caller shuts the touches off itself.
void chapter4::stagedTween(float seconds, std::function<void(float)> each, std::function<void()> done) {
    engine::tween(this, 0, 1, seconds)
        .ease(Ease::InOutQuad)
        .onUpdate(std::move(each))
        .onComplete([this, done = std::move(done)] {
            if (done) done();
            pagesTakeTouches(true);
        });
}

void chapter4::onLastItem(int select) {
    Chapter::onLastItem(select);
    if (select <= 0 || select > kLastStaged) return;
    // The calendar pages return before the touches are shut off below, since no stagedTween would
    // give them back here.
    if (select == 3 || select == 6) {
        if (c) select == 3 ? c->two(this) : c->three(this);
        return;
    }
    Image* p = picture(select);
    // From here every page must end in stagedTween, or the touches stay off. The six pages left
    // after the checks above all do; a new page needs its own case before kLastStaged is raised.
    pagesTakeTouches(false);
    engine::Ref<engine::Texture> sprite = p ? p->sprite : nullptr;
    switch (select) {
        case 1:
            if (left) left->sprite = sprite;
            if (auto* vhs = effectOn<Glintra_realVHS>(left)) vhs->setEnabled(true);
            // The first three values grow from 0 and the fourth from 1: halfway they are 0.105,
            // 0.317, 0.5 and 1.1.
            stagedTween(1, [this](float v) {
                if (auto* vhs = effectOn<Glintra_realVHS>(left))
                    vhs->changeParam(0.21f * v, 0.634f * v, v, 1 + 0.2f * v);
            });
            break;
        case 2:
            if (right) right->sprite = sprite;
            if (auto* rain = effectOn<Glintra_Rain>(right)) rain->setEnabled(true);
            stagedTween(2, [this](float v) {
                if (auto* rain = effectOn<Glintra_Rain>(right)) rain->setFade(v);
            });
            break;
        case 4:
            if (left) left->sprite = sprite;
            // The tape effect from page 1 has had its turn; left on, it would work on the new
            // picture too.
            if (auto* vhs = effectOn<Glintra_realVHS>(left)) engine::destroy(vhs);
            if (auto* glass = effectOn<Glintra_BrokenScreen>(left)) glass->setEnabled(true);
            stagedTween(3, [this](float v) {
                if (auto* glass = effectOn<Glintra_BrokenScreen>(left)) glass->setFade(0.2f * v);
            });
            break;
        case 5:
            if (right) right->sprite = sprite;
            if (auto* rain = effectOn<Glintra_Rain>(right)) engine::destroy(rain);
            if (auto* liquid = effectOn<Glintra_Liquify>(right)) liquid->setEnabled(true);
            stagedTween(2.5f, [this](float v) {
                if (auto* liquid = effectOn<Glintra_Liquify>(right)) {
                    liquid->setAlpha(v);
                    liquid->setTurnToLiquid(0.02f * v);
                }
            });
            break;
        case 7: {
            if (left) left->sprite = sprite;
            if (auto* glass = effectOn<Glintra_BrokenScreen>(left)) engine::destroy(glass);
            // The liquify carries on from where page 5 left it, still on.
            engine::Ref<Glintra_Liquify> liquid = effectOn<Glintra_Liquify>(right);
            stagedTween(
                4,
                [liquid](float v) {
                    if (!liquid) return;
                    // Page 5 ended at alpha 1 and 0.02, so these start there without a jump and
                    // run to alpha 0 and 1.02.
                    liquid->setAlpha(1 - v);
                    liquid->setTurnToLiquid(v + 0.02f);
                },
                [this, liquid] {
                    // The image still holds page 5's sprite, so it is made transparent first;
                    // otherwise the plain picture could show again once the effect is gone.
                    if (right) right->color = {0, 0, 0, 0};
                    if (liquid) engine::destroy(liquid.get());
                });
            break;
        }
        case 8:
            if (right) {
                right->sprite = sprite;
                // Page 7 left this image transparent, so without this the new sprite would not
                // show.
                right->color = engine::Color::white();
            }
            if (glow_Color) glow_Color->setEnabled(true);
            stagedTween(4, [this](float v) {
                if (glow_Color) glow_Color->setAmountThres(2.27f * v, 1 - 0.5f * v);
            });
            break;
        default:
            break;
    }
    // The sprite was copied above, so the page's own picture can be hidden in the same call.
    if (p) p->color = {0, 0, 0, 0};
}

void chapter4::checkScene(const chapter4& stage, engine::ContractReport& report) {
    const std::string later = "its page switches it on";
    // effectOn gives null for a missing image as well as for a missing effect, so the image is
    // tested first and its effects only when it is there.
    if (!stage.left) {
        report.fail("left", "the left screen image is missing");
    } else {
        report.requireOff("left", effectOn<Glintra_realVHS>(stage.left), "the image's _Glintra_realVHS",
                          later);
        report.requireOff("left", effectOn<Glintra_BrokenScreen>(stage.left),
                          "the image's _Glintra_BrokenScreen", later);
    }
    if (!stage.right) {
        report.fail("right", "the right screen image is missing");
    } else {
        report.requireOff("right", effectOn<Glintra_Rain>(stage.right), "the image's _Glintra_Rain", later);
        report.requireOff("right", effectOn<Glintra_Liquify>(stage.right), "the image's _Glintra_Liquify",
                          later);
    }
    report.requireOff("glow_Color", stage.glow_Color.get(), "the camera's glow for page 8",
                      "page 8 raises it");
    if (!stage.c) report.fail("c", "the calendar panel is missing");
    PageScroller* scroller = stage.pageScroller();
    if (!scroller) return;
    // Pages 3 and 6 are left out: they belong to the calendar and no picture is lifted from them.
    for (int k : {1, 2, 4, 5, 7, 8})
        if (!stage.picture(k))
            report.fail("scrollSnap",
                        "page " + std::to_string(k) +
                            " needs its picture on its child 0: the stage lifts it onto a screen image");
}

}  // namespace story
