// The headless script language: the steps a test or an author writes to play
// the story without a display (docs/script.md describes it for authors).
// readScriptFile() reads a script's text, parseScript() turns it into steps
// or reports the first line it cannot read: a word in the wrong place, or a
// number that is not finite or lies outside what its step can mean (a wait
// of an hour or more, a preference value with a fraction). Running the steps
// is the runner's job (script_runner.hpp). loadScriptFile() reads a script and
// puts the steps of the scripts it plays (`play FILE`) in their places.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace story {

enum class StepKind {
    Wait,          // wait SECONDS
    TapPoint,      // tap X Y
    TapPath,       // tap PATH
    DragPoints,    // drag X1 Y1 X2 Y2 SECONDS
    DragPath,      // drag PATH DX DY SECONDS
    Scroll,        // scroll DX DY [X Y | PATH]
    Back,          // back (the back key)
    Shot,          // shot NAME
    ExpectPref,    // expect pref KEY VALUE
    ExpectScene,   // expect scene NAME
    ExpectActive,  // expect active PATH
    ExpectInactive,
    ExpectText,      // expect text PATH "..."
    ExpectField,     // expect field PATH:Type.field VALUE
    ExpectPosition,  // expect position PATH X Y (the node's anchored position)
    SetMixer,        // mixer PARAM DB (sets an exposed mixer parameter, as the settings would)
    Play,            // play FILE (another script of the same folder; loadScriptFile puts its steps here)
    Monkey,          // monkey SECONDS [PATH ...] (random input when the run has --monkey; else nothing)
};

struct Step {
    StepKind kind;
    int line = 0;        // 1-based line in the script
    std::string source;  // the line as written, for messages
    std::vector<float> numbers;
    int whole = 0;          // expect pref's value
    std::string path;       // a node path, a pref key, a scene name, a shot name or a mixer parameter
    std::string text;       // expected text, or the field's component type and name ("Type.field")
    std::string value;      // an expected value as written
    bool hasPoint = false;  // scroll at a point
    std::string file;       // the played script the step comes from, for messages; empty: the first
    std::vector<std::string> paths;  // monkey: the nodes its presses keep off
};

struct ParseResult {
    std::vector<Step> steps;
    std::optional<std::string> error;  // "line N: why"
};

ParseResult parseScript(const std::string& text);

/// The numbers in a value as written ("1", "[0.5, 2]", "(1, 2, 3)"); false when some word of it
/// is not a number, or there is none.
bool readNumberList(const std::string& value, std::vector<double>& out);

struct ScriptFile {
    std::string text;
    std::optional<std::string> error;  // why it cannot be read
};
/// Reads a script: a regular file (no folder, pipe or device) of at most kMaxScriptBytes.
ScriptFile readScriptFile(const std::string& path);
inline constexpr size_t kMaxScriptBytes = 1 << 20;

/// Reads and parses the script at `path`, and every script it plays, in place of its `play`
/// step: a played script's shots are named after it ("chapter1-00-quote"), its steps keep its
/// name for messages. A script that plays one of the scripts playing it, or plays scripts more
/// than kMaxPlayDepth deep, is a mistake. The error names the file and line.
ParseResult loadScriptFile(const std::string& path);
inline constexpr int kMaxPlayDepth = 4;

// What the numbers of a step may be.
inline constexpr float kMaxWaitSeconds = 3600;    // wait: more than 0, at most an hour of story time
inline constexpr float kMaxDragSeconds = 60;      // drag: 0 (one move) to a minute
inline constexpr float kMaxCanvasUnits = 1e5f;    // points, offsets and positions, either way
inline constexpr float kMaxScrollNotches = 1000;  // scroll, either way
inline constexpr float kMinMixerDb = -80;         // mixer: silent ...
inline constexpr float kMaxMixerDb = 20;          // ... to a loud boost

}  // namespace story
