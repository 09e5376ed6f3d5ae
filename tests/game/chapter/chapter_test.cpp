// The chapter lifecycle on a code-made stage: the opening (quote on the music source, the card,
// the hand-over to the song, resumed where it was when it is the same song), the dip to
// transparent and back, and the ending on the last page (progress, fade-out, the home scene).
#include "game/chapter/chapter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/core/assets.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/input/event_system.hpp"
#include "engine/input/input_types.hpp"
#include "engine/prefs/prefs_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_types.hpp"
#include "engine/ui/ui_types.hpp"
#include "game/chapter/quote.hpp"
#include "game/game_types.hpp"
#include "game/home/pref_keys.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"
#include "tests/support/scratch_dir.hpp"

using namespace chaptertest;
using engine::AudioClip;
using engine::FadeGroup;
using engine::Ref;
using story::Chapter;
using story::Quote;

namespace {

constexpr int kSamplesPerFrame = engine::kMixerRate / 30;

double inQuad(double t) { return t * t; }

/// A stage that lets the tests call the dip.
struct DipStage : Chapter {
    using Chapter::FadeIn;
};

/// A stage with its own hand-over, which records what the opening passed it; its first-frame
/// step runs the base step twice, as a careless stage might.
struct RecordingStage : Chapter {
    int calls = 0;
    int time = -1;
    bool sameSong = false;
    Ref<engine::AudioSource> source;
    Ref<Quote> card;

    void start() override {
        Chapter::start();
        Chapter::start();
    }
    engine::Routine fadeIn(Ref<engine::AudioSource> AS, int t, bool same, Ref<Quote> Q) override {
        ++calls;
        source = AS;
        time = t;
        sameSong = same;
        card = Q;
        co_return;
    }
};

class LifecycleTest : public StageTest {
protected:
    /// A stage over a `pages`-page scroller whose node carries the page area's fade group; the
    /// stage starts on the next frame.
    template <class T = Chapter>
    T* makeStage(int pages, AudioClip* quote, float canvasAlpha = 0) {
        PageScroller* scroller = makeScroller(MovementDirection::Horizontal, pages);
        pageArea = scroller->node()->addComponent<FadeGroup>();
        pageArea->alpha = canvasAlpha;
        T* stage = canvasNode->addChild("stage")->addComponent<T>();
        stage->scrollSnap = scroller;
        stage->chapterNumber = 1;
        stage->song = song;
        stage->quote = quote;
        stage->quoteString = "a quote";
        stage->canvas = pageArea;
        return stage;
    }

    FadeGroup* cardFade() const {
        Node* n = world.findPath("quote");
        return n ? n->getComponent<FadeGroup>() : nullptr;
    }

    FadeGroup* pageArea = nullptr;
};

// --- Opening ---------------------------------------------------------------------------------

struct OpeningCase {
    const char* name;
    float quoteSeconds;
    bool sameSong;  // the music source was already playing the chapter's song
    int fadeFrame;  // frames after the first one at which the card starts fading
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

// On the chapter shell a scene names neither the scroller nor the page area: the stage finds the
// scroller on its child "pages" and takes its own fade group; what a scene names wins.
TEST_F(LifecycleTest, AStageOnTheShellFindsItsScrollerAndPageAreaItself) {
    Node* stageNode = canvasNode->addChild("stage");
    stageNode->makeRect();
    auto* area = stageNode->addComponent<FadeGroup>();
    auto* shellScroller = stageNode->addChild("pages")->addComponent<PageScroller>();
    auto* chapter = stageNode->addComponent<Chapter>();
    EXPECT_EQ(chapter->scrollSnap.get(), shellScroller);
    EXPECT_EQ(chapter->canvas.get(), area);

    Node* other = canvasNode->addChild("other");
    auto* named = other->addComponent<PageScroller>();
    auto* namedArea = other->addComponent<FadeGroup>();
    Node* second = canvasNode->addChild("stage2");
    second->addChild("pages")->addComponent<PageScroller>();
    world.suspendLifecycle();
    auto* chapter2 = second->addComponent<Chapter>();
    chapter2->scrollSnap = named;
    chapter2->canvas = namedArea;
    world.resumeLifecycle(second);
    EXPECT_EQ(chapter2->scrollSnap.get(), named);
    EXPECT_EQ(chapter2->canvas.get(), namedArea);
}

class Opening : public LifecycleTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(Opening, QuoteThenCardFadeThenSongAndPagesTogether) {
    const OpeningCase& c = GetParam();
    music->setClip(c.sameSong ? song : other);
    music->loop = true;
    music->play();
    step(3);
    music->setTimeSamples(2 * engine::kMixerRate);
    step(2);
    auto* stage = makeStage(4, tone("quote", c.quoteSeconds));
    const int64_t time = music->timeSamples();
    ASSERT_GT(time, 2 * engine::kMixerRate);

    // First frame: the music stops, the quote plays as a one-shot, the card comes up.
    step();
    EXPECT_FALSE(music->clip());
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(music->loop);
    EXPECT_EQ(music->volume(), 1);
    EXPECT_EQ(music->oneShotsPlaying(), 1u);
    ASSERT_NE(cardFade(), nullptr) << errors;
    EXPECT_NE(world.findPath("quote")->getComponent<Quote>()->glow(), nullptr);

    // The card fades from quote length - 0.3 s (the next frame for a very short quote).
    step(c.fadeFrame);
    EXPECT_EQ(cardFade()->alpha, 1);
    step();
    EXPECT_LT(cardFade()->alpha, 1);

    // 0.1 s after the fade began the song starts, at its old place when it is the same song.
    step(1);
    EXPECT_FALSE(music->clip());
    step();
    EXPECT_EQ(music->clip().get(), song);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop);
    EXPECT_EQ(music->volume(), 0);
    const int64_t from = c.sameSong ? time : 0;
    EXPECT_GE(music->timeSamples(), from);
    EXPECT_LE(music->timeSamples(), from + kSamplesPerFrame);
    EXPECT_FALSE(pageArea->blocksInput);
    EXPECT_EQ(pageArea->alpha, 0);

    // The pages and the volume rise together over 0.7 s, ease-in quad.
    for (int k = 1; k < 21; ++k) {
        step();
        EXPECT_NEAR(pageArea->alpha, inQuad(k / 21.0), 1e-4) << k;
        EXPECT_NEAR(music->volume(), pageArea->alpha, 1e-6) << k;
        EXPECT_FALSE(pageArea->blocksInput);
    }
    step();
    EXPECT_EQ(pageArea->alpha, 1);
    EXPECT_EQ(music->volume(), 1);
    EXPECT_TRUE(pageArea->blocksInput);
    (void)stage;
}

const OpeningCase kOpenings[] = {
    {"SameSongResumes", 1, true, 21},
    {"OtherSongStartsAtZero", 1, false, 21},
    {"QuoteOfExactlyTheLead", 0.3f, false, 1},
    {"QuoteShorterThanTheLead", 0.2f, true, 1},
};

INSTANTIATE_TEST_SUITE_P(Chapter, Opening, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, OpeningRunsOnceAndHandsOverToTheStagesOwnFadeIn) {
    music->setClip(song);
    music->play();
    music->setTimeSamples(12345);
    auto* stage = makeStage<RecordingStage>(3, tone("quote", 2));
    const int64_t time = music->timeSamples();
    step();
    EXPECT_EQ(stage->calls, 1);
    EXPECT_EQ(stage->source.get(), music);
    EXPECT_EQ(stage->time, time);
    EXPECT_TRUE(stage->sameSong);
    ASSERT_TRUE(stage->card);
    EXPECT_EQ(stage->card->node(), world.findPath("quote"));
    int cards = 0;
    for (Node* n : world.roots()) cards += n->getComponent<Quote>() != nullptr;
    EXPECT_EQ(cards, 1);
    // The override replaced the base hand-over: the song never starts.
    step(60);
    EXPECT_FALSE(music->clip());
}

// --- The dip ---------------------------------------------------------------------------------

class Dip : public LifecycleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Dip, FadesOutCallsBackAndFadesInAfterTheDelay) {
    const bool withCallback = GetParam();
    auto* stage = makeStage<DipStage>(3, nullptr, 1);
    step();
    long calledAt = -1;
    float alphaAtCall = -1;
    std::function<void()> cb;
    if (withCallback)
        cb = [&] {
            calledAt = frame();
            alphaAtCall = pageArea->alpha;
        };
    const long f = frame();
    stage->FadeIn(cb);
    EXPECT_FALSE(pageArea->blocksInput);
    step(23);
    EXPECT_GT(pageArea->alpha, 0);
    step();
    EXPECT_EQ(pageArea->alpha, 0);
    if (withCallback) {
        EXPECT_EQ(calledAt, f + 24);
        EXPECT_EQ(alphaAtCall, 0);
    }
    // Transparent through the 0.5 s pause, then back over 1 s.
    step(15);
    EXPECT_EQ(pageArea->alpha, 0);
    step(29);
    EXPECT_GT(pageArea->alpha, 0);
    EXPECT_LT(pageArea->alpha, 1);
    EXPECT_FALSE(pageArea->blocksInput);
    step();
    EXPECT_EQ(pageArea->alpha, 1);
    EXPECT_TRUE(pageArea->blocksInput);
}

INSTANTIATE_TEST_SUITE_P(Chapter, Dip, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithCallback" : "WithoutCallback"; });

// --- Ending ----------------------------------------------------------------------------------

struct EndingCase {
    const char* name;
    int stored;  // "chapter" before, or -1 for none
    int chapterNumber;
    std::vector<int> reports;
    int expected;  // "chapter" after, or -1 for none
    bool ends;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class Ending : public LifecycleTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(Ending, RaisesProgressThenFadesOutAndGoesHome) {
    const EndingCase& c = GetParam();
    if (c.stored >= 0) prefs->setInt(story::pref::chapter, c.stored);
    auto* stage = makeStage(4, nullptr, 1);
    stage->chapterNumber = c.chapterNumber;
    step();
    for (int i : c.reports) {
        stage->onLastItem(i);
        step();
    }
    if (c.expected < 0)
        EXPECT_FALSE(prefs->hasKey(story::pref::chapter));
    else
        EXPECT_EQ(prefs->getInt(story::pref::chapter), c.expected);

    if (!c.ends) {
        step(150);
        EXPECT_TRUE(loads.empty());
        EXPECT_EQ(pageArea->alpha, 1);
        EXPECT_TRUE(pageArea->blocksInput);
        return;
    }
    // 1.7 s of waiting, then 1.5 s of fading out (ease-out quad); the home scene loads at the end.
    step(50);
    EXPECT_EQ(pageArea->alpha, 1);
    step(44);
    EXPECT_GT(pageArea->alpha, 0);
    EXPECT_LT(pageArea->alpha, 0.01);
    EXPECT_FALSE(pageArea->blocksInput);
    EXPECT_TRUE(loads.empty());
    step();
    EXPECT_EQ(loads, std::vector<std::string>{"home"});
}

const EndingCase kEndings[] = {
    {"FinishingTwoWithFourStoredLeavesFour", 4, 2, {3}, 4, true},
    {"FinishingFourStoresFive", -1, 4, {3}, 5, true},
    {"IndicesBelowTheLastDoNothing", -1, 3, {0, 1, 2}, -1, false},
    // Progress the story has no chapter for reads as the nearest it has.
    {"ProgressBelowTheFirstIsRaisedPastTheChapter", 0, 1, {3}, 2, true},
    {"ProgressBeyondTheLastReadsAsTheLast", 9, 4, {3}, 5, true},
};

INSTANTIATE_TEST_SUITE_P(Chapter, Ending, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, TheLastPageEndsTheChapterOnce) {
    auto* stage = makeStage(4, nullptr, 1);
    step();
    stage->onLastItem(3);
    EXPECT_EQ(prefs->getInt(story::pref::chapter), 2);
    prefs->setInt(story::pref::chapter, 1);
    step(10);
    stage->onLastItem(3);
    stage->onLastItem(5);
    EXPECT_EQ(prefs->getInt(story::pref::chapter), 1);
    step(200);
    EXPECT_EQ(loads, std::vector<std::string>{"home"});
}

}  // namespace
