// A rich-text label. The text may hold <size=NN%>, <color=#rrggbb> and
// <color=#rrggbbaa> markup and "\n" line breaks; an unknown or broken tag is
// shown as literal text.
#pragma once

#include <string>

#include "engine/render/graphic.hpp"

namespace engine {

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class TextLabel : public Graphic {
public:
    TextLabel() { touchTarget = false; }
    std::string text;
    float fontSize = 36;
    /// A font resource name; empty means the default font.
    std::string font;
    TextAlign alignment = TextAlign::Center;
    float lineSpacing = 1;
};

}  // namespace engine
