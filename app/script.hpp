// The headless script language: the steps a test or an author writes to play
// the story without a display (docs/script.md describes it for authors).
// parseScript() turns a file's text into steps, or reports the first line it
// cannot read. Running the steps is the runner's job (script_runner.hpp).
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
    Shot,          // shot NAME
    ExpectPref,    // expect pref KEY VALUE
    ExpectScene,   // expect scene NAME
    ExpectActive,  // expect active PATH
    ExpectInactive,
    ExpectText,      // expect text PATH "..."
    ExpectField,     // expect field PATH:Type.field VALUE
    ExpectPosition,  // expect position PATH X Y (the node's anchored position)
    SetMixer,        // mixer PARAM DB (sets an exposed mixer parameter, as the settings would)
};

struct Step {
    StepKind kind;
    int line = 0;        // 1-based line in the script
    std::string source;  // the line as written, for messages
    std::vector<float> numbers;
    std::string path;       // a node path, a pref key, a scene name, a shot name or a mixer parameter
    std::string text;       // expected text, or the field's component type and name ("Type.field")
    std::string value;      // an expected value as written
    bool hasPoint = false;  // scroll at a point
};

struct ParseResult {
    std::vector<Step> steps;
    std::optional<std::string> error;  // "line N: why"
};

ParseResult parseScript(const std::string& text);

}  // namespace story
