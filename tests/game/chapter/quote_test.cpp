// The quote card made from its template: typing paced by the clip (one UTF-16 code unit a
// step, pauses after "?" and ","), the glow it drives on the main camera, and the fade-out that
// destroys the card and its glow.
#include "game/chapter/quote.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/audio_types.hpp"
#include "engine/core/assets.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/input/input_types.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_types.hpp"
#include "engine/ui/ui_types.hpp"
#include "game/game_types.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"
#include "tests/support/frames.hpp"

using namespace chaptertest;
using story::Quote;

namespace {

using testsupport::framesFor;
using testsupport::kFps;

/// UTF-16 code units of a UTF-8 string.
size_t units(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
    return n;
}

double inOutQuad(double t) { return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2; }

class QuoteTest : public ChapterTest {
protected:
    void SetUp() override {
        ChapterTest::SetUp();
        loader = &installStoryLoader(world, types, errors);
        // A main camera to carry the glow; nothing renders without a GL context.
        camera = world.createNode("Main Camera")->addComponent<engine::Camera>();
        camera->isMain = true;
    }

    /// A card from the template, already told to type.
    Quote* makeCard(const std::string& quote, float time, float wait) {
        Node* n = engine::instantiate("quote");
        EXPECT_NE(n, nullptr) << errors;
        Quote* q = n ? n->getComponent<Quote>() : nullptr;
        if (!q) return nullptr;
        EXPECT_TRUE(q->text);
        EXPECT_TRUE(q->canvasGroup);
        q->Init(quote, time, wait);
        return q;
    }

    engine::TypeRegistry types;
    engine::SceneLoader* loader = nullptr;
    std::string errors;
    engine::Camera* camera = nullptr;
};

// --- Typing ----------------------------------------------------------------------------------

struct TypingCase {
    const char* name;
    float clip;
    float wait;
    std::string quote;
    double sec;     // the step interval
    int pauses;     // "?" and "," in the quote
    double finalT;  // the glow's progress when the typing ends; < 0: the glow is never set
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class Typing : public QuoteTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, PacesTheTextToTheClipAndSwellsTheGlow) {
    const TypingCase& c = GetParam();
    const long initFrame = frame();
    Quote* q = makeCard(c.quote, c.clip, c.wait);
    ASSERT_NE(q, nullptr);
    auto* glow = q->glow();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->node(), camera->node());
    EXPECT_EQ(q->getComponent<engine::Canvas>()->renderCamera.get(), camera);
    EXPECT_EQ(glow->Amount, 0);
    EXPECT_FLOAT_EQ(glow->Threshold, 0.151f);

    // Nothing is typed until the wait is over.
    const int waitFrames = framesFor(c.wait);
    step(waitFrames - 1);
    EXPECT_EQ(q->text->text, "");
    const long typingStart = frame() + 1;

    const size_t n = units(c.quote);
    if (n == 0) {
        // An empty quote stands at once, and the glow keeps its defaults.
        step(5);
        EXPECT_EQ(q->text->text, "");
    } else {
        // Record every change of the text, with the glow as it stood then.
        std::vector<std::string> texts;
        std::vector<float> amounts;
        long full = -1;
        for (int i = 0; i < 60 * kFps && full < 0; ++i) {
            std::string before = q->text->text;
            step();
            if (q->text->text != before) {
                texts.push_back(q->text->text);
                amounts.push_back(glow->Amount);
            }
            if (q->text->text == c.quote) full = frame();
        }
        ASSERT_GT(full, 0) << "the typing never finished";
        // What `story --check` reckons for a chapter's quote is what the card does.
        EXPECT_DOUBLE_EQ(Quote::wholeTextStandsAt(c.quote, c.clip, c.wait, kFps),
                         static_cast<double>(full - initFrame) / kFps);
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts.front(), c.quote.substr(0, 1));
        // Each step waits the interval, plus 0.8 s after "?" and ","; all pauses here come before
        // the last character, whose own step ends the typing.
        const int step1 = framesFor(c.sec);
        EXPECT_EQ(frame() - typingStart, static_cast<long>(n - 1) * step1 + c.pauses * framesFor(0.8));
        // The second character arrives with the first step's glow, which shows the interval.
        const double maxTime = c.clip - c.wait - 1.5;
        const double t1 = maxTime > 0 ? std::min(1.0, c.sec / maxTime) : 0.0;
        EXPECT_NEAR(amounts[1], 3 * t1, 1e-4);
        step(step1);
        EXPECT_EQ(q->text->text, c.quote);
    }
    if (c.finalT < 0) {
        EXPECT_EQ(glow->Amount, 0);
        EXPECT_FLOAT_EQ(glow->Threshold, 0.151f);
    } else {
        EXPECT_NEAR(glow->Amount, 3 * c.finalT, 1e-4);
        EXPECT_NEAR(glow->Threshold, 0.8 + (0.151 - 0.8) * c.finalT, 1e-4);
    }
}

const TypingCase kTyping[] = {
    {"FillsTheClip", 6.5f, 0.5f, std::string(40, 'a'), 4.5 / 40, 0, 1.0},
    {"LongClipClampsTheInterval", 20, 0.5f, std::string(30, 'b'), 0.15, 0, 0.25},
    {"ClipShorterThanTheWaitTypesAFramePerUnit", 1.5f, 0.5f, "short one", 0, 0, 0.0},
    {"EmptyQuote", 6.5f, 0.5f, "", 0, 0, -1},
    {"CommasAndAQuestionMarkPause", 6.5f, 0.5f, "one, two, three, four?" + std::string(18, 'x'), 4.5 / 40, 4,
     1.0},
    // 34 one-unit characters, "é" and "ß" (one unit each) and two emoji (two units each): 40 units.
    {"CountsUtf16Units", 6.5f, 0.5f,
     std::string(34, 'c') + "\xC3\xA9\xC3\x9F\xF0\x9F\x98\x80\xF0\x9F\x8C\x99", 4.5 / 40, 0, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Quote, Typing, ::testing::ValuesIn(kTyping),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuoteTest, TextNeverHoldsHalfACharacter) {
    const std::string quote =
        "a\xF0\x9F\x98\x80"
        "b\xC3\xA9";
    Quote* q = makeCard(quote, 1, 0);  // interval 0: a unit a frame
    ASSERT_NE(q, nullptr);
    std::vector<std::string> seen;
    for (int i = 0; i < 10; ++i) {
        step();
        if (seen.empty() || seen.back() != q->text->text) seen.push_back(q->text->text);
    }
    const std::vector<std::string> expected = {"a", "a\xF0\x9F\x98\x80",
                                               "a\xF0\x9F\x98\x80"
                                               "b",
                                               quote};
    EXPECT_EQ(seen, expected);
}

// --- Fading out ------------------------------------------------------------------------------

TEST_F(QuoteTest, FadeOutRecedesTheGlowFromFullAndDestroysCardAndGlow) {
    // A clamped interval leaves the glow at a quarter; the fade still starts from full.
    Quote* q = makeCard(std::string(30, 'b'), 20, 0.5f);
    ASSERT_NE(q, nullptr);
    step(15 + 30 * 5 + 5);
    engine::Ref<Quote> card = q;
    engine::Ref<story::Lumora_Glow_Glow_Color> glow = q->glow();
    ASSERT_NEAR(glow->Amount, 0.75, 1e-4);

    q->FadeOut();
    const int frames = 45;  // 1.5 s
    for (int k = 1; k < frames; ++k) {
        step();
        ASSERT_TRUE(card) << "frame " << k;
        const double v = 1 - inOutQuad(static_cast<double>(k) / frames);
        EXPECT_NEAR(card->canvasGroup->alpha, v, 1e-4) << "frame " << k;
        EXPECT_NEAR(glow->Amount, 3 * v, 1e-4) << "frame " << k;
        EXPECT_NEAR(glow->Threshold, 0.8 + (0.151 - 0.8) * v, 1e-4) << "frame " << k;
    }
    step();
    EXPECT_FALSE(card);
    EXPECT_FALSE(glow);
    EXPECT_EQ(world.findPath("quote"), nullptr);
    EXPECT_EQ(camera->node()->getComponent<story::Lumora_Glow_Glow_Color>(), nullptr);
}

TEST_F(QuoteTest, WithoutAMainCameraTheCardStillTypes) {
    engine::destroy(camera->node());
    step();
    Quote* q = makeCard("hi", 2.5f, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->glow(), nullptr);
    step(10);
    EXPECT_EQ(q->text->text, "hi");
    q->FadeOut();
    step(45);
    EXPECT_EQ(world.findPath("quote"), nullptr);
}

}  // namespace
