// Rich text: a label's text split into runs of one size and colour.
// Markup: <size=NN%> (a share of the label's font size, not of the enclosing size; nested tags stack
// and </size> returns to the one before), <color=#rrggbb> or <color=#rrggbbaa> closed by </color>, and
// "\n" line breaks. A tag that is unknown or broken (no closing '>', a bad number or colour, a closer
// with nothing open) is kept as literal text. Parsing is a pure function; layout lives elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

struct RichRun {
    /// UTF-8, never holding a line break.
    std::string text;
    /// Font size as a share of the label's (1 = the label's size).
    float size = 1;
    /// The colour a <color> tag gives the run: it replaces the label's colour, whose alpha still
    /// applies. Runs outside any colour tag are white and take the label's colour.
    Color color = Color::white();
    /// A line break; text is empty and size and colour are the style in force at the break.
    bool lineBreak = false;
    /// Whether a colour tag is in force for the run.
    bool ownColor = false;
    bool operator==(const RichRun&) const = default;
};

/// Splits text into runs; neighbouring text of one style shares a run.
std::vector<RichRun> parseRichText(std::string_view text);

}  // namespace engine
