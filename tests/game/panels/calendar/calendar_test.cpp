// The wall calendar driven the way the chapter-four stage drives it: three episodes on a stage
// with a page canvas and a nine-page scroller, on the 30 fps virtual clock. Checked: the day
// grid's cells, the labels and their years, the cells the marker visits and the pace it visits
// them at, the slides, the page canvas's input and the page the scroller turns to.
#include "game/panels/calendar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "game/chapter/chapter.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"
#include "tests/support/frames.hpp"

namespace {

using chaptertest::ChapterTest;
using engine::Node;
using engine::Vec2;
using story::Calendar;
using story::Chapter;

using testsupport::framesFor;
using testsupport::kFps;
constexpr int kYear = 2031;

std::string label(const char* month, int year) {
    return std::string(month) + "\n<size=80%>" + std::to_string(year);
}

class CalendarTest : public ChapterTest {
protected:
    void SetUp() override {
        ChapterTest::SetUp();
        engine::overrideCurrentYear(kYear);
        Node* stageNode = canvasNode->addChild("stage");
        canvas = stageNode->addComponent<engine::FadeGroup>();
        stage = stageNode->addComponent<Chapter>();
        stage->canvas = canvas;
        scroller = makeScroller(story::MovementDirection::Horizontal, 9);
        stage->scrollSnap = scroller;

        card = canvasNode->addChild("calendar");
        card->rect().sizeDelta = {360, 420};
        cardGroup = card->addComponent<engine::FadeGroup>();
        cal = card->addComponent<Calendar>();
        Node* text = card->addChild("label");
        cal->text = text->addComponent<engine::TextLabel>();
        Node* marker = card->addChild("marker");
        marker->rect().sizeDelta = {38, 38};
        cal->button = marker->addComponent<engine::Image>();
        cal->calendar = cardGroup;
        card->setActive(false);
        step();
    }
    void TearDown() override { engine::overrideCurrentYear(std::nullopt); }

    /// What one episode did, frame by frame, from its call to the card's going away.
    struct Played {
        std::vector<std::string> labels;  // each label text shown, in order
        std::vector<int> cells;           // the marker's cell at each move (a change of cell)
        std::vector<std::string> months;  // the label at each move
        std::vector<long> moveFrames;     // frames after the call at which it moved
        long turnFrame = -1;              // frame after the call at which the page turn began
        long endFrame = -1;               // frame after the call at which the card went away
        bool inputBackEarly = false;      // the page canvas caught touches before the end
    };

    Played play(void (Calendar::*episode)(Chapter*), std::function<void(long)> perFrame = {}) {
        Played p;
        const long start = frame();
        int cell = cal->markerCell();
        (cal->*episode)(stage);
        p.labels.push_back(labelText());
        for (int i = 0; i < 40 * kFps; ++i) {
            step();
            const long f = frame() - start;
            if (perFrame) perFrame(f);
            if (labelText() != p.labels.back()) p.labels.push_back(labelText());
            if (cal->markerCell() != cell) {
                cell = cal->markerCell();
                p.cells.push_back(cell);
                p.months.push_back(labelText());
                p.moveFrames.push_back(f);
            }
            if (p.turnFrame < 0 && scroller->waiting()) p.turnFrame = f;
            if (!card->activeSelf()) {
                p.endFrame = f;
                break;
            }
            if (canvas->blocksInput) p.inputBackEarly = true;
        }
        return p;
    }

    std::string labelText() const { return cal->text ? cal->text->text : std::string(); }

    /// The card as every slide-out leaves it, with the page canvas catching touches again.
    void expectPutAway() {
        EXPECT_FALSE(card->activeSelf());
        EXPECT_EQ(card->anchoredPosition(), (Vec2{0, -486}));
        EXPECT_NEAR(card->localEulerAngles().x, 7.05f, 1e-5);
        EXPECT_EQ(cardGroup->alpha, 0);
        EXPECT_TRUE(canvas->blocksInput);
    }

    engine::FadeGroup* canvas = nullptr;
    Chapter* stage = nullptr;
    story::PageScroller* scroller = nullptr;
    Node* card = nullptr;
    engine::FadeGroup* cardGroup = nullptr;
    Calendar* cal = nullptr;
};

TEST(CalendarGrid, CellsSitOnTheGridRowByRowFromTheTopLeft) {
    struct Row {
        int cell;
        float x, y;
    } const rows[] = {{0, -86.5f, 44.5f},   {3, 14, 44.5f},        {4, 47.5f, 44.5f},
                      {6, 114.5f, 44.5f},   {7, -86.5f, 5.5f},     {11, 47.5f, 5.5f},
                      {16, -19.5f, -33.5f}, {17, 14, -33.5f},      {18, 47.5f, -33.5f},
                      {21, -86.5f, -72.5f}, {28, -86.5f, -111.5f}, {34, 114.5f, -111.5f}};
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(Calendar::cellPosition(r.cell).x, r.x) << r.cell;
        EXPECT_FLOAT_EQ(Calendar::cellPosition(r.cell).y, r.y) << r.cell;
    }
    for (int i = 0; i < Calendar::kCells; ++i) EXPECT_EQ(Calendar::cellAt(Calendar::cellPosition(i)), i);
    EXPECT_EQ(Calendar::cellAt({-130, 44.5f}), -1);  // left of the grid
    EXPECT_EQ(Calendar::cellAt({14, 80}), -1);       // above it
}

TEST_F(CalendarTest, ThreeEpisodesLabelTheirMonthsAndTurnToTheirPages) {
    engine::Random::seed(7);
    const std::set<int> beforeTheMonth{0, 1, 2, 3};
    struct Row {
        const char* name;
        void (Calendar::*episode)(Chapter*);
        std::vector<std::string> labels;
        bool skipsCell17;  // October's count never lands on 17: it stops at 16 and resumes at 18
        int page;          // the page the scroller turns to
        size_t moves;      // cell changes, when the cells are not drawn at random (0 otherwise)
    } const rows[] = {
        {"one", &Calendar::one, {label("october", kYear)}, true, 1, 13},
        {"two",
         &Calendar::two,
         {label("october", kYear), label("november", kYear), label("december", kYear)},
         true,
         4,
         17 + 31 + 8},
        {"three",
         &Calendar::three,
         {label("december", kYear), label("January", kYear + 1), label("February", kYear + 1),
          label("march", kYear + 1), label("april", kYear + 1), label("may", kYear + 1),
          label("june", kYear + 1)},
         false,
         7,
         0},
    };
    std::vector<int> reported;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Played p = play(r.episode);
        EXPECT_EQ(p.labels, r.labels);
        if (r.moves) {
            EXPECT_EQ(p.cells.size(), r.moves);
        } else {
            EXPECT_LE(p.cells.size(), 6u);  // a drawn cell may repeat the one before
        }
        for (size_t k = 0; k < p.cells.size(); ++k) {
            const int c = p.cells[k];
            EXPECT_GE(c, 4);
            EXPECT_LE(c, 34);
            EXPECT_FALSE(beforeTheMonth.count(c));
            if (r.skipsCell17 && p.months[k] == label("october", kYear)) {
                EXPECT_NE(c, 17);
            }
        }
        EXPECT_FALSE(p.inputBackEarly);
        ASSERT_GT(p.endFrame, 0);
        // The page turn starts with the slide-out, which takes 1.5 s.
        EXPECT_EQ(p.endFrame - p.turnFrame, 45);
        expectPutAway();
        stepUntilIdle(scroller);
        reported.push_back(r.page);
        EXPECT_EQ(reports, reported);
        EXPECT_EQ(scroller->content->anchoredPosition().x, -640.0f * static_cast<float>(r.page));
    }
}

TEST_F(CalendarTest, MonthsEndOnTheirLastCells) {
    // November runs over 31 cells, December stops at 11, each from cell 4; October resumes at 18.
    play(&Calendar::one);
    EXPECT_EQ(cal->markerCell(), 16);
    stepUntilIdle(scroller);
    std::vector<int> novemberCells, decemberCells;
    int before = -1;
    Played p = play(&Calendar::two, [&](long) {
        const int cell = cal->markerCell();
        if (cell == before) return;
        before = cell;
        if (cal->text->text == label("november", kYear)) novemberCells.push_back(cell);
        if (cal->text->text == label("december", kYear)) decemberCells.push_back(cell);
    });
    EXPECT_EQ(p.cells.front(), 18);
    std::vector<int> november, december;
    for (int i = 4; i <= 34; ++i) november.push_back(i);
    for (int i = 4; i <= 11; ++i) december.push_back(i);
    EXPECT_EQ(novemberCells, november);
    EXPECT_EQ(decemberCells, december);
    EXPECT_EQ(cal->markerCell(), 11);
    // The third episode opens on December's last cell until its first month.
    stepUntilIdle(scroller);
    cal->three(stage);
    step(2 * kFps + 10);
    EXPECT_EQ(cal->markerCell(), 11);
    EXPECT_EQ(cal->text->text, label("december", kYear));
}

TEST_F(CalendarTest, ThirdEpisodeDrawsEachMonthsDayFromTheWholeMonth) {
    // Each month's day is one uniform draw from 4 to 34 (35 excluded), 17 as likely as any.
    engine::Random::seed(99);
    std::vector<int> draws;
    for (int k = 0; k < 6; ++k) draws.push_back(engine::Random::range(4, 35));
    engine::Random::seed(99);
    std::vector<int> cells;
    std::string shown = labelText();
    play(&Calendar::three, [&](long) {
        if (labelText() == shown) return;
        shown = labelText();
        cells.push_back(cal->markerCell());
    });
    EXPECT_EQ(cells, draws);
}

TEST_F(CalendarTest, DaysGoByFasterAndFasterThenTheCardLeaves) {
    Played p = play(&Calendar::one);
    std::vector<int> cells;
    for (int i = 4; i <= 16; ++i) cells.push_back(i);
    EXPECT_EQ(p.cells, cells);
    // The counting starts when the 2 s slide-in ends; each day waits 0.85 of the one before.
    EXPECT_EQ(p.moveFrames.front(), 2 * kFps);
    double d = 0.3;
    for (size_t k = 1; k < p.moveFrames.size(); ++k, d *= 0.85)
        EXPECT_EQ(p.moveFrames[k] - p.moveFrames[k - 1], framesFor(d)) << "day " << k;
    EXPECT_EQ(p.turnFrame - p.moveFrames.back(), framesFor(d) + framesFor(1));
}

TEST_F(CalendarTest, TheRestOfOctoberSpeedsUpThenEveryDayKeepsItsLastPace) {
    play(&Calendar::one);
    stepUntilIdle(scroller);
    Played p = play(&Calendar::two);
    ASSERT_EQ(p.moveFrames.size(), 56u);
    EXPECT_EQ(p.moveFrames.front(), 2 * kFps);
    std::vector<int> expected;  // frames between one move and the next
    double d = 0.3;
    for (int k = 0; k < 16; ++k, d *= 0.92) expected.push_back(framesFor(d));
    const double w = 0.3 * std::pow(0.92, 17);
    expected.push_back(framesFor(d) + framesFor(w));  // October's last day, then a pause of W
    for (int k = 0; k < 30; ++k) expected.push_back(framesFor(w));
    expected.push_back(2 * framesFor(w));  // November's last day and one more W
    for (int k = 0; k < 7; ++k) expected.push_back(framesFor(w));
    std::vector<int> found;
    for (size_t k = 1; k < p.moveFrames.size(); ++k)
        found.push_back(static_cast<int>(p.moveFrames[k] - p.moveFrames[k - 1]));
    EXPECT_EQ(found, expected);
    EXPECT_EQ(p.turnFrame - p.moveFrames.back(), framesFor(w) + framesFor(0.5));
}

TEST_F(CalendarTest, YearIsReadWhenEachEpisodeNeedsIt) {
    // The first episode reads it at its call, the second when its counting starts, the third
    // after the first wait of its counting.
    Played one = play(&Calendar::one, [](long f) {
        if (f == 30) engine::overrideCurrentYear(2040);
    });
    EXPECT_EQ(one.labels, std::vector<std::string>{label("october", kYear)});
    stepUntilIdle(scroller);
    Played two = play(&Calendar::two, [](long f) {
        if (f == 30) engine::overrideCurrentYear(2050);
    });
    EXPECT_EQ(two.labels[1], label("november", 2050));
    stepUntilIdle(scroller);
    Played three = play(&Calendar::three, [](long f) {
        if (f == 2 * kFps + 10) engine::overrideCurrentYear(2060);  // inside the first 0.7 s wait
    });
    EXPECT_EQ(three.labels[1], label("January", 2061));
}

TEST_F(CalendarTest, SlidesFollowTheirCurves) {
    struct Row {
        long frame;  // after the call
        float y, tilt, alpha;
    };
    // In: 2 s ease-in quad from 280 units up and 30 degrees back; out: 1.5 s ease-out quad.
    const Row in[] = {{1, 280 * (1 - 1 / 3600.0f), 30 / 3600.0f - 30, 1 / 3600.0f},
                      {30, 210, -22.5f, 0.25f},
                      {60, 0, 0, 1}};
    std::vector<Row> seen;
    Played p = play(&Calendar::one, [&](long f) {
        seen.push_back({f, card->anchoredPosition().y, card->localEulerAngles().x, cardGroup->alpha});
    });
    for (const Row& r : in) {
        SCOPED_TRACE(r.frame);
        const Row& s = seen[static_cast<size_t>(r.frame - 1)];
        EXPECT_NEAR(s.y, r.y, 1e-3);
        EXPECT_NEAR(s.tilt, r.tilt, 1e-4);
        EXPECT_NEAR(s.alpha, r.alpha, 1e-5);
        EXPECT_EQ(card->anchoredPosition().x, 0);
    }
    // Halfway through the slide-out (22.5 frames is not a frame: take 0.5 s, v = 1 - (2/3)^2).
    const Row& half = seen[static_cast<size_t>(p.turnFrame + 15 - 1)];
    const float v = 1 - (1 - 1 / 3.0f) * (1 - 1 / 3.0f);
    EXPECT_NEAR(half.y, -486 * v, 1e-3);
    EXPECT_NEAR(half.tilt, 7.05f * v, 1e-4);
    EXPECT_NEAR(half.alpha, 1 - v, 1e-5);
}

// The slide-in tips the card in the world: under a turned parent it still rises tipped back by
// 30 degrees and lands upright.
TEST_F(CalendarTest, UnderATurnedParentTheCardSlidesInUprightInTheWorld) {
    card->parent()->setLocalEulerAngles({0, 0, 12});
    std::vector<engine::Vec3> world;
    play(&Calendar::one, [&](long) { world.push_back(card->worldEulerAngles()); });
    ASSERT_GE(world.size(), 60u);
    EXPECT_NEAR(world[29].x, -22.5f, 1e-3);  // 30 v - 30 at v = 0.25, in the world
    EXPECT_NEAR(world[29].z, 0, 1e-3);
    EXPECT_NEAR(world[59].x, 0, 1e-3);
    EXPECT_NEAR(world[59].y, 0, 1e-3);
    EXPECT_NEAR(world[59].z, 0, 1e-3) << "upright, whatever the parent's turn";
}

TEST_F(CalendarTest, NextSlideInStartsFromAboveAndTippedBack) {
    play(&Calendar::one);
    expectPutAway();
    stepUntilIdle(scroller);
    cal->two(stage);
    EXPECT_TRUE(card->activeSelf());
    EXPECT_EQ(cardGroup->alpha, 0);
    EXPECT_FALSE(canvas->blocksInput);
    step();
    EXPECT_NEAR(card->anchoredPosition().y, 280, 0.1);
    EXPECT_NEAR(card->localEulerAngles().x, -30, 0.01);
    EXPECT_NEAR(cardGroup->alpha, 0, 0.001);
}

TEST_F(CalendarTest, MissingPiecesNeverKeepThePageLocked) {
    // Without a marker or a label the days still go by, and the page still turns and opens.
    cal->button = nullptr;
    cal->text = nullptr;
    Played p = play(&Calendar::one);
    EXPECT_GT(p.endFrame, 0);
    expectPutAway();
    stepUntilIdle(scroller);
    EXPECT_EQ(reports, std::vector<int>{1});
    // Without a stage there is nothing to slide in for.
    cal->two(nullptr);
    step(10 * kFps);
    EXPECT_FALSE(card->activeSelf());
    EXPECT_EQ(reports, std::vector<int>{1});
}

}  // namespace
