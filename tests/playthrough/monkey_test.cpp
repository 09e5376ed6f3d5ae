// The monkey's promises: one seed plays one input, inside the screen, never on a node it keeps
// off, and it leaves the pages so that the reader's next turn is reported in the very frame it
// would have been without it.
#include "app/monkey.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/screen.hpp"
#include "engine/input/event_system.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/image.hpp"
#include "game/chapter/page_scroller.hpp"

namespace {

using engine::Vec2;
using story::MovementDirection;
using story::PageScroller;

// A phone's screen, 1080 x 1920 pixels, with a canvas matching 640 x 1024 by height (576 x 1024
// units, 1.875 pixels a unit), at 30 frames a second.
struct Phone {
    static constexpr float kPixelsPerUnit = 1920.0f / 1024.0f;
    engine::World world;
    engine::Node* canvas = nullptr;
    std::vector<int> reports;
    std::vector<long> reportFrames;

    Phone() {
        engine::Screen::setSize(1080, 1920);
        world.clock().setTargetFrameRate(30);
        canvas = world.createNode("Canvas");
        canvas->makeRect();
        canvas->addComponent<engine::CanvasScaler>()->matchWidthOrHeight = 1;
        canvas->addComponent<engine::Canvas>();
        world.step();
    }
    /// A full-screen scroller of `pages` touchable pages; its reports are recorded with their frames.
    PageScroller* book(MovementDirection direction, int pages) {
        engine::Node* s = canvas->addChild("pages");
        s->rect().anchorMin = {0, 0};
        s->rect().anchorMax = {1, 1};
        s->rect().sizeDelta = {0, 0};
        engine::Node* content = s->addChild("content");
        content->rect().sizeDelta = {640, 1024};
        for (int i = 0; i < pages; ++i) {
            std::string name = "p";
            name += std::to_string(i);
            engine::Node* p = content->addChild(name);
            p->rect().sizeDelta = {640, 1024};
            p->addComponent<engine::Image>();
        }
        auto* scroller = s->addComponent<PageScroller>();
        scroller->movementDirection = direction;
        scroller->content = content;
        scroller->m_TargetItemSelected.addListener([this](int i) {
            reports.push_back(i);
            reportFrames.push_back(world.clock().frameCount());
        });
        world.step();
        return scroller;
    }

    static Vec2 px(Vec2 canvasPoint) {
        return {canvasPoint.x * kPixelsPerUnit + 540, 960 - canvasPoint.y * kPixelsPerUnit};
    }
    /// The reader's drag, as a script's `drag` plays it: a press, a move every frame, a release.
    void drag(Vec2 from, Vec2 by, int moves) {
        engine::Input::pointerDown(px(from));
        world.step();
        for (int k = 1; k <= moves; ++k) {
            engine::Input::pointerMove(px(from + by * (static_cast<float>(k) / static_cast<float>(moves))));
            world.step();
        }
        engine::Input::pointerUp(px(from + by));
        world.step();
    }
    /// The reader's turn to the next page (across: one swipe; upward: a swipe and a short one);
    /// the frames from its start to the report of the page, or -1 when none came within 5 s.
    long turn(MovementDirection direction) {
        const long start = world.clock().frameCount();
        const size_t before = reports.size();
        if (direction == MovementDirection::Horizontal) {
            drag({250, 0}, {-700, 0}, 12);
        } else {
            drag({0, -450}, {0, 900}, 15);
            drag({0, -300}, {0, 300}, 9);
        }
        for (int i = 0; i < 150 && reports.size() == before; ++i) world.step();
        return reports.size() > before ? reportFrames[before] - start : -1;
    }

    /// What the monkey did, frame by frame: the pointer held or not, and where.
    struct Seen {
        bool held;
        Vec2 at;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    std::vector<bool> lastFlags;

    long play(story::Monkey& monkey, float seconds, std::vector<engine::Ref<engine::Node>> avoid = {}) {
        const long start = world.clock().frameCount();
        monkey.play(world, seconds, avoid, [this](bool last) {
            world.step();
            auto& input = world.service<engine::InputDispatcher>();
            seen.push_back({input.pointerHeld(), input.pointerPosition()});
            lastFlags.push_back(last);
            return true;
        });
        return world.clock().frameCount() - start;
    }
    /// The points where the pointer went down.
    std::vector<Vec2> presses() const {
        std::vector<Vec2> out;
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i].held && (i == 0 || !seen[i - 1].held)) out.push_back(seen[i].at);
        return out;
    }
};

TEST(Monkey, OneSeedPlaysOneInputInsideTheScreenForTheStepsFramesAndLiftsThePointer) {
    auto watch = [](uint64_t seed) {
        Phone phone;
        story::Monkey monkey(seed);
        // Nothing to keep in step without a page scroller: exactly the frames `wait 20` runs.
        EXPECT_EQ(phone.play(monkey, 20), 600);
        EXPECT_GT(monkey.gestures(), 15);
        EXPECT_GT(phone.presses().size(), 10u);
        EXPECT_FALSE(phone.seen.back().held);
        // Only the step's last frame is its last.
        EXPECT_EQ(std::count(phone.lastFlags.begin(), phone.lastFlags.end(), true), 1);
        EXPECT_TRUE(phone.lastFlags.back());
        bool moved = false;
        for (size_t i = 0; i < phone.seen.size(); ++i) {
            const Vec2 p = phone.seen[i].at;
            EXPECT_TRUE(p.x >= 0 && p.x <= 1080 && p.y >= 0 && p.y <= 1920) << "frame " << i;
            moved = moved ||
                    (i > 0 && phone.seen[i].held && phone.seen[i - 1].held && !(p == phone.seen[i - 1].at));
        }
        EXPECT_TRUE(moved) << "some drags";
        return phone.seen;
    };
    const auto first = watch(7);
    EXPECT_EQ(watch(7), first);
    EXPECT_NE(watch(8), first);
}

TEST(Monkey, PressesNoNodeItKeepsOffWhileThatNodeIsActive) {
    Phone phone;
    // The left half of the screen.
    engine::Node* off = phone.canvas->addChild("delete");
    off->rect().anchorMin = {0, 0};
    off->rect().anchorMax = {0.5f, 1};
    off->rect().sizeDelta = {0, 0};
    off->addComponent<engine::Image>();
    phone.world.step();
    story::Monkey monkey(3);
    phone.play(monkey, 30, {engine::Ref<engine::Node>(off)});
    auto kept = phone.presses();
    ASSERT_GT(kept.size(), 20u);
    for (Vec2 p : kept) EXPECT_GE(p.x, 540) << p.x << ", " << p.y;

    off->setActive(false);
    phone.seen.clear();
    phone.play(monkey, 30, {engine::Ref<engine::Node>(off)});
    auto free = phone.presses();
    EXPECT_TRUE(std::any_of(free.begin(), free.end(), [](Vec2 p) { return p.x < 540; }));
}

struct PageCase {
    const char* name;
    MovementDirection direction;
    bool readerDragsFirst;  // the reader left the next page part of the way in before the monkey
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class MonkeyOnAPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(MonkeyOnAPage, TurnsNoPageAndTheNextTurnIsReportedInTheFrameItWasWithoutIt) {
    const PageCase& c = GetParam();
    const bool across = c.direction == MovementDirection::Horizontal;
    auto readerDrag = [&](Phone& phone) {
        if (c.readerDragsFirst)
            phone.drag(across ? Vec2{250, 0} : Vec2{0, -450}, across ? Vec2{-300, 0} : Vec2{0, 400}, 10);
    };
    // Without the monkey.
    long expected = 0;
    {
        Phone phone;
        phone.book(c.direction, 4);
        readerDrag(phone);
        expected = phone.turn(c.direction);
        ASSERT_GT(expected, 0);
        ASSERT_EQ(phone.reports, std::vector<int>{1});
    }
    long movedSome = 0, stoppedShort = 0;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        Phone phone;
        PageScroller* pages = phone.book(c.direction, 4);
        readerDrag(phone);
        const Vec2 before = pages->content->anchoredPosition();
        story::Monkey monkey(seed);
        const long frames = phone.play(monkey, 20);
        const Vec2 after = pages->content->anchoredPosition();
        EXPECT_TRUE(phone.reports.empty())
            << "seed " << seed << ": the monkey turned to page " << phone.reports[0];
        EXPECT_FALSE(phone.seen.back().held);
        // At least the step's frames, and less than one check (0.7 s) more.
        EXPECT_GE(frames, 600);
        EXPECT_LT(frames, 600 + 21);
        if (c.readerDragsFirst) {
            EXPECT_EQ(after, before) << "seed " << seed << ": a page on its way stays put";
        }
        movedSome += !(after == before);
        stoppedShort += monkey.stoppedShort();

        EXPECT_EQ(phone.turn(c.direction), expected) << "seed " << seed;
        EXPECT_EQ(phone.reports, std::vector<int>{1}) << "seed " << seed;
    }
    if (!c.readerDragsFirst) {
        EXPECT_GT(movedSome, 3) << "the monkey drags the pages";
        EXPECT_GT(stoppedShort, 0) << "and stops them short";
    }
}

const PageCase kPageCases[] = {
    {"Across", MovementDirection::Horizontal, false},
    {"Upward", MovementDirection::Vertical, false},
    {"AcrossWithThePageOnItsWay", MovementDirection::Horizontal, true},
    {"UpwardWithThePageOnItsWay", MovementDirection::Vertical, true},
};
INSTANTIATE_TEST_SUITE_P(Monkey, MonkeyOnAPage, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
