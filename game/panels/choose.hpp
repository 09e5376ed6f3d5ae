// The ending choice of chapter five: turn back or move on. Put it on the page node (parent: the
// page scroller's content, grandparent: the scroller) and bind TurnBack and MoveOn to the two
// buttons; a page gate holds the page until then. Each choice restyles the closing picture and
// its caption, and 0.3 s later unlocks the scroller and turns to the next page. It saves
// nothing and does not switch the buttons off: a second press restyles again and asks again.
// A choice counts only once its page has been reached: the buttons of a page dragged part of
// the way in are on screen, but pressing one then does nothing (else the page would be passed
// by, never reported and never held).
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"
#include "engine/render/text_label.hpp"
#include "engine/render/texture.hpp"
#include "engine/script/routine.hpp"

namespace story {

class Choose : public engine::Component {
public:
    /// The page scroller it hands back to is this many levels up (it sits on its page).
    static constexpr int kScrollerLevels = 2;
    /// The closing caption.
    engine::Ref<engine::TextLabel> endText;
    /// The closing picture.
    engine::Ref<engine::Image> endImg;
    /// The background behind it.
    engine::Ref<engine::Image> bg;
    /// The picture shown when the reader turns back (at its native size).
    engine::Ref<engine::Texture> turnback;
    /// The background shown when the reader turns back.
    engine::Ref<engine::Texture> TBbg;

    static constexpr const char* kTurnBackText =
        "<size=150%><color=#ff6363>V</color></size>\nanother chance.";
    static constexpr const char* kMoveOnText = "<size=150%><color=#ff6363>V</color></size>\nmove on.";
    /// Seconds between a choice and the page's release.
    static constexpr float kReleaseDelay = 0.3f;

    /// The closing picture becomes `turnback` at its native size, the background `TBbg`.
    void TurnBack();
    /// The closing picture becomes fully transparent; its sprite and the background stay.
    void MoveOn();

private:
    /// Whether the page scroller has reported this page.
    bool onItsPage() const;
    /// Waits, then unlocks the page scroller and turns it to the page after this one.
    engine::Routine done();
};

}  // namespace story
