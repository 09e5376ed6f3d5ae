// The windowed backend on a virtual display of its own (Xvfb, started and stopped by the test): a
// GLES 3 window of the asked size whose drawable is the Screen, events turned into pointer, scroll,
// resize and quit calls in screen pixels, and the frame loop ending on quit. Then the same window
// on SDL's offscreen driver, with vsync off and an alpha channel.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/platform/sdl_window.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render.hpp"

// POSIX leaves this declaration to the program. Passing it to posix_spawnp hands Xvfb the
// environment the test itself runs in.
extern char** environ;

namespace {

using namespace engine;

// Turns the backend's callbacks into short strings in call order, so a test compares one list and
// catches a missing, extra or reordered call at once.
struct Recorder : PlatformEvents {
    std::vector<std::string> calls;
    static std::string xy(const char* what, float x, float y) {
        // Coordinates are cut toward zero to whole numbers, so 50.9 would read as 50 and expected
        // values must be written as integers.
        return std::string(what) + " " + std::to_string(static_cast<int>(x)) + "," +
               std::to_string(static_cast<int>(y));
    }
    void onPointerDown(Vec2 p) override { calls.push_back(xy("down", p.x, p.y)); }
    void onPointerMove(Vec2 p) override { calls.push_back(xy("move", p.x, p.y)); }
    void onPointerUp(Vec2 p) override { calls.push_back(xy("up", p.x, p.y)); }
    // Scroll steps can be fractions, so they are scaled by ten before the cut: 1.5 is recorded as
    // 15 and -0.5 as -5.
    void onScroll(float dx, float dy) override { calls.push_back(xy("scroll", dx * 10, dy * 10)); }
    void onQuit() override { calls.push_back("quit"); }
    void onResize(int w, int h) override { calls.push_back(xy("resize", float(w), float(h))); }
};

// The suite shares one Xvfb process. Each test opens its own SdlWindow on it, and the window
// closes when the test's scope ends.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Xvfb picks a free display and writes its number to the pipe once it is ready.
        int fds[2];
        // Descriptors from pipe() stay open across exec, which lets the child write to fds[1] by
        // the number given in its arguments.
        ASSERT_EQ(pipe(fds), 0);
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd,          "-screen",
                                         "0",    "800x600x24", "-nolisten", "tcp"};
        // These pointers look into the strings of args, so args must stay unchanged until the
        // spawn has returned. The list has to end in a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&xvfb, "Xvfb", nullptr, nullptr, argv.data(), environ), 0)
            << "Xvfb is needed for window tests (package xvfb)";
        // The parent drops its copy of the write end. Otherwise the read below would block for
        // good if Xvfb exited without writing, since end of file comes once no writer is left.
        close(fds[1]);
        std::string display;
        // Reads byte by byte up to the newline. If the server dies first, read returns 0 and
        // display stays empty, which the assertion below reports.
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') display += c;
        close(fds[0]);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        // Must happen before a window is opened, because SDL looks up the display when its video
        // part starts. A reply of 99 becomes ":99".
        setenv("DISPLAY", (":" + display).c_str(), 1);
        Assets::setRoot(STORY_SOURCE_DIR "/assets");
    }
    static void TearDownTestSuite() {
        // The guard matters: kill with pid 0 would signal the test's whole process group. Waiting
        // afterwards reaps the child, so no zombie remains.
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
    }
    // Takes the event by value so that callers can pass a temporary; SDL copies it into its queue.
    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    static SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so motion and button events must fill different members. The
        // zeroed start leaves which at 0, an ordinary mouse, unless the caller passes
        // SDL_TOUCH_MOUSEID.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse's
    // pixels, and the window has to scale them.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static inline pid_t xvfb = 0;
};

TEST_F(WindowTest, OpensAGles3WindowWhoseDrawableIsTheScreen) {
    SdlWindow window(WindowOptions{320, 480, false, true, "test"});
    ASSERT_TRUE(window.ok()) << window.error();
    EXPECT_FALSE(window.isHeadless());
    EXPECT_EQ(window.width(), 320);
    EXPECT_EQ(window.height(), 480);
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_EQ(Screen::height(), 480);
    EXPECT_FALSE(SystemInfo::graphicsDeviceName().empty());

    // A frame drawn into the window's back buffer reads back before it is shown.
    World world;
    auto* camera = world.createNode("Camera")->addComponent<Camera>();
    camera->isMain = true;
    camera->background = {0, 0, 1, 1};
    Node* canvas = world.createNode("Canvas");
    canvas->makeRect();
    canvas->addComponent<Canvas>();
    Node* n = canvas->addChild("Image");
    n->setSize({100, 100});
    n->addComponent<Image>()->color = {1, 0, 0, 1};
    world.step();
    // Captured before present(), since the back buffer's contents are undefined after a swap. The
    // centre must show the red image and the corner the camera's blue background.
    PixelImage img = Screenshot::capture();
    ASSERT_EQ(img.width, 320);
    EXPECT_EQ(img.at(160, 240), (Color{1, 0, 0, 1}));
    EXPECT_EQ(img.at(10, 10), (Color{0, 0, 1, 1}));
    window.present();
}

TEST_F(WindowTest, FullscreenTakesTheDisplaySize) {
    SdlWindow window(WindowOptions{320, 480, true, true, "test"});
    ASSERT_TRUE(window.ok()) << window.error();
    // The size comes from Xvfb's 800x600 screen; the 320x480 asked for gives way to it.
    EXPECT_EQ(window.width(), 800);
    EXPECT_EQ(window.height(), 600);
}

TEST_F(WindowTest, EventsBecomePointerScrollAndQuitCallsInScreenPixels) {
    SdlWindow window(WindowOptions{200, 300, false, true, "test"});
    ASSERT_TRUE(window.ok()) << window.error();
    Recorder rec;
    // Drains whatever opening the window queued, so the recorded list starts with the events
    // pushed below.
    window.pollEvents(rec);
    rec.calls.clear();

    push(mouse(SDL_MOUSEMOTION, 5, 5));                          // hover: not a pointer move
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT));  // other buttons: ignored
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // made from touch
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    // The left button is still held here, so this finger is dropped, and the mouse drag goes on to
    // its own release.
    push(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));  // one pointer at a time
    push(mouse(SDL_MOUSEMOTION, 30, 40));
    push(mouse(SDL_MOUSEBUTTONUP, 31, 41));
    // In a 200x300 window this lands at 0.25 * 200, 0.5 * 300, which is 50,150. Finger 1 owns the
    // pointer until it lifts, so finger 2's down, motion and up leave no trace.
    push(finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f));   // first finger
    push(finger(SDL_FINGERDOWN, 2, 0.75f, 0.75f));  // second: ignored
    push(finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f));
    push(finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f));
    push(finger(SDL_FINGERUP, 2, 0.8f, 0.8f));
    push(finger(SDL_FINGERUP, 1, 0.5f, 1.0f));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    wheel.wheel.preciseX = -0.5f;
    push(wheel);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other way round
    push(wheel);
    EXPECT_TRUE(window.pollEvents(rec));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(window.pollEvents(rec));
    // The list compared below holds a single "quit", so this further poll must return false
    // without calling onQuit again.
    EXPECT_FALSE(window.pollEvents(rec));  // stays quit

    const std::vector<std::string> expected = {"down 10,20",   "move 30,40",   "up 31,41",
                                               "down 50,150",  "move 100,150", "up 100,300",
                                               "scroll -5,15", "scroll 5,-15", "quit"};
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(WindowTest, ResizingReportsTheNewDrawableSize) {
    SdlWindow window(WindowOptions{200, 300, false, true, "test"});
    ASSERT_TRUE(window.ok()) << window.error();
    Recorder rec;
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 240, 360);
    // The display server answers in its own time; wait for it, within reason.
    for (int i = 0; i < 300 && rec.calls.empty(); ++i) {
        window.pollEvents(rec);
        if (rec.calls.empty()) SDL_Delay(10);
    }
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(rec.calls.back(), "resize 240,360");
    EXPECT_EQ(Screen::width(), 240);
    EXPECT_EQ(window.height(), 360);
}

TEST_F(WindowTest, FrameLoopRunsFramesUntilQuit) {
    SdlWindow window(WindowOptions{100, 100, false, false, "test"});
    ASSERT_TRUE(window.ok()) << window.error();
    FrameClock clock;
    clock.setTargetFrameRate(200);
    Recorder rec;
    int frames = 0;
    double total = 0;
    runFrameLoop(window, rec, clock, [&](double seconds) {
        total += seconds;
        // Quit is queued from inside the third frame. The loop must notice it before starting a
        // fourth, so the count ends at exactly 3.
        if (++frames == 3) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    EXPECT_EQ(frames, 3);
    EXPECT_GT(total, 0);
    // An exact match, so the loop may not report a resize for the window's initial size either.
    EXPECT_EQ(rec.calls, std::vector<std::string>{"quit"});
}

// On SDL's offscreen video driver a window is an offscreen surface of its size (EGL gives the swap
// interval there, which the display server of the tests above does not).
TEST(OffscreenWindowTest, DrawsAtItsSizeWithVsyncOrNotAndKeepsAlphaWhenAsked) {
    // SDL reads this variable when its video part starts, so it must be set before the first
    // window is made.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Assets::setRoot(STORY_SOURCE_DIR "/assets");
    struct Case {
        bool vsync, alpha;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        WindowOptions options{120, 90, false, false, "test"};
        options.vsync = c.vsync;
        options.alpha = c.alpha;
        SdlWindow window(options);
        ASSERT_TRUE(window.ok()) << window.error();
        EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
        // Compared with zero because SDL reports late-swap vsync as -1, which counts as on too.
        EXPECT_EQ(SDL_GL_GetSwapInterval() != 0, c.vsync) << "vsync " << c.vsync;
        int alphaBits = -1;
        SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits);
        // Checked just when alpha was asked for, as a driver may hand out alpha bits unasked.
        if (c.alpha) {
            EXPECT_EQ(alphaBits, 8);
        }

        World world;
        auto* camera = world.createNode("Camera")->addComponent<Camera>();
        camera->isMain = true;
        camera->background = {0, 0, 1, 1};
        world.step();
        PixelImage img = Screenshot::capture();
        EXPECT_EQ(img.width, 120);
        EXPECT_EQ(img.height, 90);
        // The last pixel of a 120x90 picture, which shows that the drawing reaches the far corner.
        EXPECT_EQ(img.at(119, 89), (Color{0, 0, 1, 1}));
        window.present();
    }
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
