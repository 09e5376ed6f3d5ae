// The chapter-four wall calendar: a card that swings down, runs a marker over its day grid while
// the label names the month and year, then falls away as the page scroller moves on by itself.
// The stage calls one, two and three (one episode each) with itself as root; the calendar borrows
// the root's page canvas (no touches while an episode runs) and its page scroller. The reader
// never plays it. Its node is expected inactive in the scene data until the first episode.
// Scene layout: the card's art (art/panels/calendar/card, 360 x 440 units) prints the day grid for
// a marker anchored at the card node's centre, so the grid, and the visible card, sit 14 units
// right of that centre; the slides own the card's anchored position, so shift its parent instead.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/fade_group.hpp"
#include "engine/render/image.hpp"
#include "engine/render/text_label.hpp"
#include "engine/script/routine.hpp"
#include "game/chapter/chapter.hpp"

namespace story {

class Calendar : public engine::Component {
public:
    /// The day grid: 35 cells, 7 columns by 5 rows, numbered row by row from the top left.
    static constexpr int kColumns = 7;
    static constexpr int kCells = 35;
    /// Every month's count starts on this cell (column 4 of the first row).
    static constexpr int kFirstDay = 4;
    static constexpr float kCellWidth = 33.5f;
    static constexpr float kCellHeight = 39;
    static constexpr float kGridLeft = 14;  // x of the middle column
    static constexpr float kGridTop = 44.5f;

    static constexpr float kSlideInTime = 2;
    static constexpr float kSlideInRise = 280;
    static constexpr float kSlideInTilt = 30;
    static constexpr float kSlideOutTime = 1.5f;
    static constexpr float kSlideOutDrop = 486;
    static constexpr float kSlideOutTilt = 7.05f;

    /// Month and year: the month name, a line break, the year at 80 % size.
    engine::Ref<engine::TextLabel> text;
    /// The day marker; the counting moves it by its anchored position.
    engine::Ref<engine::Image> button;
    /// The card's visibility (on the calendar's own node).
    engine::Ref<engine::FadeGroup> calendar;

    /// The first days of October of the current year, then the scroller turns to page 1.
    void one(Chapter* root);
    /// The rest of October, November and the start of December, then page 4.
    void two(Chapter* root);
    /// The first six months of the next year, a random day each, then page 7.
    void three(Chapter* root);

    /// Brings the card in over 2 s, taking input away from `c`, then calls `onComplete`.
    void slideIn(engine::Ref<engine::FadeGroup> c, std::function<void()> onComplete);
    /// Takes the card away over 1.5 s and gives input back to `c` at the end.
    void slideOut(engine::Ref<engine::FadeGroup> c);

    /// The marker's anchored position on cell i.
    static engine::Vec2 cellPosition(int i);
    /// The cell whose position is within half a cell of `p`, or -1.
    static int cellAt(engine::Vec2 p);
    /// "name\n<size=80%>year", the label's form.
    static std::string label(const std::string& month, int year);
    /// The third episode's month names, January first.
    static const char* const kHalfYear[6];

    /// The cell the marker is on (-1 when it is on none, or there is no marker); setting it moves
    /// the marker there.
    int markerCell() const;
    void setMarkerCell(int i);

    /// The card node's anchored position and rotation, which the slides set.
    engine::Vec2 cardPosition() const { return node()->anchoredPosition(); }
    void setCardPosition(engine::Vec2 p) { node()->setAnchoredPosition(p); }
    engine::Vec3 cardRotation() const { return node()->localEulerAngles(); }
    void setCardRotation(engine::Vec3 e) { node()->setLocalEulerAngles(e); }

private:
    void moveMarker(int cell);
    void setLabel(const std::string& month, int year);
    /// Places the card, tilted about x in the world or against its parent.
    void setCard(float y, float tilt, float alpha, bool worldTilt);
    void leave(engine::Ref<Chapter> root, int page);
    /// Slides in with the root's canvas as `c`, then starts `counting`.
    void episode(Chapter* root, engine::Routine (Calendar::*counting)(engine::Ref<Chapter>));

    engine::Routine daysGoBy(engine::Ref<Chapter> root);
    engine::Routine monthsGoBy(engine::Ref<Chapter> root);
    engine::Routine yearGoesBy(engine::Ref<Chapter> root);
};

}  // namespace story
