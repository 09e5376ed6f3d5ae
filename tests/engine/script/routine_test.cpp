// Routines on the virtual clock: when waits resume, and what stops a routine and frees its frame.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/script/script.hpp"
#include "tests/engine/script/at_frame.hpp"

using namespace engine;

using testsupport::AtFrame;

namespace {

// Counts the coroutine frames that hold a copy: passed by value, it lives exactly as long as its frame.
struct FrameProbe {
    // Points at a counter owned by the test, which must outlive every frame that holds a probe,
    // since the destructor writes through it.
    int* live;
    explicit FrameProbe(int* l) : live(l) { ++*live; }
    // Declaring the copy constructor suppresses the implicit move, so a probe moved into a
    // coroutine frame is counted as well and the destructor calls balance.
    FrameProbe(const FrameProbe& o) : live(o.live) { ++*live; }
    ~FrameProbe() { --*live; }
};

long frameOf(World* w) { return w->clock().frameCount(); }

// Logs the frame it starts in and the frame at which each wait is over.
Routine awaitAll(World* w, std::vector<RoutineWait> waits, std::vector<long>* log, FrameProbe) {
    // Logged before any wait, so a finished run leaves one entry more than there are waits. The
    // vector of waits is taken by value because the loop goes on reading it after the call that
    // started the routine has returned.
    log->push_back(frameOf(w));
    for (RoutineWait x : waits) {
        co_await x;
        log->push_back(frameOf(w));
    }
}

// The function is taken by value so that the frame owns it through the wait. What the lambda
// captures by reference still has to outlive the routine.
Routine thenCall(RoutineWait x, std::function<void()> f, FrameProbe) {
    co_await x;
    f();
}

class RoutineTest : public ::testing::Test {
protected:
    // The owner sits two levels down, so tests can deactivate or destroy its own node or the one
    // above it.
    RoutineTest() {
        parent = world.createNode("parent");
        node = parent->addChild("node");
        owner = node->addComponent<Component>();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
    // The temporary returned here is counted only until the end of the calling statement; after
    // that, live counts just the copies held in coroutine frames.
    FrameProbe probe() { return FrameProbe(&live); }

    World world;
    Node* parent;
    Node* node;
    Component* owner;
    int live = 0;
};

TEST_F(RoutineTest, WaitsResumeInTheFirstFrameAtWhichTheirTimeHasPassed) {
    struct Case {
        const char* name;
        int fps;
        std::vector<RoutineWait> waits;
        std::vector<long> resumeAfter;  // frames after the start, one per wait
    };
    // A wait ends at the first frame whose elapsed time reaches it: 0.25 s at 10 fps is not over
    // after 0.2 s, so it takes 3 frames. Zero and negative waits still cost one frame. In the
    // chained case 1.7 s is 51 frames at 30 fps, counted from frame 5, which gives 56.
    const Case cases[] = {
        {"0.1 s at 30 fps", 30, {wait(0.1)}, {3}},
        {"0.1 s at 50 fps (frame time rounds down)", 50, {wait(0.1f)}, {5}},
        {"0.25 s at 10 fps", 10, {wait(0.25)}, {3}},
        {"zero", 60, {wait(0)}, {1}},
        {"negative", 60, {wait(-1)}, {1}},
        {"next frame", 60, {nextFrame()}, {1}},
        {"waits in a row count from where each began",
         30,
         {wait(0.1), nextFrame(), wait(0), wait(1.7)},
         {3, 4, 5, 56}},
    };
    for (const Case& c : cases) {
        // Started between frames, and from inside an update (the routine phase of that same frame
        // must not count as a frame waited).
        for (bool fromUpdate : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromUpdate ? ", started in an update" : ""));
            World w;
            w.clock().setTargetFrameRate(c.fps);
            Component* comp = w.createNode("n")->addComponent<Component>();
            // Two steps first make the start frame nonzero, so a result counted from frame 0
            // instead of from the start would show up.
            w.step();
            w.step();
            std::vector<long> log;
            auto begin = [&] { (void)startRoutine(comp, awaitAll(&w, c.waits, &log, probe())); };
            long start = frameOf(&w);
            if (fromUpdate) {
                // The frame count has already advanced when updates run, so the next step's update
                // sees start + 1, and that is the frame in which the starter must fire.
                start += 1;
                w.createNode("starter")->addComponent<AtFrame>(start, begin);
                w.step();
            } else {
                begin();
            }
            // An assertion that ends the test, because log[0] is read next.
            ASSERT_EQ(log.size(), 1u) << "runs synchronously up to its first wait";
            EXPECT_EQ(log[0], start);
            while (frameOf(&w) < start + c.resumeAfter.back() + 5) w.step();
            // Absolute frames: with a start of 2, the chained case expects 2, 5, 6, 7, 58. The
            // loop above runs five frames past the last one, so a surplus resume would add an
            // entry and fail.
            std::vector<long> expected{start};
            for (long f : c.resumeAfter) expected.push_back(start + f);
            EXPECT_EQ(log, expected);
            EXPECT_EQ(live, 0) << "a finished routine's frame is freed";
        }
    }
}

TEST_F(RoutineTest, NodeDeactivationStopsItButDisablingTheComponentDoesNot) {
    Component* sibling = parent->addComponent<Component>();
    bool deactivatedRan = false, disabledRan = false;
    RoutineHandle h = startRoutine(owner, thenCall(
                                              wait(0.5), [&] { deactivatedRan = true; }, probe()));
    (void)startRoutine(sibling, thenCall(
                                    wait(0.5), [&] { disabledRan = true; }, probe()));
    world.step();
    EXPECT_EQ(live, 2);

    sibling->setEnabled(false);
    node->setActive(false);
    EXPECT_EQ(live, 1) << "frame freed at deactivation";
    EXPECT_FALSE(h.running());
    // Reactivating the node must not revive the stopped routine, while the steps that follow let
    // the disabled sibling's wait run out.
    node->setActive(true);
    steps(60);
    EXPECT_FALSE(deactivatedRan);
    EXPECT_TRUE(disabledRan);
    EXPECT_EQ(live, 0);

    // Deactivation further up counts as well; starting on an inactive node does nothing at all.
    std::vector<long> log;
    (void)startRoutine(owner, awaitAll(&world, {wait(0.1)}, &log, probe()));
    parent->setActive(false);
    (void)startRoutine(owner, awaitAll(&world, {wait(0.1)}, &log, probe()));
    steps(30);
    // The single entry is from the routine started before the deactivation. The second never ran
    // even its first line, and its frame is gone too.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(live, 0);
}

// Destroys what it is given, optionally from inside the routine, then waits.
Routine destroyThenWait(Object* target, bool* reached, FrameProbe) {
    // Null when the test destroys the target from outside. Otherwise the routine destroys its own
    // owner while running and is expected to get no further than the wait below.
    if (target) destroy(target);
    co_await nextFrame();
    *reached = true;
}

TEST_F(RoutineTest, OwnerDestructionStopsIt) {
    struct Case {
        const char* name;
        int target;  // 0: the component, 1: its node, 2: the node above
        bool fromInside;
    };
    const Case cases[] = {
        {"component", 0, false},
        {"its node", 1, false},
        {"a node above", 2, false},
        {"component, by its own routine", 0, true},
        {"node above, by the owner's own routine", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Node* top = w.createNode("top");
        Node* n = top->addChild("n");
        Component* comp = n->addComponent<Component>();
        Object* target = c.target == 0   ? static_cast<Object*>(comp)
                         : c.target == 1 ? static_cast<Object*>(n)
                                         : top;
        bool reached = false;
        RoutineHandle h =
            startRoutine(comp, destroyThenWait(c.fromInside ? target : nullptr, &reached, probe()));
        // By now the routine is suspended in its wait, since starting it ran it up to there.
        if (!c.fromInside) destroy(target);
        EXPECT_FALSE(h.running());
        w.step();
        EXPECT_FALSE(reached);
        // The handle must report the stop at once, but the frame count is checked only after a
        // step. The second step catches a resume that comes late.
        EXPECT_EQ(live, 0);
        w.step();
        EXPECT_FALSE(reached);
    }
}

Routine child(World* w, std::vector<long>* log, FrameProbe) {
    log->push_back(frameOf(w));
    co_await wait(0.05);
    log->push_back(frameOf(w));
}

Routine parentRoutine(World* w, std::vector<long>* log, FrameProbe p) {
    // Passing the probe on gives the child's frame its own copy, so live covers both frames while
    // the child waits.
    co_await child(w, log, p);
    log->push_back(-frameOf(w));  // negative: the parent's own entries
    co_await nextFrame();
    log->push_back(-frameOf(w));
}

TEST_F(RoutineTest, AwaitedRoutinesRunInPlaceAndStopWithTheOneAwaitingThem) {
    world.clock().setTargetFrameRate(60);
    std::vector<long> log;
    RoutineHandle h = startRoutine(owner, parentRoutine(&world, &log, probe()));
    EXPECT_EQ(log, (std::vector<long>{0}));
    EXPECT_GT(live, 0);
    steps(5);
    // The child starts within the start call at frame 0 and its 0.05 s wait ends at frame 3. The
    // parent goes on in that same frame (-3), then waits one more (-4).
    EXPECT_EQ(log, (std::vector<long>{0, 3, -3, -4}));
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(h.running());

    log.clear();
    h = startRoutine(owner, parentRoutine(&world, &log, probe()));
    world.step();
    EXPECT_TRUE(h.running());
    h.stop();
    EXPECT_EQ(live, 0) << "stopping frees the awaited routine's frame too";
    steps(5);
    // This run starts at frame 5 and is stopped at frame 6, before the child's wait would end at
    // frame 8, so only the first entry exists.
    EXPECT_EQ(log, (std::vector<long>{5}));
}

// Starts a routine on another component, then waits itself; its own entries are 1000 + frame.
Routine starter(Component* other, std::vector<long>* log, World* w, FrameProbe p) {
    (void)startRoutine(other, awaitAll(w, {wait(0.1)}, log, p));
    log->push_back(1000 + frameOf(w));
    co_await wait(1);
    log->push_back(1000 + frameOf(w));
}

TEST_F(RoutineTest, StartedRoutinesAreTheirOwnAndStopByOwner) {
    world.clock().setTargetFrameRate(10);
    Component* other = parent->addComponent<Component>();
    std::vector<long> log;
    RoutineHandle h = startRoutine(owner, starter(other, &log, &world, probe()));
    EXPECT_EQ(log, (std::vector<long>{0, 1000}))
        << "the started one runs up to its wait before its starter goes on";
    h.stop();
    // Twenty steps go well past frame 10, where the starter would have logged 1010 had it not been
    // stopped.
    steps(20);
    EXPECT_EQ(log, (std::vector<long>{0, 1000, 1})) << "stopping the starter leaves the started one running";

    log.clear();
    (void)startRoutine(owner, awaitAll(&world, {wait(1)}, &log, probe()));
    (void)startRoutine(owner, awaitAll(&world, {wait(1)}, &log, probe()));
    (void)startRoutine(other, awaitAll(&world, {wait(1)}, &log, probe()));
    stopRoutines(owner);
    EXPECT_EQ(live, 1);
    steps(20);
    // All three log their start at frame 20. The two on the owner are stopped, and the one on the
    // other component finishes its second at frame 30.
    EXPECT_EQ(log, (std::vector<long>{20, 20, 20, 30}));
}

// Stops itself in one of three ways, then carries on to its next wait.
Routine stopsItself(Component* self, int how, std::vector<int>* log, FrameProbe) {
    // Waiting first means the stop happens in a step resumed by the world, not inside the
    // startRoutine call.
    co_await nextFrame();
    if (how == 0) stopRoutines(self);
    if (how == 1) self->node()->setActive(false);
    if (how == 2) destroy(self);
    log->push_back(1);  // a step that has begun runs to its end
    co_await nextFrame();
    log->push_back(2);
}

TEST_F(RoutineTest, RoutineThatStopsItselfEndsAtItsNextWait) {
    for (int how : {0, 1, 2}) {
        SCOPED_TRACE(how);
        World w;
        Component* c = w.createNode("n")->addComponent<Component>();
        std::vector<int> log;
        RoutineHandle h = startRoutine(c, stopsItself(c, how, &log, probe()));
        w.step();
        EXPECT_FALSE(h.running());
        w.step();
        w.step();
        // The entry 1 shows that the step in progress was completed; a 2 would mean the routine
        // had resumed after stopping itself.
        EXPECT_EQ(log, (std::vector<int>{1}));
        EXPECT_EQ(live, 0);
    }
}

TEST(RoutineLifetimeTest, FramesAreFreedWhenTheWorldGoesOrARoutineIsNeverStarted) {
    // Declared outside the block so that it outlives the world, whose destruction frees the
    // waiting frames and so writes to this counter.
    int live = 0;
    {
        World w;
        Component* c = w.createNode("n")->addComponent<Component>();
        std::vector<long> log;
        (void)startRoutine(c, awaitAll(&w, {wait(100)}, &log, FrameProbe(&live)));
        (void)startRoutine(c, parentRoutine(&w, &log, FrameProbe(&live)));
        { Routine unused = awaitAll(&w, {}, &log, FrameProbe(&live)); }
        EXPECT_GT(live, 0);
        // One step cannot end the 100 s wait, so at least that routine is still suspended when the
        // world is destroyed.
        w.step();
    }
    EXPECT_EQ(live, 0);
}

}  // namespace
