/*
 * Remembers the image's sibling index at start and deactivates its node when that index is
 * reported.
 */
#include "game/chapter/fade_last_image.hpp"

namespace story {

void FadeLastImage::start() {
    if (last) lastIndex = last->node()->siblingIndex();
}

void FadeLastImage::DisableLast(int i) {
    if (last && i == lastIndex) last->node()->setActive(false);
}

}  // namespace story
