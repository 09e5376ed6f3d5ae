// story in the browser: the page (shell.html) has put the packed assets at /assets before this
// runs. The story plays on the page's canvas with the browser's storage for its preferences and
// Web Audio for its sound, as the desktop program plays it in a window. See docs/web.md.
#include <emscripten.h>

#include <iostream>
#include <memory>

#include "app/story_app.hpp"
#include "app/web/probe.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/input/event_system.hpp"
#include "engine/platform/web/browser_items.hpp"
#include "engine/platform/web/web_audio_device.hpp"
#include "engine/platform/web/web_canvas.hpp"
#include "engine/prefs/item_prefs_storage.hpp"

namespace {

// JavaScript, which clang-format does not know.
// clang-format off

// Tells the page: the story could not start (it shows why), or its first frame is drawn.
EM_JS(void, story_page_failed, (const char* why), {
    if (Module.storyFailed) Module.storyFailed(UTF8ToString(why));
});
EM_JS(void, story_page_first_frame, (), {
    Module.storyFirstFrame = performance.now();
    if (Module.storyStarted) Module.storyStarted();
});

// clang-format on

class PageEvents : public engine::PlatformEvents {
public:
    void onPointerDown(engine::Vec2 p) override { engine::Input::pointerDown(p); }
    void onPointerMove(engine::Vec2 p) override { engine::Input::pointerMove(p); }
    void onPointerUp(engine::Vec2 p) override { engine::Input::pointerUp(p); }
    void onScroll(float dx, float dy) override { engine::Input::scroll({dx, dy}); }
    void onBack() override { engine::Input::back(); }
};

int fail(const std::string& why) {
    std::cerr << "story: " << why << "\n";
    story_page_failed(why.c_str());
    return 1;
}

}  // namespace

int main() {
    // Everything lives as long as the page: main returns and the browser goes on calling frames.
    static story::Options options;
    options.assetsDir = "/assets";
    static engine::WebCanvas canvas;
    if (!canvas.ok()) return fail(canvas.error());
    static story::StoryApp app(options, {},
                               std::make_unique<engine::ItemPrefsStorage>(
                                   std::make_unique<engine::BrowserItems>(), "story/prefs.txt"));
    app.world().service<engine::AudioSystem>().setDevice(std::make_unique<engine::WebAudioDevice>());
    if (!app.loadStartScene()) return fail("the first scene could not be loaded");
    story::installWebProbe(app);
    static PageEvents events;
    engine::runWebFrameLoop(
        canvas, events, app.world().clock(), [](double seconds) { app.world().step(seconds); },
        [] { story_page_first_frame(); });
    return 0;
}
