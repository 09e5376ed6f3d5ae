/*
 * Walks the text once, byte by byte, and builds runs of one style. Characters gather in a pending
 * string, and the style in force is the top of the size and colour stacks. A style change or line
 * break must flush first, so the gathered text keeps the style it was read under. What fails as a
 * tag goes back in as plain characters, and a last flush after the loop emits the tail.
 */
#include "engine/render/rich_text.hpp"

#include <optional>

namespace engine {

namespace {

// "NN%" or "NN.N%", greater than zero.
std::optional<float> parsePercent(std::string_view s) {
    if (s.size() < 2 || s.back() != '%') return std::nullopt;
    s.remove_suffix(1);
    // "62.5%" reads 62, adds 5 * 0.1 and returns 0.625; ".5%" passes too, while ".%" has no digit
    // and fails.
    double value = 0, scale = 1;
    bool dot = false, digits = false;
    int whole = 0;
    for (char c : s) {
        if (c == '.' && !dot) {
            dot = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (dot) {
                scale /= 10;
                value += (c - '0') * scale;
            } else {
                if (++whole > 6) return std::nullopt;  // beyond any size a label could draw
                value = value * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (!digits || value <= 0) return std::nullopt;
    return static_cast<float>(value / 100);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#rrggbbaa".
std::optional<Color> parseColor(std::string_view s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    float channel[4] = {1, 1, 1, 1};
    // Seven characters give three turns and leave alpha at 1: "#ff8000" becomes 1, 128 / 255, 0,
    // 1.
    for (size_t k = 0; k * 2 + 1 < s.size(); ++k) {
        int hi = hexDigit(s[1 + k * 2]), lo = hexDigit(s[2 + k * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channel[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channel[0], channel[1], channel[2], channel[3]};
}

class Parser {
public:
    std::vector<RichRun> runs;

    void text(char c) { pending_.push_back(c); }

    void lineBreak() {
        flush();
        runs.push_back({"", sizes_.back(), colors_.back(), true, colors_.size() > 1});
    }

    // Applies the tag between '<' and '>'; false when it is not one we understand.
    bool tag(std::string_view body) {
        // Size and colour have separate stacks, so their tags may close in either order.
        if (body == "/size") return pop(sizes_);
        if (body == "/color") return pop(colors_);
        if (body.substr(0, 5) == "size=") {
            // Read before anything is flushed or pushed, so a bad value leaves the parser as it
            // was and the tag can stay literal.
            auto size = parsePercent(body.substr(5));
            if (!size) return false;
            flush();
            sizes_.push_back(*size);
            return true;
        }
        if (body.substr(0, 6) == "color=") {
            auto color = parseColor(body.substr(6));
            if (!color) return false;
            flush();
            colors_.push_back(*color);
            return true;
        }
        return false;
    }

    void flush() {
        if (pending_.empty()) return;
        // A 100% size tag after plain text changes no style, so both sides share one run. White
        // from a colour tag stays apart from untagged white through ownColor.
        if (!runs.empty() && !runs.back().lineBreak && runs.back().size == sizes_.back() &&
            runs.back().color == colors_.back() && runs.back().ownColor == (colors_.size() > 1))
            runs.back().text += pending_;
        else
            runs.push_back({pending_, sizes_.back(), colors_.back(), false, colors_.size() > 1});
        pending_.clear();
    }

private:
    template <class T>
    bool pop(std::vector<T>& stack) {
        if (stack.size() < 2) return false;  // a closer with nothing open stays literal
        flush();
        stack.pop_back();
        return true;
    }

    std::string pending_;
    // Both stacks start with the label's own style, which pop() refuses to remove, so back() has a
    // value at all times.
    std::vector<float> sizes_{1};
    std::vector<Color> colors_{Color::white()};
};

}  // namespace

std::vector<RichRun> parseRichText(std::string_view text) {
    Parser p;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            p.lineBreak();
            ++i;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Drops the carriage return of a pair; the next turn handles the line feed. A lone
            // carriage return stays as text.
            ++i;
        } else if (c == '<') {
            // A tag ends at the first '>' unless another '<' comes first; then this '<' is literal.
            size_t end = text.find_first_of("<>", i + 1);
            if (end != std::string_view::npos && text[end] == '>' && p.tag(text.substr(i + 1, end - i - 1))) {
                i = end + 1;
            } else {
                // Only this one character is consumed, so a valid tag that starts further on is
                // still found.
                p.text(c);
                ++i;
            }
        } else {
            p.text(c);
            ++i;
        }
    }
    p.flush();
    return std::move(p.runs);
}

}  // namespace engine
