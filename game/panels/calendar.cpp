/*
 * Plays three calendar episodes along one chain: the card slides in, the end of that slide starts
 * a counting routine, and the routine finishes in leave(), which slides the card out and asks for
 * the page turn. The slide in takes input from the root's canvas and only the end of the slide out
 * gives it back, so a new episode must also finish through leave(). Tweens and routines run on
 * this component and share its marker, label and card.
 */
#include "game/panels/calendar.hpp"

#include <cmath>
#include <utility>

#include "engine/core/random.hpp"
#include "engine/script/tween.hpp"
#include "game/chapter/page_scroller.hpp"

namespace story {

using engine::Ease;

namespace {
constexpr float kFirstWait = 0.3f;
constexpr float kDaysPace = 0.85f;    // each day of the first episode goes by faster
constexpr float kMonthsPace = 0.92f;  // the rest of October speeds up more gently
constexpr float kDaysRest = 1;
constexpr float kMonthsRest = 0.5f;
constexpr float kMonthStep = 0.7f;
constexpr int kLastDay = Calendar::kFirstDay + 12;  // the first episode ends on cell 16
constexpr int kOctoberResume = 18;                  // cell 17 is skipped between the episodes
// Cells count from 0 and a month starts on cell 4, so December runs over cells 4 to 11, eight
// days.
constexpr int kDecemberLast = 11;
constexpr int kPageAfterOne = 1;
constexpr int kPageAfterTwo = 4;
constexpr int kPageAfterThree = 7;
constexpr float kTurnDuration = 1;  // handed to the scroller, which turns at its own pace
}  // namespace

const char* const Calendar::kHalfYear[6] = {"January", "February", "march", "april", "may", "june"};

// The remainder gives the column, counted from the middle one, and the whole division gives the
// row. Cell 16 is column 2, row 2: x = 33.5 * -1 + 14 = -19.5, y = 44.5 - 39 * 2 = -33.5.
engine::Vec2 Calendar::cellPosition(int i) {
    return {kCellWidth * static_cast<float>(i % kColumns - 3) + kGridLeft,
            kGridTop - kCellHeight * static_cast<float>(i / kColumns)};
}

int Calendar::cellAt(engine::Vec2 p) {
    for (int i = 0; i < kCells; ++i) {
        engine::Vec2 c = cellPosition(i);
        // Both tests are strict, so a point exactly halfway between two cells, such as x = 30.75
        // between columns 3 and 4, belongs to neither and gives -1.
        if (std::fabs(p.x - c.x) < kCellWidth / 2 && std::fabs(p.y - c.y) < kCellHeight / 2) return i;
    }
    return -1;
}

std::string Calendar::label(const std::string& month, int year) {
    return month + "\n<size=80%>" + std::to_string(year);
}

int Calendar::markerCell() const { return button ? cellAt(button->node()->anchoredPosition()) : -1; }

void Calendar::setMarkerCell(int i) {
    // The -1 that markerCell() gives for "on no cell" is ignored here, so writing it back leaves
    // the marker where it is.
    if (i >= 0 && i < kCells) moveMarker(i);
}

// Takes the cell unchecked: 35 would land in a sixth row below the grid, so callers keep to 0..34.
void Calendar::moveMarker(int cell) {
    // A card without a marker still counts its days and hands the page on.
    if (button) button->node()->setAnchoredPosition(cellPosition(cell));
}

void Calendar::setLabel(const std::string& month, int year) {
    if (text) text->text = label(month, year);
}

void Calendar::setCard(float y, float tilt, float alpha, bool worldTilt) {
    node()->setAnchoredPosition({0, y});
    if (worldTilt)
        node()->setWorldEulerAngles({tilt, 0, 0});
    else
        node()->setLocalEulerAngles({tilt, 0, 0});
    if (calendar) calendar->alpha = alpha;
}

void Calendar::slideIn(engine::Ref<engine::FadeGroup> c, std::function<void()> onComplete) {
    if (c) c->blocksInput = false;
    if (calendar) {
        // Cleared before the node goes live, so the card does not show at its old alpha ahead of
        // the first tween step.
        calendar->alpha = 0;
        calendar->node()->setActive(true);
    }
    // The counting routines run on this component, so its node must be live as well.
    node()->setActive(true);
    // At v = 0.5 the card is 140 units up, tilted -15 degrees and half visible.
    engine::tween(this, 0, 1, kSlideInTime)
        .ease(Ease::InQuad)
        // The slide in turns the card in the world: it lands upright whatever its parents' turn.
        .onUpdate(
            [this](float v) { setCard(kSlideInRise * (1 - v), kSlideInTilt * v - kSlideInTilt, v, true); })
        .onComplete([this, onComplete = std::move(onComplete)] {
            // The resting pose is set outright before the callback, so counting starts with the
            // card exactly in place.
            setCard(0, 0, 1, true);
            if (onComplete) onComplete();
        });
}

void Calendar::slideOut(engine::Ref<engine::FadeGroup> c) {
    engine::tween(this, 0, 1, kSlideOutTime)
        .ease(Ease::OutQuad)
        .onUpdate([this](float v) { setCard(-kSlideOutDrop * v, kSlideOutTilt * v, 1 - v, false); })
        .onComplete([this, c] {
            setCard(-kSlideOutDrop, kSlideOutTilt, 0, false);
            // Input comes back only once the card is fully out. The nodes are switched off after
            // that, and the next slideIn switches them on again.
            if (c) c->blocksInput = true;
            if (calendar) calendar->node()->setActive(false);
            node()->setActive(false);
        });
}

void Calendar::episode(Chapter* root, engine::Routine (Calendar::*counting)(engine::Ref<Chapter>)) {
    // Leaving before the slide matters: without a root there would be no counting, and so no
    // leave() to take the card away.
    if (!root) return;
    engine::Ref<Chapter> stage(root);
    // The callback runs two seconds later, so it holds a Ref to the stage instead of the raw
    // pointer.
    slideIn(root->canvas, [this, stage, counting] { engine::startRoutine(this, (this->*counting)(stage)); });
}

void Calendar::one(Chapter* root) {
    // Set before the slide, so the card comes in already reading October; the other two episodes
    // slide in with the text the label still has.
    setLabel("october", engine::currentYear());
    episode(root, &Calendar::daysGoBy);
}

void Calendar::two(Chapter* root) { episode(root, &Calendar::monthsGoBy); }

void Calendar::three(Chapter* root) { episode(root, &Calendar::yearGoesBy); }

void Calendar::leave(engine::Ref<Chapter> root, int page) {
    // A root that has gone still lets the card slide out; only the input and the page turn are
    // skipped. The turn is asked for as the slide starts, not after it.
    slideOut(root ? root->canvas : nullptr);
    if (root && root->scrollSnap) root->scrollSnap->ScrollToSnapPosition(page, kTurnDuration, Ease::Linear);
}

// Thirteen cells, 4 to 16, with waits of 0.3, 0.255, 0.217 s and so on, take about 1.76 s before
// the closing rest.
engine::Routine Calendar::daysGoBy(engine::Ref<Chapter> root) {
    float d = kFirstWait;
    for (int i = kFirstDay; i <= kLastDay; ++i) {
        moveMarker(i);
        co_await engine::wait(d);
        d *= kDaysPace;
    }
    co_await engine::wait(kDaysRest);
    leave(root, kPageAfterOne);
}

engine::Routine Calendar::monthsGoBy(engine::Ref<Chapter> root) {
    float d = kFirstWait;
    const int year = engine::currentYear();
    for (int i = kOctoberResume; i < kCells; ++i) {
        moveMarker(i);
        co_await engine::wait(d);
        // After the 17 cells from 18 to 34 this has shrunk to 0.3 * 0.92^17, about 0.073 s.
        d *= kMonthsPace;
    }
    // From here on every day takes the pace the rest of October ended on.
    const float w = d;
    // The marker stays one more step on the last cell before the label names the next month.
    co_await engine::wait(w);
    setLabel("november", year);
    for (int i = kFirstDay; i < kCells; ++i) {
        moveMarker(i);
        co_await engine::wait(w);
    }
    co_await engine::wait(w);
    setLabel("december", year);
    for (int i = kFirstDay; i <= kDecemberLast; ++i) {
        moveMarker(i);
        co_await engine::wait(w);
    }
    co_await engine::wait(kMonthsRest);
    leave(root, kPageAfterTwo);
}

engine::Routine Calendar::yearGoesBy(engine::Ref<Chapter> root) {
    co_await engine::wait(kMonthStep);
    // Six months at 0.7 s each, with one step before and one after, make 8 * 0.7 = 5.6 s.
    const int year = engine::currentYear() + 1;
    for (const char* month : kHalfYear) {
        moveMarker(engine::Random::range(kFirstDay, kCells));
        setLabel(month, year);
        co_await engine::wait(kMonthStep);
    }
    co_await engine::wait(kMonthStep);
    leave(root, kPageAfterThree);
}

}  // namespace story
