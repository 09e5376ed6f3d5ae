/*
 * Plays parsed steps against a live world and reports the first one that fails. Input steps turn
 * paths and canvas points into screen positions, feed them to the engine's input and let the host
 * run frames. Expectations run no frames and compare the world as the last frame left it. Every
 * frame goes through frame(), which also asks the host whether to stop; a stop is remembered and
 * ends the run at the current step. Knowing whether a shot follows lets the runner ask for drawing
 * only on the frame that will be captured.
 */
#include "app/script_runner.hpp"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/node_path.hpp"
#include "engine/input/event_system.hpp"
#include "engine/prefs/prefs_store.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/text_label.hpp"
#include "engine/render/ui_layout.hpp"

namespace story {
using engine::Vec2;

namespace {

// Shows text in the script's own quoted form, so a label with a line break stays on one line of
// the message.
std::string describeText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out + "\"";
}

// Values compare as numbers (within 0.001) when both sides read as lists of numbers, else as text.
// A found value that is not a number (nan) equals nothing.
bool sameValue(const std::string& expected, const std::string& found) {
    std::vector<double> a, b;
    if (readNumberList(expected, a) && readNumberList(found, b)) {
        // Once both sides are number lists, a different length is a mismatch, with no second try
        // as text.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!(std::fabs(a[i] - b[i]) <= 0.001)) return false;
        return true;
    }
    // Takes off one pair of surrounding quotes, so abc and "abc" compare as equal.
    auto bare = [](const std::string& s) {
        return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
    };
    return bare(expected) == bare(found);
}

}  // namespace

ScriptRunner::ScriptRunner(engine::World& world, RunnerHost host) : world_(world), host_(std::move(host)) {}

// Must agree with the steps for which runStep() calls frame(): shotFollows() stops its search at
// the first step named here. A monkey step counts only when the host has a monkey to play it.
bool ScriptRunner::runsFrames(const Step& s) const {
    switch (s.kind) {
        case StepKind::Wait:
        case StepKind::TapPoint:
        case StepKind::TapPath:
        case StepKind::DragPoints:
        case StepKind::DragPath:
        case StepKind::Scroll:
        case StepKind::Back:
            return true;
        case StepKind::Monkey:
            return host_.monkey != nullptr;
        default:
            return false;
    }
}

bool ScriptRunner::shotFollows(const std::vector<Step>& steps, size_t i) const {
    // Looks past steps that run no frames, since they leave the picture as it is. In "tap, expect,
    // shot" the tap's last frame is the one captured; in "tap, wait, shot" it is the wait's.
    for (size_t j = i + 1; j < steps.size() && !runsFrames(steps[j]); ++j)
        if (steps[j].kind == StepKind::Shot) return true;
    return false;
}

std::optional<std::string> ScriptRunner::run(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        // Set before the step runs, because frame() reads it while the step is under way.
        shotFollows_ = shotFollows(steps, i);
        auto failure = runStep(s);
        // runStep() ignores the false that its helpers return on a stop, so this is where a stop
        // becomes a failure. It replaces the step's own result.
        if (stopped_) failure = stopReason_;
        if (failure)
            return (s.file.empty() ? "" : s.file + " ") + "line " + std::to_string(s.line) + ": " + s.source +
                   "\n  " + *failure;
    }
    return std::nullopt;
}

bool ScriptRunner::frame(bool lastOfStep) {
    if (stopped_) return false;
    // The request has to come before host_.frame(), as it concerns the frame about to run.
    if (lastOfStep && shotFollows_ && host_.drawNextFrame) host_.drawNextFrame();
    host_.frame();
    // Asked after each frame. False tells the calling loop to give up, and later calls return at
    // once without running a frame.
    if (auto why = host_.stopRequested ? host_.stopRequested() : std::nullopt) {
        stopped_ = true;
        stopReason_ = *why;
        return false;
    }
    return true;
}

// Brings the layout up to date before mapping, then uses the first root canvas in draw order. With
// no canvas the point is returned unchanged.
Vec2 ScriptRunner::toScreen(Vec2 canvasPoint) const {
    world_.service<engine::UiLayout>().layoutAll();
    auto canvases = engine::Canvas::rootCanvasesInDrawOrder(world_);
    if (canvases.empty()) return canvasPoint;
    return canvases.front()->canvasToScreen(canvasPoint);
}

Vec2 ScriptRunner::toCanvas(Vec2 screenPoint) const {
    world_.service<engine::UiLayout>().layoutAll();
    auto canvases = engine::Canvas::rootCanvasesInDrawOrder(world_);
    if (canvases.empty()) return screenPoint;
    return canvases.front()->screenToCanvas(screenPoint);
}

std::optional<Vec2> ScriptRunner::centreOf(const std::string& path) const {
    engine::Node* n = resolveNodePath(world_, path);
    if (!n) return std::nullopt;
    // The layout has to run before the rectangle and transform are read, or the centre could be
    // that of an earlier layout.
    world_.service<engine::UiLayout>().layoutAll();
    Vec2 centre = n->localToWorld().apply(n->localRect().center());
    // The node's own canvas maps world points to the screen (world space is root canvas space).
    if (auto* canvas = engine::Canvas::rootCanvasOf(n)) return canvas->canvasToScreen(centre);
    return toScreen(centre);
}

bool ScriptRunner::waitSeconds(float seconds) {
    const auto& clock = world_.clock();
    double until = clock.time() + seconds;
    // Runs at least one frame, however short the wait. The 1e-6 absorbs rounding: with frames of
    // 0.1 s, a wait of 0.3 held as a float lies slightly above 0.3, and without the margin a
    // fourth frame could follow the third.
    do {
        // The virtual clock's next frame lasts exactly the target frame time.
        bool last = !(clock.time() + clock.targetFrameTime() < until - 1e-6);
        if (!frame(last)) return false;
    } while (clock.time() < until - 1e-6);
    return true;
}

// Press and release each get a frame of their own, so the engine sees the pointer down before it
// comes up.
bool ScriptRunner::tapAt(Vec2 screen) {
    engine::Input::pointerDown(screen);
    if (!frame(false)) return false;
    engine::Input::pointerUp(screen);
    return frame(true);
}

bool ScriptRunner::dragBetween(Vec2 from, Vec2 to, float seconds) {
    engine::Input::pointerDown(from);
    if (!frame(false)) return false;
    // Rounds to whole frames: 0.5 s at 60 frames a second gives 30 moves. A drag of 0 seconds
    // still makes one move. The press and the release add a frame each.
    int frames = std::max(1, static_cast<int>(std::lround(seconds / world_.clock().targetFrameTime())));
    for (int k = 1; k <= frames; ++k) {
        // Counts from 1, so the first move already leaves the start and the last has t equal to 1,
        // at the end point.
        float t = static_cast<float>(k) / static_cast<float>(frames);
        engine::Input::pointerMove(from + (to - from) * t);
        if (!frame(false)) return false;
    }
    engine::Input::pointerUp(to);
    return frame(true);
}

std::optional<std::string> ScriptRunner::runStep(const Step& s) {
    const auto& n = s.numbers;
    switch (s.kind) {
        case StepKind::Wait:
            waitSeconds(n[0]);
            return std::nullopt;
        case StepKind::TapPoint:
            tapAt(toScreen({n[0], n[1]}));
            return std::nullopt;
        case StepKind::TapPath: {
            auto c = centreOf(s.path);
            if (!c) return "no node at " + s.path;
            tapAt(*c);
            return std::nullopt;
        }
        case StepKind::DragPoints:
            dragBetween(toScreen({n[0], n[1]}), toScreen({n[2], n[3]}), n[4]);
            return std::nullopt;
        case StepKind::DragPath: {
            auto c = centreOf(s.path);
            if (!c) return "no node at " + s.path;
            // The offset is in canvas units: map both ends through the canvas.
            Vec2 startCanvas = toCanvas(*c);
            dragBetween(*c, toScreen(startCanvas + Vec2{n[0], n[1]}), n[2]);
            return std::nullopt;
        }
        case StepKind::Scroll: {
            // The pointer is moved before the scroll is sent, so the scroll applies at the new
            // place. With neither a point nor a path it stays where the previous step left it.
            if (s.hasPoint) engine::Input::pointerMove(toScreen({n[2], n[3]}));
            if (!s.path.empty()) {
                auto c = centreOf(s.path);
                if (!c) return "no node at " + s.path;
                engine::Input::pointerMove(*c);
            }
            engine::Input::scroll({n[0], n[1]});
            frame(true);
            return std::nullopt;
        }
        case StepKind::Back:
            engine::Input::back();
            frame(true);
            return std::nullopt;
        case StepKind::Monkey: {
            std::vector<engine::Ref<engine::Node>> avoid;
            // Paths are resolved even when the host has no monkey, so a path that leads nowhere
            // fails in every kind of run.
            for (const std::string& path : s.paths) {
                engine::Node* node = resolveNodePath(world_, path);
                if (!node) return "no node at " + path;
                avoid.push_back(node);
            }
            if (host_.monkey)
                host_.monkey->play(world_, n[0], avoid, [this](bool last) { return frame(last); });
            return std::nullopt;
        }
        case StepKind::Shot:
            // A host that takes no shots lets the step pass, whereas a mixer step without a
            // handler fails.
            if (!host_.shot) return std::nullopt;
            return host_.shot(s.path);
        case StepKind::SetMixer:
            if (!host_.setMixer || !host_.setMixer(s.path, n[0])) return "no mixer parameter " + s.path;
            return std::nullopt;
        default:
            // A play step that was not expanded by loadScriptFile() also ends up here and fails as
            // an unknown step.
            return expectation(s);
    }
}

std::optional<std::string> ScriptRunner::expectation(const Step& s) {
    switch (s.kind) {
        case StepKind::ExpectPref: {
            auto& prefs = engine::PrefsStore::current();
            // Checked first because getInt() is given 0 as its default: without this, a missing
            // key would pass an expectation of 0.
            if (!prefs.hasKey(s.path)) return "found no stored " + s.path;
            // A value that lives only in memory would be gone at the next start: it passes only
            // once the store has saved it.
            const int v = prefs.getInt(s.path, 0);
            const std::string found = "found " + std::to_string(v);
            if (v != s.whole)
                return prefs.saved() ? found : found + ", and the store is not saved: " + prefs.saveProblem();
            if (!prefs.saved()) return found + ", but it is not saved: " + prefs.saveProblem();
            return std::nullopt;
        }
        case StepKind::ExpectScene:
            if (world_.sceneName() != s.path) return "found scene \"" + world_.sceneName() + "\"";
            return std::nullopt;
        case StepKind::ExpectActive:
        case StepKind::ExpectInactive: {
            engine::Node* node = resolveNodePath(world_, s.path);
            // A missing node fails both forms; "inactive" means present but not active.
            if (!node) return "no node at " + s.path;
            bool want = s.kind == StepKind::ExpectActive;
            if (node->activeInHierarchy() != want) return want ? "found it inactive" : "found it active";
            return std::nullopt;
        }
        case StepKind::ExpectText: {
            engine::Node* node = resolveNodePath(world_, s.path);
            if (!node) return "no node at " + s.path;
            auto* label = node->getComponent<engine::TextLabel>();
            if (!label) return "no text label on " + s.path;
            if (label->text != s.value) return "found " + describeText(label->text);
            return std::nullopt;
        }
        case StepKind::ExpectPosition: {
            engine::Node* node = resolveNodePath(world_, s.path);
            if (!node) return "no node at " + s.path;
            // Rect nodes are compared by anchored position, others by the x and y of their local
            // position.
            engine::Vec2 at = node->isRect() ? node->anchoredPosition() : node->localPosition().xy();
            // Within a hundredth of a unit: positions come out of floating-point steps.
            if (std::abs(at.x - s.numbers[0]) > 0.01f || std::abs(at.y - s.numbers[1]) > 0.01f) {
                std::ostringstream found;
                found << "found (" << at.x << ", " << at.y << ")";
                return found.str();
            }
            return std::nullopt;
        }
        case StepKind::ExpectField: {
            engine::Node* node = resolveNodePath(world_, s.path);
            if (!node) return "no node at " + s.path;
            // A host without readField gives the same "no field" failure as a field that cannot be
            // found.
            auto found = host_.readField ? host_.readField(node, s.text) : std::nullopt;
            if (!found) return "no field " + s.text + " on " + s.path;
            if (!sameValue(s.value, *found)) return "found " + *found;
            return std::nullopt;
        }
        default:
            return "unknown step";
    }
}

}  // namespace story
