#include "app/monkey.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/screen.hpp"
#include "engine/input/event_system.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/ui_layout.hpp"
#include "engine/script/routine.hpp"
#include "game/chapter/page_scroller.hpp"

namespace story {
using engine::Vec2;

namespace {

constexpr float kNoPageAhead = std::numeric_limits<float>::infinity();

// splitmix64: spreads the seed, so that the monkey's draws are not the story's own (engine::Random
// runs a generator of its own from the same seed).
uint64_t mix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

void collectScrollers(engine::Node* node, std::vector<engine::Ref<PageScroller>>& out) {
    for (PageScroller* s : node->getComponents<PageScroller>()) out.emplace_back(s);
    for (const auto& child : node->children()) collectScrollers(child.get(), out);
}

// A screen point in a node's local space, through the canvas the node is drawn on.
Vec2 toLocal(const engine::World& world, engine::Node* node, Vec2 screen) {
    engine::Canvas* canvas = engine::Canvas::rootCanvasOf(node);
    if (!canvas) {
        auto roots = engine::Canvas::rootCanvasesInDrawOrder(world);
        canvas = roots.empty() ? nullptr : roots.front();
    }
    return node->worldToLocal(canvas ? canvas->screenToCanvas(screen) : screen);
}

// How far the scroller's content may still move forward before the next page is within the
// margin of its place; infinite when no page lies ahead.
float roomAhead(const PageScroller& s) {
    engine::Node* content = s.content.get();
    if (!content || s.pageCount() == 0) return kNoPageAhead;
    bool across = s.movementDirection == MovementDirection::Horizontal;
    Vec2 at = content->anchoredPosition();
    float pitch = across ? PageScroller::kPageWidth : PageScroller::kPageHeight;
    float progress = across ? s.pagePosition(0) - at.x : at.y - s.pagePosition(0);
    // The page the content shows or has moved past; a content at rest on a page counts as on it.
    int shown = static_cast<int>(std::floor(progress / pitch + 0.01f));
    int ahead = shown + 1;
    if (ahead >= s.pageCount()) return kNoPageAhead;
    return across ? at.x - s.pagePosition(ahead) : s.pagePosition(ahead) - at.y;
}

}  // namespace

// One play: the world, the frames of the step and what its gestures share.
struct Monkey::Run {
    // A page scroller as the monkey finds it.
    struct Watch {
        engine::Ref<PageScroller> scroller;
        /// A page was on its way when the step began (a settle pending from the reader's drag):
        /// the monkey leaves it where it is, and the step lasts whole checks, so that the checks
        /// fall as they would without it.
        bool onItsWay = false;
        bool waiting = false;  // as of the last frame
        long since = -1;       // the frame of the step in which the monkey set the page moving
    };

    Run(engine::World& w, const Frame& f, const std::vector<engine::Ref<engine::Node>>& a)
        : world(w), frame(f), avoid(a) {}
    engine::World& world;
    const Frame& frame;
    const std::vector<engine::Ref<engine::Node>>& avoid;
    long framesRun = 0;
    long framesLeft = 0;
    float pixelsPerUnit = 1;
    std::vector<Watch> watches;
    bool stopped = false;

    /// Runs a frame of the step; false when the run must stop or the step has no frame left.
    bool step() {
        if (framesLeft <= 0 || stopped) return false;
        --framesLeft;
        if (!frame(framesLeft == 0)) stopped = true;
        ++framesRun;
        observe();
        return !stopped;
    }
    /// The frames a gesture may use: the step's last frame is always a quiet one.
    long budget() const { return framesLeft - 1; }
    float seconds(long frames) const { return static_cast<float>(frames) * world.clock().targetFrameTime(); }
    long frames(float seconds) const {
        return std::max(1L, std::lround(seconds / world.clock().targetFrameTime()));
    }

    /// Finds the page scrollers of the scene: those that are new (after a scene load) join.
    void findScrollers() {
        std::vector<engine::Ref<PageScroller>> found;
        for (engine::Node* root : world.roots()) collectScrollers(root, found);
        for (auto& ref : found) {
            bool known = false;
            for (auto& w : watches) known = known || w.scroller.get() == ref.get();
            if (!known) {
                bool waiting = ref->waiting();
                watches.push_back({ref, waiting, waiting, -1});
            }
        }
    }
    void observe() {
        for (auto& w : watches) {
            PageScroller* s = w.scroller.get();
            bool now = s && s->waiting();
            if (now && !w.waiting && !w.onItsWay) w.since = framesRun - 1;
            if (!now) {
                w.since = -1;
                w.onItsWay = false;
            }
            w.waiting = now;
        }
    }
    /// The scroller whose checks the step must keep in step, if one is waiting.
    const Watch* waitingOne() const {
        for (const auto& w : watches)
            if (w.waiting && w.scroller) return &w;
        return nullptr;
    }
    /// How far a scroller's page may still be moved: nothing for a page already on its way, nor
    /// for any other scroller while one waits (it would start checks of its own).
    float room(const Watch& w) const {
        PageScroller* s = w.scroller.get();
        if (!s) return kNoPageAhead;
        const Watch* held = waitingOne();
        if (w.onItsWay || (held && held != &w)) return 0;
        return roomAhead(*s);
    }

    bool inside(Vec2 p) const {
        return p.x >= 1 && p.y >= 1 && p.x <= static_cast<float>(engine::Screen::width() - 1) &&
               p.y <= static_cast<float>(engine::Screen::height() - 1);
    }
    /// How far a straight line from `p` may go along the unit vector `dir` inside the screen.
    float roomAlong(Vec2 p, Vec2 dir) const {
        float w = static_cast<float>(engine::Screen::width() - 1);
        float h = static_cast<float>(engine::Screen::height() - 1);
        float t = kNoPageAhead;
        if (dir.x > 1e-6f) t = std::min(t, (w - p.x) / dir.x);
        if (dir.x < -1e-6f) t = std::min(t, (1 - p.x) / dir.x);
        if (dir.y > 1e-6f) t = std::min(t, (h - p.y) / dir.y);
        if (dir.y < -1e-6f) t = std::min(t, (1 - p.y) / dir.y);
        return std::max(t, 0.0f);
    }
    bool avoided(Vec2 screen) const {
        for (const auto& ref : avoid)
            if (engine::Node* n = ref.get();
                n && n->activeInHierarchy() && n->localRect().contains(toLocal(world, n, screen)))
                return true;
        return false;
    }
    /// The least room ahead of any page once the pointer of a drag pressed at `press` has moved
    /// from `from` to `to`. A drag moves a page at most as far as the pointer moves (in the
    /// scroller's units), and once by all of it from the press to `beyondThreshold`, where the
    /// drag begins.
    float roomAfterMove(Vec2 press, Vec2 beyondThreshold, Vec2 from, Vec2 to) const {
        float least = kNoPageAhead;
        for (const auto& w : watches) {
            PageScroller* s = w.scroller.get();
            if (!s || !s->node()) continue;
            auto local = [&](Vec2 p) { return toLocal(world, s->node(), p); };
            float used = distance(local(to), local(from)) + distance(local(beyondThreshold), local(press));
            least = std::min(least, room(w) - used);
        }
        return least;
    }
    /// Whether `notches` of the wheel could bring a page within the margin of its place.
    bool scrollFits(float notches) const {
        for (const auto& w : watches)
            if (PageScroller* s = w.scroller.get())
                if (room(w) - std::abs(notches) * s->scrollSensitivity <= kPageMargin) return false;
        return true;
    }
    /// Frames to add to the step so that a waiting scroller's checks fall as they would without it.
    long framesToKeepInStep() const {
        const Watch* w = waitingOne();
        if (!w || (!w->onItsWay && w->since < 0)) return 0;
        long period = engine::waitFrames(PageScroller::kSettleCheck, world.clock().targetFrameRate());
        long total = framesRun + framesLeft;
        // On its way: whole checks. Set moving at frame `since`: as if by the next step's first move,
        // one frame after its press: total + 1 - since whole checks.
        long want = w->onItsWay ? 0 : ((w->since - 1) % period + period) % period;
        return ((want - total) % period + period) % period;
    }
};

Monkey::Monkey(uint64_t seed) : seed_(seed), state_(seed ^ 0x6d6f6e6b6579ull) {}

uint64_t Monkey::next() { return mix(state_); }

float Monkey::uniform(float lo, float hi) {
    double unit = static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
    return lo + static_cast<float>(unit) * (hi - lo);
}

void Monkey::note(std::string what) {
    ++gestures_;
    recent_.push_back(std::move(what));
    if (recent_.size() > 8) recent_.pop_front();
}

std::string Monkey::recentGestures() const {
    std::string out;
    for (const auto& g : recent_) out += g + "\n";
    return out;
}

namespace {

std::string gestureAt(const char* what, Vec2 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s at (%.0f, %.0f) px", what, p.x, p.y);
    return buf;
}

}  // namespace

bool Monkey::play(engine::World& world, float seconds, const std::vector<engine::Ref<engine::Node>>& avoid,
                  const Frame& frame) {
    Run run(world, frame, avoid);
    run.framesLeft = run.frames(seconds);
    run.findScrollers();
    while (run.framesLeft > 1 && !run.stopped) {
        // Fresh for every gesture: a scene load or a page handed on changes them.
        world.service<engine::UiLayout>().layoutAll();
        auto canvases = engine::Canvas::rootCanvasesInDrawOrder(world);
        run.pixelsPerUnit = canvases.empty() ? 1 : std::max(canvases.front()->scaleFactor(), 0.01f);
        run.findScrollers();

        int pick = below(100);
        bool going = pick < 28   ? tap(run)
                     : pick < 33 ? (tap(run) && tap(run))
                     : pick < 41 ? longPress(run)
                     : pick < 61 ? drag(run, 15, 150, 0.05f, 0.35f, false)
                     : pick < 87 ? drag(run, 200, 1000, 0.2f, 1.5f, true)
                                 : scroll(run);
        if (going) pause(run);
    }
    // The quiet end: the last frame, and those that keep a moved page's checks in step.
    if (!run.stopped) run.framesLeft += run.framesToKeepInStep();
    while (run.step()) {}
    return !run.stopped;
}

bool Monkey::pressPoint(const Run& run, Vec2& out) {
    for (int tries = 0; tries < 32; ++tries) {
        Vec2 p{uniform(1.0f, static_cast<float>(engine::Screen::width() - 1)),
               uniform(1.0f, static_cast<float>(engine::Screen::height() - 1))};
        if (!run.avoided(p)) {
            out = p;
            return true;
        }
    }
    return false;
}

bool Monkey::tap(Run& run) {
    Vec2 p;
    if (!pressPoint(run, p)) return run.step();
    if (run.budget() < 2) return run.step();
    note(gestureAt("tap", p));
    engine::Input::pointerDown(p);
    if (!run.step()) return false;
    engine::Input::pointerUp(p);
    return run.step();
}

bool Monkey::longPress(Run& run) {
    Vec2 p;
    if (!pressPoint(run, p)) return run.step();
    long hold = std::min(run.frames(uniform(0.3f, 1.5f)), run.budget() - 1);
    if (hold < 1) return run.step();
    char buf[96];
    std::snprintf(buf, sizeof buf, " for %.2f s", run.seconds(hold));
    note(gestureAt("long press", p) + buf);
    engine::Input::pointerDown(p);
    for (long i = 0; i < hold; ++i)
        if (!run.step()) return false;
    engine::Input::pointerUp(p);
    return run.step();
}

bool Monkey::drag(Run& run, float minUnits, float maxUnits, float minSeconds, float maxSeconds,
                  bool mayBend) {
    Vec2 from;
    if (!pressPoint(run, from)) return run.step();
    // Mostly along an axis, as a reader swipes; now and then any way.
    constexpr float kTurn = 6.2831853f;
    float angle =
        chance(0.6f) ? static_cast<float>(below(4)) * kTurn / 4 + uniform(-0.25f, 0.25f) : uniform(0, kTurn);
    float pixels = uniform(minUnits, maxUnits) * run.pixelsPerUnit;
    Vec2 dir{std::cos(angle), -std::sin(angle)};
    // Kept inside the screen: shortened where it would leave it, or turned round when the other
    // way has more room.
    float room = run.roomAlong(from, dir), back = run.roomAlong(from, dir * -1.0f);
    if (room < pixels && back > room) {
        dir = dir * -1.0f;
        room = back;
    }
    Vec2 to = from + dir * std::min(pixels, room);
    // A bent drag turns at a point off the straight line, as a thumb's arc does.
    Vec2 bend = (from + to) * 0.5f;
    bool bent = mayBend && chance(0.4f);
    if (bent) {
        Vec2 normal{-(to - from).y, (to - from).x};
        bend = bend + normal * uniform(-0.4f, 0.4f);
        if (!run.inside(bend)) bent = false, bend = (from + to) * 0.5f;
    }
    long moves = std::min(run.frames(uniform(minSeconds, maxSeconds)), run.budget() - 2);
    if (moves < 1) return run.step();
    auto along = [&](float t) {
        if (!bent) return from + (to - from) * t;
        // A quadratic curve through the bend's control point.
        return from * ((1 - t) * (1 - t)) + bend * (2 * (1 - t) * t) + to * (t * t);
    };
    // The press-to-drag jump: a page scroller's drag begins at the press, in the frame the
    // pointer passes the drag threshold, and moves by all of it at once.
    float threshold = run.world.service<engine::InputDispatcher>().dragThreshold();
    Vec2 beyondThreshold = from;
    for (long k = 1; k <= moves; ++k) {
        Vec2 p = along(static_cast<float>(k) / static_cast<float>(moves));
        if (distance(p, from) >= threshold) {
            beyondThreshold = p;
            break;
        }
    }
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s drag (%.0f, %.0f) -> (%.0f, %.0f) px over %.2f s",
                  bent ? "bent" : "straight", from.x, from.y, to.x, to.y, run.seconds(moves));
    note(buf);
    engine::Input::pointerDown(from);
    if (!run.step()) return false;
    Vec2 at = from;
    for (long k = 1; k <= moves; ++k) {
        Vec2 p = along(static_cast<float>(k) / static_cast<float>(moves));
        // Stops short of the next page.
        if (run.roomAfterMove(from, beyondThreshold, at, p) <= kPageMargin) {
            ++stoppedShort_;
            recent_.back() += " (lifted after " + std::to_string(k - 1) + " moves: a page ahead)";
            break;
        }
        engine::Input::pointerMove(p);
        at = p;
        if (!run.step()) return false;
    }
    engine::Input::pointerUp(at);
    return run.step();
}

bool Monkey::scroll(Run& run) {
    Vec2 p;
    if (!pressPoint(run, p)) return run.step();
    int notches = 1 + below(3);
    if (chance(0.5f)) notches = -notches;
    Vec2 delta = chance(0.8f) ? Vec2{0, static_cast<float>(notches)} : Vec2{static_cast<float>(notches), 0};
    long turns = std::min<long>(chance(0.3f) ? 2 + below(4) : 1, run.budget());
    if (turns < 1) return run.step();
    note(gestureAt("scroll", p) + " by " + std::to_string(notches) + (delta.x != 0 ? " across" : " up/down") +
         ", " + std::to_string(turns) + " time(s)");
    engine::Input::pointerMove(p);
    for (long i = 0; i < turns; ++i) {
        // A notch moves a page scroller by its sensitivity: left out when that could reach a page.
        if (!run.scrollFits(static_cast<float>(notches))) {
            ++stoppedShort_;
            recent_.back() += " (left out: a page ahead)";
            return run.step();
        }
        engine::Input::scroll(delta);
        if (!run.step()) return false;
    }
    return true;
}

bool Monkey::pause(Run& run) {
    // Mostly a moment, now and then a reader looking at the page.
    float seconds = chance(0.15f) ? uniform(0.5f, 2) : uniform(0, 0.4f);
    long frames = std::min(std::lround(seconds / run.world.clock().targetFrameTime()), run.budget());
    for (long i = 0; i < frames; ++i)
        if (!run.step()) return false;
    return true;
}

}  // namespace story
