// The home screen: fades in over the blurred movie, zooms into the chapter list and out again,
// shows a chapter's title card and plays the chapter, and opens the maker's pages. The layout it
// works on, by child index and exact name:
//   controller node
//     [0] home rect (FadeGroup over the whole screen; the zooms scale this node)
//       [0] home panel: the screens back() switches between, among them
//           "title"      the play button passes this node to Play()
//           "chapters"   FadeGroup; "scroll"/[0] holds the entries of chapters 1..5, each with a
//                        TextLabel on its child 0 and a button bound to selectChapter(n)
//           "chp title"  TextLabel + FadeGroup; its child "arrow" has the Button that plays
//           "settings"   Settings
// A missing child ends an operation where it is needed; nothing is reported.
#pragma once

#include <optional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/contract.hpp"
#include "engine/render/fade_group.hpp"
#include "game/effects/lumora_blur_movie.hpp"

namespace story {

class GameController : public engine::Component {
public:
    /// The blur over the movie behind the home screen (on the home camera).
    engine::Ref<Lumora_Blur_Movie> movie;

    /// From the title screen to the chapter list: hides `playTitle`, marks chapters beyond the
    /// stored progress "???" and zooms in. A chapter that opened since the list was last shown in
    /// this run glows once when the zoom ends.
    void Play(engine::Node* playTitle);
    /// Shows only `setActive` among the home screens; back to "title" zooms out again.
    void back(engine::Node* setActive);
    /// Shows the title card of an unlocked chapter, its arrow set to play that chapter. A locked
    /// chapter opens nothing; its row wobbles, so the tap is seen to have been taken.
    void selectChapter(int chapter);
    /// Fades the title card out, then shows the chapter list again.
    void fadeOutChpTitle(engine::FadeGroup* ChpTitle);
    /// Fades the home screen and the music out under the blur, then loads the chapter's scene.
    void PlayChapter(int chapter);
    void Tumblr();
    void Facebook();
    void Twitter();

    /// The title card text of a chapter (1..5), or nothing for any other number.
    static std::optional<std::string> chapterTitle(int chapter);

    /// What the controller needs of the home scene, for `story --check`: child 0 of its node is
    /// the home rect (with its fade group), whose child 0 is the panel of screens: "title",
    /// "chapters" (a fade group, and under "scroll" the list of five entries, each with its caption
    /// label at child 0), "chp title" (a label and an "arrow" button) and "settings" (Settings).
    static void checkScene(const GameController& controller, engine::ContractReport& report);

    /// Screens wider than this (width / height) get the wide layout.
    static constexpr float kWideAspect = 0.625f;
    /// What the wide layout adds to every zoom, and where it moves the home rect.
    static constexpr float kWideZoom = 0.2018f;
    static constexpr float kWideX = -384.05f;
    /// How far the chapter list zooms in, over the zoom of the layout.
    static constexpr float kListZoom = 0.33f;
    /// The blur radius at full strength.
    static constexpr float kBlur = 500;
    /// A locked chapter's row: turns back and forth this many times, at most this many degrees,
    /// dying away over this long.
    static constexpr int kWobbles = 3;
    static constexpr float kWobbleDegrees = 6;
    static constexpr float kWobbleSeconds = 0.45f;
    /// The zooms into the chapter list and out again take this long.
    static constexpr float kZoomSeconds = 1;
    /// A newly opened chapter's row: swells by this share and warms to this tint and back, once,
    /// over this long.
    static constexpr float kGlowSwell = 0.06f;
    static constexpr engine::Color kGlowTint{1, 0.84f, 0.56f};
    static constexpr float kGlowSeconds = 0.9f;

protected:
    void start() override;

private:
    void loadHome();
    engine::Node* homeRect() const;
    engine::FadeGroup* homeFade() const;
    engine::Node* homePanel() const;
    /// The row of a chapter (1..5) in the chapter list, or null.
    engine::Node* chapterRow(int chapter) const;
    void wobble(engine::Node* row);
    void glow(engine::Node* row);
    void zoom(float from, float to);

    float scale = 0;
};

}  // namespace story
