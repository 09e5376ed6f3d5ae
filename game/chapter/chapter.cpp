/*
 * Carries a chapter from its opening to its ending with routines and tweens started on the
 * component. start() plays the quote and launches fadeIn, which waits the quote out, starts the
 * song and raises pages and volume together; later the last page saves progress and launches
 * theEnd, which fades out and loads scene 0. The fades share `canvas`, driving its alpha and
 * switching its blocksInput off while they run, so awake() has to fill it in first.
 */
#include "game/chapter/chapter.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/prefs/prefs_store.hpp"
#include "engine/script/tween.hpp"
#include "game/home/music_source.hpp"
#include "game/home/stored_prefs.hpp"

namespace story {
using engine::Ease;

namespace {
constexpr float kPagesIn = 0.7f;
constexpr float kDipOut = 0.8f;
constexpr float kDipPause = 0.5f;
constexpr float kDipBack = 1;
constexpr float kEndPause = 1.7f;
constexpr float kEndFade = 1.5f;
}  // namespace

PageScroller* Chapter::pageScroller() const {
    if (scrollSnap) return scrollSnap.get();
    engine::Node* pages = node()->find("pages");
    return pages ? pages->getComponent<PageScroller>() : nullptr;
}

engine::Node* Chapter::page(int index) const {
    if (!scrollSnap || index < 0 || index >= scrollSnap->pageCount()) return nullptr;
    return scrollSnap->snapChildren[static_cast<size_t>(index)].get();
}

void Chapter::awake() {
    if (!scrollSnap) scrollSnap = pageScroller();
    if (!canvas) canvas = getComponent<engine::FadeGroup>();
}

void Chapter::start() {
    if (quoteStarted) return;
    quoteStarted = true;
    fadeInStart();
}

void Chapter::fadeInStart() {
    engine::AudioSource* source = musicSource();
    if (!source) return;
    // Position and clip are read before the source is cycled, because the clip is cleared below
    // and the comparison with `song` could not be made afterwards.
    const int time = static_cast<int>(source->timeSamples());
    const bool sameSong = source->clip() == song;
    // Cycling the source stops whatever music and one-shots were playing.
    source->setEnabled(false);
    source->setClip(nullptr);
    source->setVolume(1);
    source->setEnabled(true);
    source->loop = false;
    // The rest of the opening hangs on the quote and its card: without them fadeIn is not started,
    // so neither the song nor the page fade follows from here.
    if (!quote) return;
    source->playOneShot(quote, 1);
    engine::Node* card = engine::instantiate("quote");
    Quote* q = card ? card->getComponent<Quote>() : nullptr;
    if (!q) return;
    q->Init(quoteString, quote->length(), wait);
    engine::startRoutine(this, fadeIn(source, time, sameSong, q));
}

engine::Routine Chapter::quoteEnds(engine::Ref<Quote> Q) {
    // For a 5 s quote this waits 4.7 s, and with the gap below the song starts at 4.8 s. `Q` is
    // tested only after the wait, since the card may be gone by then.
    co_await engine::wait(quote ? quote->length() - kQuoteLead : 0);
    if (Q) Q->FadeOut();
    co_await engine::wait(kSongGap);
}

engine::Routine Chapter::fadeIn(engine::Ref<engine::AudioSource> AS, int time, bool sameSong,
                                engine::Ref<Quote> Q) {
    co_await quoteEnds(Q);
    startSong(AS.get(), time, sameSong);
    fadePagesIn(AS);
}

void Chapter::startSong(engine::AudioSource* AS, int time, bool sameSong) {
    if (!AS) return;
    AS->setVolume(0);
    AS->loop = true;
    AS->setClip(song);
    AS->setTimeSamples(sameSong ? time : 0);
    AS->play();
}

void Chapter::fadePagesIn(engine::Ref<engine::AudioSource> AS, std::function<void()> then) {
    if (!canvas) return;
    canvas->blocksInput = false;
    // Ease-in quad squares the progress, so halfway, at 0.35 s, alpha and volume are both 0.25.
    // The references are tested at each step because their objects may go away during the tween.
    engine::tween(this, 0, 1, kPagesIn)
        .ease(Ease::InQuad)
        .onUpdate([this, AS](float v) {
            if (canvas) canvas->alpha = v;
            if (AS) AS->setVolume(v);
        })
        .onComplete([this, then = std::move(then)] {
            if (then)
                then();
            else if (canvas)
                canvas->blocksInput = true;
        });
}

void Chapter::FadeIn(std::function<void()> cb) {
    if (!canvas) return;
    canvas->blocksInput = false;
    engine::tween(this, 1, 0, kDipOut)
        .ease(Ease::InQuad)
        .onUpdate([this](float v) {
            if (canvas) canvas->alpha = v;
        })
        .onComplete([this, cb = std::move(cb)] {
            // Runs while alpha is 0 and before the way back is set up, so changes made in `cb` are
            // not seen happening. Touches stay off for 0.8 + 0.5 + 1 = 2.3 s in all.
            if (cb) cb();
            engine::tween(this, 0, 1, kDipBack)
                .ease(Ease::OutQuad)
                .delay(kDipPause)
                .onUpdate([this](float v) {
                    if (canvas) canvas->alpha = v;
                })
                .onComplete([this] {
                    if (canvas) canvas->blocksInput = true;
                });
        });
}

void Chapter::onLastItem(int select) {
    // `select` counts from 0: with 6 pages, 4 is ignored and 5 goes on. `ending` keeps a second
    // settle on the last page from starting another ending.
    if (ending || !scrollSnap || select < scrollSnap->pageCount() - 1) return;
    ending = true;
    // Progress never passes the last chapter, whatever number a scene gives its stage.
    const int next = std::min(chapterNumber + 1, pref::lastChapter);
    // Written only when it raises the value, so finishing chapter 2 again with chapter 4 already
    // open leaves the saved 4 alone.
    if (pref::unlockedChapter() < next) engine::PrefsStore::current().setInt(pref::chapter, next);
    engine::startRoutine(this, theEnd());
}

engine::Routine Chapter::theEnd() {
    co_await engine::wait(kEndPause);
    fadeOut([this] { loadStart(); });
}

void Chapter::fadeOut(std::function<void()> onComp) {
    if (!canvas) return;
    // Not switched back on afterwards, because theEnd follows this fade with a scene load.
    canvas->blocksInput = false;
    engine::tween(this, 1, 0, kEndFade)
        .ease(Ease::OutQuad)
        .onUpdate([this](float v) {
            if (canvas) canvas->alpha = v;
        })
        .onComplete([onComp = std::move(onComp)] {
            if (onComp) onComp();
        });
}

void Chapter::loadStart() { world().loadScene(0); }

}  // namespace story
