// Rich-text markup: how a label's text splits into styled runs, broken markup included.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/render/rich_text.hpp"

using namespace engine;

namespace engine {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// RichRun. A break prints its size alone. The last flag that run() and lineBreak() set is not
// printed, so two runs differing only there look the same in a failure message.
void PrintTo(const RichRun& r, std::ostream* os) {
    if (r.lineBreak)
        *os << "<break " << r.size << ">";
    else
        *os << "{\"" << r.text << "\" " << r.size << " (" << r.color.r << "," << r.color.g << "," << r.color.b
            << "," << r.color.a << ")}";
}
}  // namespace engine

namespace {

// Channels are given as 0 to 255 and scaled to 0 to 1, so the markup byte 80 is written 128 and
// becomes about 0.502. Alpha defaults to opaque, as six-digit colours expect.
Color hex(int r, int g, int b, int a = 255) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
}
// The last flag is derived from the colour: true for anything but white, so a plain run carries
// false and a red one true.
RichRun run(std::string text, float size = 1, Color color = Color::white()) {
    return {std::move(text), size, color, false, !(color == Color::white())};
}
// A break has no text but still carries a style: after <size=200%> the expected break is
// lineBreak(2).
RichRun lineBreak(float size = 1, Color color = Color::white()) {
    return {"", size, color, true, !(color == Color::white())};
}

struct Case {
    const char* what;
    std::string text;
    // Expected runs in text order; an empty list means that no run at all comes out, as for empty
    // text.
    std::vector<RichRun> runs;
};

// The colours stay above the table because namespace-scope objects in one file are initialised in
// order of definition, and the table copies them.
const Color red = hex(255, 0, 0);
const Color blue = hex(0, 0, 255);

// An inner size replaces the outer one instead of multiplying it: 200% inside 50% gives 2, not 1.
// Neighbouring text of equal style is one run, so a rejected tag joins the text around it, while a
// surplus </size> after 50% text stands apart at size 1.
const Case cases[] = {
    {"empty", "", {}},
    {"plain", "hello world", {run("hello world")}},
    {"nested sizes are shares of the label's size and restore on close",
     "a<size=50%>b<size=200%>c</size>d</size>e",
     {run("a"), run("b", 0.5f), run("c", 2), run("d", 0.5f), run("e")}},
    {"decimal percent", "<size=12.5%>x", {run("x", 0.125f)}},
    {"six-digit colour", "<color=#ff0000>r</color>w", {run("r", 1, red), run("w")}},
    {"eight-digit colour", "<color=#00ff0080>g</color>", {run("g", 1, hex(0, 255, 0, 128))}},
    {"upper-case hex", "<color=#FF6363>x", {run("x", 1, hex(255, 99, 99))}},
    {"nested colours",
     "<color=#ff0000>r<color=#0000ff>b</color>r</color>",
     {run("r", 1, red), run("b", 1, blue), run("r", 1, red)}},
    {"size and colour close independently",
     "<size=50%><color=#ff0000>a</size>b</color>c",
     {run("a", 0.5f, red), run("b", 1, red), run("c")}},
    {"an open tag lasts to the end", "<size=50%>x", {run("x", 0.5f)}},
    {"same style merges across tags", "a<size=100%>b</size>c", {run("abc")}},
    {"title card",
     "<size=150%><color=#ff6363>I</color></size>\nbegin",
     {run("I", 1.5f, hex(255, 99, 99)), lineBreak(), run("begin")}},
    {"line breaks", "a\nb\n\nc", {run("a"), lineBreak(), run("b"), lineBreak(), lineBreak(), run("c")}},
    {"a break keeps the style in force", "<size=200%>a\nb", {run("a", 2), lineBreak(2), run("b", 2)}},
    {"CR LF is one break", "a\r\nb", {run("a"), lineBreak(), run("b")}},
    {"utf-8 passes through", "caf\xc3\xa9 \xe2\x86\x92", {run("caf\xc3\xa9 \xe2\x86\x92")}},
    // Broken markup is drawn as it was written.
    {"no closing bracket", "a<size=50%", {run("a<size=50%")}},
    {"no closing bracket before the next tag",
     "<size=50%<color=#ff0000>x",
     {run("<size=50%"), run("x", 1, red)}},
    {"stray opening bracket", "<<size=50%>x", {run("<"), run("x", 0.5f)}},
    {"comparison", "a < b > c", {run("a < b > c")}},
    {"size without percent", "<size=50>x", {run("<size=50>x")}},
    {"size not a number", "<size=abc%>x", {run("<size=abc%>x")}},
    {"size empty", "<size=%>x", {run("<size=%>x")}},
    {"size zero", "<size=0%>x", {run("<size=0%>x")}},
    {"size negative", "<size=-5%>x", {run("<size=-5%>x")}},
    {"size with two dots", "<size=1.2.3%>x", {run("<size=1.2.3%>x")}},
    {"size absurdly large", "<size=99999999%>x", {run("<size=99999999%>x")}},
    {"colour too short", "<color=#ff00>x", {run("<color=#ff00>x")}},
    {"colour by name", "<color=red>x", {run("<color=red>x")}},
    {"colour without hash", "<color=ff0000>x", {run("<color=ff0000>x")}},
    {"colour not hex", "<color=#gg0000>x", {run("<color=#gg0000>x")}},
    {"unknown tag", "<b>bold</b>", {run("<b>bold</b>")}},
    {"empty tag", "<>", {run("<>")}},
    {"unmatched closers", "a</size>b</color>", {run("a</size>b</color>")}},
    {"one closer too many", "<size=50%>a</size></size>", {run("a", 0.5f), run("</size>")}},
    {"broken tag keeps the colour around it", "<color=#ff0000>a<b>c</color>", {run("a<b>c", 1, red)}},
};

TEST(RichText, ParsesMarkupAndKeepsBrokenTagsLiteral) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the number of runs, their order and each run; a mismatch does not stop the
        // remaining cases.
        EXPECT_EQ(parseRichText(c.text), c.runs) << "text: " << c.text;
    }
}

}  // namespace
