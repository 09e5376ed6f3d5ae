// The home screen's controller on the fixture scene: the layout test and its zooms, the fade-in
// frame by frame (and touches held back until it ends), locked chapters, the title card and its
// arrow, and the screens back() switches between.
#include <climits>
#include <optional>

#include "tests/game/home/home_fixture.hpp"

using namespace engine;
using namespace hometest;
using story::GameController;

namespace {

using GameControllerTest = HomeTest;

// Compares the three axes, so a zoom that left one of them behind is caught. ASSERT_NE returns
// from this helper alone: on a null node the failure is recorded and the calling test carries on.
void expectScale(Node* n, float s, const char* what) {
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->localScale().x, s, 1e-4) << what;
    EXPECT_NEAR(n->localScale().y, s, 1e-4) << what;
    EXPECT_NEAR(n->localScale().z, s, 1e-4) << what;
}

TEST_F(GameControllerTest, WideScreensZoomAndShiftAndEveryZoomGoesOnTopOfThat) {
    struct Shape {
        int width, height;
        // What the layout test should add to a scale of 1, and the x it should leave the rect at.
        // Both are 0 when the screen is not wide.
        float zoom, x;
    } shapes[] = {
        {1080, 1920, 0, 0},               // 0.5625
        {800, 1280, 0, 0},                // exactly 0.625 is not wide
        {1536, 2048, 0.2018f, -384.05f},  // 0.75
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        // Each shape gets a new world, because load() drops the last one. References into the
        // previous pass are dead from here on.
        HomeWorld& h = load(s.width, s.height);
        h.step();
        expectScale(h.rect(), 1 + s.zoom, "after the layout test");
        EXPECT_NEAR(h.rect()->anchoredPosition().x, s.x, 1e-3);
        EXPECT_EQ(h.rect()->anchoredPosition().y, 12) << "y is left as the scene has it";
        // Together with the step above this plays the one-second fade-in through, as loadFaded()
        // does, before the button is clicked.
        h.step(kFps);

        h.button("title/play")->click();
        h.step();
        // One frame in, the eased value is 2 * (1/30)^2 = 0.00222, which gives a scale of 1.00073
        // on a narrow screen. That is small, but well beyond the 1e-4 tolerance, so a tween
        // starting a frame late would fail.
        expectScale(h.rect(), float(1 + s.zoom + 0.33 * inOutQuad(1.0 / kFps)), "first frame of the zoom in");
        EXPECT_EQ(h.fade("chapters")->alpha, 1) << "the list is opaque from the first frame";
        EXPECT_FALSE(h.fade("chapters")->interactable);
        h.step(kFps - 1);
        expectScale(h.rect(), 1.33f + s.zoom, "zoomed in");
        EXPECT_TRUE(h.fade("chapters")->interactable);
        EXPECT_TRUE(h.fade("chapters")->blocksInput);

        h.button("chapters/back")->click();
        h.step(kFps / 2);
        // inOutQuad(0.5) is 0.5, so half of the 0.33 is gone: 1.165 on a narrow screen and 1.3668
        // on the 3:4 one.
        expectScale(h.rect(), float(1.33 + s.zoom - 0.33 * inOutQuad(0.5)), "halfway out");
        h.step(kFps / 2);
        expectScale(h.rect(), 1 + s.zoom, "zoomed out");
        EXPECT_TRUE(h.screen("title")->activeSelf());
        EXPECT_FALSE(h.screen("chapters")->activeSelf());
        EXPECT_NEAR(h.rect()->anchoredPosition().x, s.x, 1e-3) << "the zooms leave the position";
    }
}

TEST_F(GameControllerTest, TheHomeFadesInOverAClearingBlurAndCatchesTouchesOnlyAtTheEnd) {
    HomeWorld& h = load();
    FadeGroup* homeFade = h.rect()->getComponent<FadeGroup>();
    // The first step starts the scene and leaves the tween at its beginning, so frame k of the
    // loop below stands at exactly k / kFps of the fade.
    h.step();
    EXPECT_FALSE(h.movie()->enabled()) << "nothing to blur yet: the home is wholly transparent";
    EXPECT_EQ(homeFade->alpha, 0) << "the tween starts on the next frame";

    // A tap on the play button while the home still lets touches through reaches nothing.
    const Vec2 play{540, 960};
    for (int k = 1; k <= kFps; ++k) {
        // Press and release are fed in before separate steps, so each gets a frame of its own. By
        // frame 20 the home already shows, with an alpha of about 0.4, yet it must not catch the
        // touch.
        if (k == 20) Input::pointerDown(play);
        if (k == 21) Input::pointerUp(play);
        h.step();
        // Blur and alpha share this one eased value. At frame 15 it is 0.0625, giving a radius of
        // 468.75 and an alpha of 0.125.
        const double v = inQuart(double(k) / kFps);
        SCOPED_TRACE("frame " + std::to_string(k));
        EXPECT_NEAR(h.movie()->Radius(), 500 - 500 * v, 1e-2);
        EXPECT_NEAR(homeFade->alpha, std::min(1.0, 2 * v), 1e-4);
        if (k == kFps / 2) {
            EXPECT_NEAR(homeFade->alpha, 0.125, 1e-4) << "eased: slow at first";
        }
        // First true at frame 26, where the value is 0.564; at frame 25 it is 0.482 and the alpha
        // 0.964. For frames 26 to 29 the home is opaque and still lets touches through.
        if (v >= 0.5) {
            EXPECT_EQ(homeFade->alpha, 1) << "opaque once the eased value is half way";
        }
        // The last frame is left out because it is the one that switches the blur off and starts
        // catching touches.
        if (k < kFps) {
            EXPECT_TRUE(h.movie()->enabled()) << "on for the fade from its first step";
            EXPECT_FALSE(homeFade->blocksInput);
        }
    }
    EXPECT_EQ(h.movie()->Radius(), 0);
    EXPECT_FALSE(h.movie()->enabled()) << "the blur is off once clear";
    EXPECT_TRUE(homeFade->blocksInput);
    EXPECT_TRUE(h.screen("title")->activeSelf()) << "the early tap did nothing";

    // The same tap at the same point now has to work, which proves that the early one failed
    // because of its timing and not because it missed the button.
    Input::pointerDown(play);
    h.step();
    Input::pointerUp(play);
    h.step();
    EXPECT_FALSE(h.screen("title")->activeSelf()) << "a tap now plays";
    EXPECT_TRUE(h.screen("chapters")->activeSelf());
}

// Stored progress the story has no chapter for reads as the nearest it has (0 or below would
// lock every chapter), is stored back as it reads and told on the log once.
TEST_F(GameControllerTest, ChaptersBeyondTheStoredProgressShowQuestionMarksAndDoNothing) {
    const std::vector<std::string> names = {"begin", "fall", "forget", "heal", "imagine"};
    struct Row {
        std::optional<int> stored;
        int unlocked;
    } rows[] = {{std::nullopt, 1}, {1, 1}, {3, 3},       {5, 5},      {0, 1},
                {-5, 1},           {9, 5}, {INT_MIN, 1}, {INT_MAX, 5}};
    for (const Row& r : rows) {
        SCOPED_TRACE("stored " + (r.stored ? std::to_string(*r.stored) : std::string("nothing")));
        home.reset();  // the last run's store would not see what is written here
        // The rows share one data folder, so the progress left by the row before must go, or the
        // row that stores nothing would read it.
        PrefsStore(data).deleteAll();
        if (r.stored) PrefsStore(data).setInt("chapter", *r.stored);
        // Set up before the home loads, so that a message written during loading is counted too.
        testsupport::PrefsLog log;
        HomeWorld& h = loadFaded();
        openChapters(h);
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(h.entryLabel(n)->text, n <= r.unlocked ? names[n - 1] : "???") << "chapter " << n;

        // With all five chapters open there is no locked row to try.
        if (r.unlocked < 5) {
            // A locked chapter opens nothing; its row wobbles and comes to rest upright.
            auto* locked = h.button("chapters/scroll/list/c" + std::to_string(r.unlocked + 1));
            locked->click();
            float widest = 0;
            for (int f = 0; f < kFps; ++f) {
                h.step();
                // The row may lean to either side, so the size of the angle is what counts.
                widest = std::max(widest, std::fabs(locked->node()->localEulerAngles().z));
            }
            EXPECT_GT(widest, 2.0f) << "the row of a locked chapter wobbles";
            EXPECT_LE(widest, story::GameController::kWobbleDegrees);
            EXPECT_EQ(locked->node()->localEulerAngles().z, 0);
            EXPECT_TRUE(h.screen("chapters")->activeSelf()) << "a locked chapter does nothing";
            EXPECT_FALSE(h.screen("chp title")->activeSelf());
        }
        // No step follows the click: the screens have to switch within the click itself.
        h.button("chapters/scroll/list/c" + std::to_string(r.unlocked))->click();
        EXPECT_FALSE(h.screen("chapters")->activeSelf()) << "the last unlocked chapter opens";
        EXPECT_TRUE(h.screen("chp title")->activeSelf());

        // The default of 0 shows that a run without stored progress writes none, while a stored 9
        // must now read 5.
        EXPECT_EQ(h.prefs.getInt("chapter", 0), r.stored ? r.unlocked : 0);
        const bool mended = r.stored && *r.stored != r.unlocked;
        EXPECT_EQ(log.count("the stored chapter " + (r.stored ? std::to_string(*r.stored) : "")),
                  mended ? 1u : 0u)
            << log.all();
    }
}

TEST_F(GameControllerTest, TheTitleCardsArrowPlaysOnlyTheChapterChosenLast) {
    // Opens all five chapters, so both rows tapped below lead to the title card.
    PrefsStore(data).setInt("chapter", 5);
    HomeWorld& h = loadFaded();
    openChapters(h);
    Node* card = h.screen("chp title");
    auto* cardText = card->getComponent<TextLabel>();
    auto* cardFade = card->getComponent<FadeGroup>();
    Button* arrow = h.button("chp title/arrow");

    h.button("chapters/scroll/list/c2")->click();
    EXPECT_FALSE(h.screen("chapters")->activeSelf());
    EXPECT_TRUE(card->activeSelf());
    EXPECT_EQ(cardText->text, *GameController::chapterTitle(2));
    h.step();
    // One frame is 0.1333 of the quarter second, which eases to an alpha of 0.0356.
    EXPECT_NEAR(cardFade->alpha, inOutQuad(1.0 / kFps / 0.25), 1e-4);
    // A quarter second is 7.5 frames at this rate, so the fade ends on the eighth frame, counting
    // the one already stepped.
    h.step(7);  // 0.25 s
    EXPECT_EQ(cardFade->alpha, 1);
    EXPECT_TRUE(cardFade->interactable);
    EXPECT_TRUE(cardFade->blocksInput);

    h.button("chp title/close")->click();
    h.step(4);
    EXPECT_LT(cardFade->alpha, 1);
    EXPECT_FALSE(h.screen("chapters")->activeSelf()) << "the list comes back once the card is gone";
    h.step(4);
    EXPECT_EQ(cardFade->alpha, 0);
    EXPECT_FALSE(cardFade->interactable);
    EXPECT_FALSE(cardFade->blocksInput);
    EXPECT_TRUE(card->activeSelf()) << "the card's node stays active";
    EXPECT_TRUE(h.screen("chapters")->activeSelf());

    h.button("chapters/scroll/list/c1")->click();
    EXPECT_EQ(cardText->text, *GameController::chapterTitle(1));
    // Choosing a chapter must replace the arrow's listener. If listeners piled up, the arrow would
    // ask for chapter 2 as well as chapter 1.
    EXPECT_EQ(arrow->onClick.listenerCount(), 1u) << "the listener for chapter 2 is gone";
    EXPECT_EQ(arrow->onClick.bindingCount(), 1u) << "the scene's own binding stays";
    h.step(8);

    // Taken before the chapter loads, so that it can be compared with the source found afterwards.
    AudioSource* music = h.get<AudioSource>("Audio");
    arrow->click();
    EXPECT_TRUE(h.node("Clicks")->activeSelf()) << "the scene's binding ran";
    EXPECT_TRUE(h.movie()->enabled());
    FadeGroup* homeFade = h.rect()->getComponent<FadeGroup>();
    h.step(8);
    // Everything fades by one value falling from 1 to 0 over 15 frames. After 8 it is 0.2178:
    // volume 0.2178, home alpha 0.3267 and blur radius about 391.
    const double v = 1 - outQuad(8.0 / 15);
    EXPECT_NEAR(homeFade->alpha, std::min(1.0, 1.5 * v), 1e-4);
    EXPECT_NEAR(music->volume(), v, 1e-4);
    EXPECT_NEAR(h.movie()->Radius(), 500 - 500 * v, 1e-2);
    EXPECT_EQ(h.world->sceneName(), "home");

    h.step(7);  // 0.5 s: the chapter loads at the end of this frame
    EXPECT_EQ(h.world->sceneName(), "1") << h.errors;
    EXPECT_NE(h.node("chapter 1"), nullptr);
    // An assertion that stops the test, because the lines below use the pointer taken in the home
    // scene and may do so only if that source outlived the change.
    ASSERT_EQ(h.get<AudioSource>("Audio"), music) << "the music goes on into the chapter";
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->volume(), 0);
}

TEST_F(GameControllerTest, ChapterTitlesCarryTheNumeralInColourAboveTheWord) {
    struct Row {
        int chapter;
        const char* text;
    } rows[] = {
        {1, "<size=150%><color=#ff6363>I</color></size>\nbegin"},
        {2, "<size=150%><color=#ff6363>II</color></size>\nfall"},
        {3, "<size=150%><color=#ff6363>III</color></size>\nforget"},
        {4, "<size=150%><color=#ff6363>IV</color></size>\nheal"},
        {5, "<size=150%><color=#ff6363>V</color></size>\nimagine"},
    };
    for (const Row& r : rows) EXPECT_EQ(GameController::chapterTitle(r.chapter), r.text);
    // The numbers just outside 1 to 5 give an empty optional, not a made-up title.
    EXPECT_FALSE(GameController::chapterTitle(0));
    EXPECT_FALSE(GameController::chapterTitle(6));

    // Another number leaves the card's text and still shows the card.
    PrefsStore(data).setInt("chapter", 5);
    HomeWorld& h = loadFaded();
    // Called directly, since the list has no row for chapter 0. The "-" expected next is the text
    // the card has in the scene.
    h.controller()->selectChapter(0);
    EXPECT_EQ(h.screen("chp title")->getComponent<TextLabel>()->text, "-");
    EXPECT_TRUE(h.screen("chp title")->activeSelf());
}

TEST_F(GameControllerTest, BackShowsOneScreenAndZoomsOutOnlyForTheTitle) {
    HomeWorld& h = loadFaded();
    openChapters(h);
    h.controller()->back(h.screen("settings"));
    for (const char* name : {"title", "chapters", "chp title", "settings"})
        EXPECT_EQ(h.screen(name)->activeSelf(), std::string(name) == "settings") << name;
    // A full second would be enough for a zoom out to finish, so a scale still at 1.33 shows that
    // none began.
    h.step(kFps);
    expectScale(h.rect(), 1.33f, "settings keep the zoom");

    // Straight from the title screen, never zoomed in: the zoom out starts at the zoomed-in scale.
    HomeWorld& fresh = loadFaded();
    // Loading this run destroyed the world behind h, so only fresh may be used from here.
    expectScale(fresh.rect(), 1, "not zoomed");
    fresh.controller()->back(fresh.screen("title"));
    fresh.step();
    // The scale jumps from 1 to 1.3293 on this frame and then eases back down to 1.
    expectScale(fresh.rect(), float(1.33 - 0.33 * inOutQuad(1.0 / kFps)), "first frame of the zoom out");
    fresh.step(kFps - 1);
    expectScale(fresh.rect(), 1, "zoomed out");
    for (const char* name : {"title", "chapters", "chp title", "settings"})
        EXPECT_EQ(fresh.screen(name)->activeSelf(), std::string(name) == "title") << name;
}

}  // namespace
