/*
 * Remembers the last unlocked count shown.
 */
#include "game/home/opened_chapters.hpp"

namespace story {

int OpenedChapters::show(int unlocked) {
    // After 2, a 4 returns 4; repeating 4 returns 0.
    const int opened = shown_ > 0 && unlocked > shown_ ? unlocked : 0;
    shown_ = unlocked;
    return opened;
}

}  // namespace story
