#include "game/chapter/chapter_types.hpp"

#include "game/chapter/chapter.hpp"
#include "game/chapter/quote.hpp"

namespace story {

void registerChapterTypes(engine::TypeRegistry& types) {
    types.add<Chapter>("Chapter")
        .field("scrollSnap", &Chapter::scrollSnap)
        .field("chapterNumber", &Chapter::chapterNumber)
        .field("song", &Chapter::song)
        .field("quote", &Chapter::quote)
        .field("wait", &Chapter::wait)
        .field("quoteString", &Chapter::quoteString)
        .field("canvas", &Chapter::canvas)
        .op("onLastItem", &Chapter::onLastItem);
    types.add<Quote>("Quote").field("text", &Quote::text).field("canvasGroup", &Quote::canvasGroup);
}

}  // namespace story
