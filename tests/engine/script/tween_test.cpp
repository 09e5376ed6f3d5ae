// Tweens on the virtual clock: in which frames they update and complete, and how they die.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/script/script.hpp"
#include "tests/engine/script/at_frame.hpp"

using namespace engine;

using testsupport::AtFrame;

namespace {

// Steps a world by hand at 10 frames per second and checks in which frames a tween's callbacks
// fire. The callbacks append an Event with the current frame number to a log, so the order and
// number of entries show the whole life of a tween. The fixture supplies the world, an owner node
// and a ready-made logging tween; the table-driven tests vary how a tween is started and how its
// owner dies. Logs are captured by reference, so they must outlive the tweens that write to them.
struct Event {
    long frame;
    bool complete;
    float value;
};

// Suspends before calling f, so f runs from inside the resumed routine and not from the
// startRoutine call. Taking f by value keeps a copy in the coroutine across the suspension.
Routine runNextFrame(std::function<void()> f) {
    co_await nextFrame();
    f();
}

// Neither a node nor a component, so no world owns it and the test has to destroy it itself.
class Thing : public Object {};

// 10 fps, so frame k is at 0.1 * k seconds.
class TweenTest : public ::testing::Test {
protected:
    TweenTest() {
        world.clock().setTargetFrameRate(10);
        owner = world.createNode("owner");
    }
    long frame() { return world.clock().frameCount(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
    /// A tween from 10 to 30 that logs into `log`.
    TweenBuilder logged(Object* o, float seconds, std::vector<Event>& log) {
        // Returning the builder lets a test still chain a delay or an easing onto the logging
        // tween.
        return tween(o, 10.f, 30.f, seconds)
            .onUpdate([this, &log](float v) {
                log.push_back({frame(), false, v});
            })
            .onComplete([this, &log] {
                // A completion carries no value, so 0 is only a filler; tests tell it from an
                // update by the flag.
                log.push_back({frame(), true, 0});
            });
    }

    World world;
    Node* owner;
};

enum class StartIn { BetweenFrames, Update, Routine, Completion };

struct TimingCase {
    const char* name;
    StartIn start;
    float delay, duration;
    // Both count from the frame in which the case begins. With a delay of 0.3 s and a duration of
    // 0.5 s, three frames pass, the updates fall in frames 4 to 8, and the completion is in frame
    // 8 too.
    long first, last;  // frames of the first and the last update
};

TEST_F(TweenTest, UpdatesEveryFrameFromTheNextOneAndCompletesRightAfterTheEndValue) {
    const TimingCase cases[] = {
        {"plain", StartIn::BetweenFrames, 0, 0.5f, 1, 5},
        {"delayed", StartIn::BetweenFrames, 0.3f, 0.5f, 4, 8},
        {"zero duration", StartIn::BetweenFrames, 0, 0, 1, 1},
        {"zero duration, delayed", StartIn::BetweenFrames, 0.2f, 0, 3, 3},
        {"started in an update", StartIn::Update, 0, 0.5f, 2, 6},
        {"started in a routine", StartIn::Routine, 0, 0.5f, 2, 6},
        {"started in a completion", StartIn::Completion, 0, 0.5f, 2, 6},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Event> log;
        auto begin = [&] { logged(owner, c.duration, log).delay(c.delay); };
        Node* n = world.createNode("starter");
        // The world is shared by the cases and its frame count runs on, so expectations are
        // relative to this. The first case takes 8 steps plus 1, which puts the second one's base
        // 9 frames later.
        const long base = frame();
        switch (c.start) {
            case StartIn::BetweenFrames:
                begin();
                break;
            case StartIn::Update:
                // The tween starts during frame base + 1, and its first update is expected one
                // frame later, in base + 2.
                n->addComponent<AtFrame>(base + 1, begin);
                break;
            case StartIn::Routine:
                (void)startRoutine(n->addComponent<Component>(), runNextFrame(begin));
                break;
            case StartIn::Completion:
                // A zero-length tween completes in base + 1, so `begin` runs inside its completion
                // callback. The new tween must wait for base + 2 and not be updated in the same
                // pass.
                tween(owner, 0, 1, 0).onComplete(begin);
                break;
        }
        // Three frames more than needed, so that a surplus update or a second completion would
        // show up in the log size.
        steps(static_cast<int>(c.last) + 3);

        // One entry per frame from first to last, plus the completion: 5 - 1 + 2 = 6 for the plain
        // case. It is an assertion because the index log.size() - 2 below relies on it.
        ASSERT_EQ(log.size(), static_cast<size_t>(c.last - c.first + 2));
        for (size_t i = 0; i + 1 < log.size(); ++i) {
            EXPECT_FALSE(log[i].complete);
            EXPECT_EQ(log[i].frame, base + c.first + static_cast<long>(i));
            // A zero duration would divide by zero here; its single update is covered by the end
            // value check below. For 0.5 s the first update is already at progress 0.2, which
            // gives 14, so the start value 10 is never reported.
            if (c.duration > 0) {
                float progress = std::min(1.f, (i + 1) * 0.1f / c.duration);
                EXPECT_NEAR(log[i].value, 10.f + 20.f * progress, 1e-4f) << "update " << i;
            }
        }
        EXPECT_EQ(log[log.size() - 2].value, 30.f) << "the last update gets exactly the end value";
        EXPECT_TRUE(log.back().complete);
        EXPECT_EQ(log.back().frame, base + c.last);
        destroy(n);
        world.step();
    }
}

TEST_F(TweenTest, ValuesFollowTheEasing) {
    std::vector<Event> log;
    logged(owner, 0.4f, log).ease(Ease::OutBounce);
    steps(4);
    ASSERT_EQ(log.size(), 5u);
    // The bounce curve at progress 0.25, 0.5, 0.75 and 1. The first gives 10 + 20 * 0.47265625 =
    // 19.453125. The fifth log entry is the completion.
    const float expected[] = {0.47265625f, 0.765625f, 0.97265625f, 1.f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(log[i].value, 10.f + 20.f * expected[i], 1e-4f) << "frame " << i + 1;
}

enum class Kill { BetweenFrames, InBehaviour, InOwnUpdate };

// The tween would need 10 updates to finish and loses its owner after 3. Each case has a world of
// its own, so nothing left by an earlier kill can affect the running count.
TEST_F(TweenTest, DiesWithItsOwner) {
    struct Case {
        const char* name;
        int owner;   // 0: node, 1: component, 2: free-standing object
        int target;  // 0: the owner, 1: the node above the owner's node
        Kill when;
    };
    const Case cases[] = {
        {"node", 0, 0, Kill::BetweenFrames},
        {"component", 1, 0, Kill::BetweenFrames},
        {"component under a destroyed node", 1, 1, Kill::InBehaviour},
        {"node destroyed in the behaviour phase", 0, 0, Kill::InBehaviour},
        {"free-standing object", 2, 0, Kill::BetweenFrames},
        {"owner destroyed by the tween's own update", 0, 0, Kill::InOwnUpdate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.clock().setTargetFrameRate(10);
        Node* parent = w.createNode("parent");
        Node* child = parent->addChild("child");
        Component* comp = child->addComponent<Component>();
        Thing* thing = makeObject<Thing>();
        Object* o = c.owner == 0   ? static_cast<Object*>(child)
                    : c.owner == 1 ? static_cast<Object*>(comp)
                                   : thing;
        Object* target = c.target == 1 ? parent : o;
        // The free-standing object belongs to no node, so it is destroyed on the spot; nodes and
        // components go through the world's destroy.
        auto kill = [&] { c.owner == 2 ? destroyNow(target) : destroy(target); };

        int updates = 0, completions = 0;
        TweenHandle h = tween(o, 0, 1, 1.0f)
                            .onUpdate([&](float) {
                                // Destroys the owner while its tween is in the middle of a
                                // callback; that update still counts, but neither another update
                                // nor a completion may follow.
                                if (++updates == 3 && c.when == Kill::InOwnUpdate) kill();
                            })
                            .onComplete([&] { ++completions; });
        w.step();
        w.step();
        w.step();
        if (c.when == Kill::BetweenFrames) kill();
        // Frame 4 is the next step. The count must stay at 3, so an owner destroyed in the
        // behaviour phase already loses that same frame's tween update.
        if (c.when == Kill::InBehaviour) w.createNode("killer")->addComponent<AtFrame>(4, kill);
        EXPECT_EQ(updates, 3);
        // Twelve more frames go past frame 10, where a surviving tween would have completed.
        for (int i = 0; i < 12; ++i) w.step();
        EXPECT_EQ(updates, 3);
        EXPECT_EQ(completions, 0);
        EXPECT_FALSE(h.running());
        EXPECT_EQ(w.service<TweenService>().runningCount(), 0u);
        if (c.owner != 2) destroyNow(thing);
    }
}

TEST_F(TweenTest, CancelStopsOnlyWhatItNames) {
    Node* other = world.createNode("other");
    std::vector<Event> a, b, c, d;
    TweenHandle ha = logged(owner, 1.f, a);
    logged(owner, 1.f, b);
    logged(other, 0.3f, c);
    // Cancelled from its own last update: no completion.
    TweenHandle hd;
    // The handle is declared first because the update lambda refers to it. It is assigned before
    // the first step, and updates start no earlier than that.
    hd = tween(other, 0, 1, 0.2f)
             .onUpdate([&](float v) {
                 d.push_back({frame(), false, v});
                 // The exact comparison works because the last update passes exactly the end
                 // value.
                 if (v == 1.f) hd.cancel();
             })
             .onComplete([&] {
                 d.push_back({frame(), true, 0});
             });
    world.step();
    ha.cancel();
    EXPECT_FALSE(ha.running());
    world.step();
    // By now only `b` is left on this owner, with two updates logged; `c` belongs to the other
    // node and gets its 3 updates and completion.
    cancelTweens(owner);
    steps(5);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 2u);
    ASSERT_EQ(c.size(), 4u) << "another owner's tween runs on";
    EXPECT_TRUE(c.back().complete);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_FALSE(d.back().complete);
    EXPECT_EQ(world.service<TweenService>().runningCount(), 0u);
}

TEST_F(TweenTest, WithoutALiveOwnerNothingRuns) {
    int calls = 0;
    TweenHandle none = tween(nullptr, 0, 1, 0).onUpdate([&](float) { ++calls; });
    // Destroyed before the second tween is made, so that one starts on an owner that is already
    // dying. Both tweens have zero length, so a single frame would be enough for a wrong call to
    // show.
    destroy(owner);
    TweenHandle dying = tween(owner, 0, 1, 0).onComplete([&] { ++calls; });
    steps(2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(none.running());
    EXPECT_FALSE(dying.running());
}

TEST_F(TweenTest, KeepsRunningWhileItsOwnerIsInactive) {
    std::vector<Event> log;
    logged(owner, 0.3f, log);
    // Inactive before the first step, so all three updates and the completion happen on an
    // inactive owner.
    owner->setActive(false);
    steps(3);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log.back().complete);
}

}  // namespace
