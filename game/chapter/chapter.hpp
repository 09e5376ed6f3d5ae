// The chapter stage's shared behaviour: the opening (the spoken quote on a quote card, then the
// hand-over to the chapter's song while the page area fades in), a dip to transparent for
// scenery changes (FadeIn), and the ending on the last page (raise the saved progress, fade out,
// load the home scene). Stages derive from it and override start, fadeIn, onLastItem and FadeIn;
// the scene binds the page scroller's page-settled event to onLastItem. It owns no pages itself.
#pragma once

#include <functional>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/fade_group.hpp"
#include "engine/script/routine.hpp"
#include "game/chapter/page_scroller.hpp"
#include "game/chapter/quote.hpp"

namespace story {

class Chapter : public engine::Component {
public:
    /// The chapter's page scroller; its page count decides which page is the last. A scene on the
    /// chapter shell leaves it out: it is then the scroller on the stage node's child "pages".
    engine::Ref<PageScroller> scrollSnap;
    /// 1 to 5; finishing the chapter opens chapter chapterNumber + 1.
    int chapterNumber = 0;
    engine::Ref<engine::AudioClip> song;
    /// The spoken quote that opens the chapter; its length paces the opening.
    engine::Ref<engine::AudioClip> quote;
    /// Seconds before the quote card starts typing. It hides engine::wait inside stages: write
    /// `co_await engine::wait(s)` there.
    float wait = 0.5f;
    std::string quoteString;
    /// The whole page area; starts transparent in the scene and fades in with the song. Left out,
    /// it is the stage node's own fade group (as on the chapter shell).
    engine::Ref<engine::FadeGroup> canvas;

    /// scrollSnap, or the scroller the shell puts under the stage node when the scene names none.
    PageScroller* pageScroller() const;
    /// Page `index` of scrollSnap's page list, or null.
    engine::Node* page(int index) const;

    /// The page handler: on the last page (once) raises the saved progress to chapterNumber + 1
    /// and starts theEnd().
    virtual void onLastItem(int select);

    /// Seconds from the opening until the quote card starts to fade, on the virtual clock at `fps`.
    static double quoteCardFadesAt(float quoteLength, int fps) {
        return static_cast<double>(engine::waitFrames(quoteLength - kQuoteLead, fps)) / fps;
    }
    /// The whole quote must stand on the card at least this long before the card fades.
    static constexpr double kQuoteStandsFor = 1.0;

protected:
    /// The quote card fades out this long before the quote ends; the song follows this much later.
    static constexpr float kQuoteLead = 0.3f;
    static constexpr float kSongGap = 0.1f;

    /// Whether the page area takes touches (it takes none while a stage's change runs).
    void pagesTakeTouches(bool on) {
        if (canvas) canvas->blocksInput = on;
    }

    /// Fills in scrollSnap and canvas where the scene left them out.
    void awake() override;
    /// Starts the opening once. Stages that override it call this first.
    void start() override;
    /// The hand-over from the quote to the song: `AS` is the music source, `time` its play
    /// position in samples when the opening began, `sameSong` whether it was playing `song`,
    /// `Q` the quote card.
    virtual engine::Routine fadeIn(engine::Ref<engine::AudioSource> AS, int time, bool sameSong,
                                   engine::Ref<Quote> Q);
    /// Dips the page area to transparent over 0.8 s, calls `cb` there, and 0.5 s later fades it
    /// back over 1 s; it catches no touches meanwhile.
    virtual void FadeIn(std::function<void()> cb);

    /// How every opening's hand-over begins: waits until 0.3 s before the quote ends, fades the
    /// card `Q` out and waits 0.1 s more. fadeIn and the stages' own fadeIn start with it, then
    /// start the song and call fadePagesIn.
    engine::Routine quoteEnds(engine::Ref<Quote> Q);
    /// Starts the chapter's song, looping, at volume 0: from `time` when it was already playing,
    /// from its beginning otherwise.
    void startSong(engine::AudioSource* AS, int time, bool sameSong);
    /// The pages and the music's volume rise together over 0.7 s (ease-in quad); the pages
    /// catch touches once they are up, or, given `then`, that runs instead (a panel that opens
    /// the chapter gives the pages their touches itself).
    void fadePagesIn(engine::Ref<engine::AudioSource> AS, std::function<void()> then = {});
    /// Stops the music, plays the quote, makes the quote card and starts fadeIn.
    void fadeInStart();
    /// Waits 1.7 s, fades the page area out over 1.5 s and loads the home scene.
    engine::Routine theEnd();

private:
    void fadeOut(std::function<void()> onComp);
    void loadStart();

    bool ending = false;
    bool quoteStarted = false;
};

}  // namespace story
