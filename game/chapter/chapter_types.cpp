#include "game/chapter/chapter_types.hpp"

#include <cstdio>

#include "engine/audio/audio_clip.hpp"
#include "game/chapter/chapter.hpp"
#include "game/chapter/quote.hpp"
#include "game/home/audio_manager.hpp"

namespace story {
namespace {

// The reader must see the whole quote, so its typing (with a pause after each ',' and '?') must
// be done well before the card fades at the end of the spoken clip.
void checkQuoteFits(const Chapter& c, engine::ContractReport& report) {
    if (!c.quote) return;  // a missing clip is reported where the scene names it
    const int fps = AudioManager::kFrameRate;
    const float length = c.quote->length();
    double stands = Quote::wholeTextStandsAt(c.quoteString, length, c.wait, fps);
    double fades = Chapter::quoteCardFadesAt(length, fps);
    if (fades - stands + 1e-9 >= Chapter::kQuoteStandsFor) return;
    char why[300];
    std::snprintf(why, sizeof why,
                  "the whole quote stands on its card %.2f s before the card fades (at %.2f s of a %.2f s "
                  "clip); it needs %.1f s: shorten the text, its pauses (0.8 s after each ',' and '?') or "
                  "lengthen the clip",
                  fades - stands, fades, length, Chapter::kQuoteStandsFor);
    report.fail("quoteString", why);
}

}  // namespace

void registerChapterTypes(engine::TypeRegistry& types) {
    types.add<Chapter>("Chapter")
        .field("scrollSnap", &Chapter::scrollSnap)
        .field("chapterNumber", &Chapter::chapterNumber)
        .field("song", &Chapter::song)
        .field("quote", &Chapter::quote)
        .field("wait", &Chapter::wait)
        .field("quoteString", &Chapter::quoteString)
        .field("canvas", &Chapter::canvas)
        .op("onLastItem", &Chapter::onLastItem)
        .contract(checkQuoteFits);
    types.requireTemplate("quote", "Quote", "every chapter's opening (Chapter)");
    types.add<Quote>("Quote").field("text", &Quote::text).field("canvasGroup", &Quote::canvasGroup);
}

}  // namespace story
