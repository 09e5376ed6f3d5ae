// Plays a parsed headless script against the running world: turns taps and
// drags into pointer input in screen pixels, steps frames on the virtual
// clock, and checks expectations. The first failed expectation stops the run
// with a message that names the script line and what was found. The frame
// before a screenshot is the one it asks the host to draw; a stop request
// (a signal) ends the run between two frames. A `monkey` step hands its frames to the
// host's monkey, when there is one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/monkey.hpp"
#include "app/script.hpp"
#include "engine/core/world.hpp"

namespace story {

/// What the runner needs from the program around it.
struct RunnerHost {
    /// Runs one frame (the world's step plus whatever the program does around it).
    std::function<void()> frame;
    /// Asks for the next frame to be drawn (a screenshot reads it); may be empty when every frame is.
    std::function<void()> drawNextFrame;
    /// Why the run must stop now (a signal's name), or nothing; asked after every frame.
    std::function<std::optional<std::string>()> stopRequested;
    /// Writes a screenshot; an error message, or nothing on success.
    std::function<std::optional<std::string>(const std::string& name)> shot;
    /// Sets an exposed mixer parameter; false when there is no such parameter.
    std::function<bool(const std::string& param, float db)> setMixer;
    /// Reads a registered field of a component on a node as text ("Type.field"); nothing when
    /// the type or field is unknown or the node has no such component.
    std::function<std::optional<std::string>(engine::Node*, const std::string& typeAndField)> readField;
    /// Plays the `monkey` steps; without one they do nothing (not even a frame).
    Monkey* monkey = nullptr;
};

class ScriptRunner {
public:
    ScriptRunner(engine::World& world, RunnerHost host);

    /// Runs every step; the first failure is returned as a message, nothing when all passed.
    std::optional<std::string> run(const std::vector<Step>& steps);
    /// After run(): whether it ended because a stop was requested (its message says why).
    bool stopped() const { return stopped_; }

private:
    std::optional<std::string> runStep(const Step& s);
    std::optional<std::string> expectation(const Step& s);
    bool runsFrames(const Step& s) const;
    /// Whether a screenshot comes after step `i` before any step that runs a frame.
    bool shotFollows(const std::vector<Step>& steps, size_t i) const;
    /// One frame; the last one of a step is drawn when a screenshot comes before the next frame.
    /// False once a stop was requested.
    bool frame(bool lastOfStep);
    bool waitSeconds(float seconds);
    bool dragBetween(engine::Vec2 fromScreen, engine::Vec2 toScreen, float seconds);
    bool tapAt(engine::Vec2 screen);
    /// Canvas units of the scene's root canvas to screen pixels.
    engine::Vec2 toScreen(engine::Vec2 canvasPoint) const;
    engine::Vec2 toCanvas(engine::Vec2 screenPoint) const;
    /// The centre of a node's rect in screen pixels, or nothing when the path finds no node.
    std::optional<engine::Vec2> centreOf(const std::string& path) const;

    engine::World& world_;
    RunnerHost host_;
    bool shotFollows_ = false;  // a screenshot comes after this step, before any other frame
    bool stopped_ = false;
    std::string stopReason_;
};

}  // namespace story
