// The reader's stored progress and switches as the story may use them. The store keeps any int
// (a hand-edited file, another version of the story or damage may leave one that means nothing
// here); every reader in the story goes through these, so none of them sees a chapter that does
// not exist or a switch that is neither on nor off.
#pragma once

#include <string_view>

#include "game/home/pref_keys.hpp"

namespace story::pref {

/// What the story makes of `stored` under `key`: "chapter" within 1..lastChapter (a chapter 0 or
/// below would lock them all), "music" and "sfx" 1 unless exactly 0, as the switches always read
/// them. Any other key as stored.
int allowed(std::string_view key, int stored);

/// `key` from the current store as the story uses it: `defaultValue` when nothing is stored, else
/// allowed(). A stored value it had to change is said on the store's log and stored back as it
/// reads, so the file holds a value the story allows and the log hears of it once.
int read(const char* key, int defaultValue);

/// The highest chapter the reader may open, 1..lastChapter.
inline int unlockedChapter() { return read(chapter, chapterDefault); }
/// Whether the switch `key` (music or sfx) is on.
inline bool soundOn(const char* key) { return read(key, soundDefault) != 0; }

}  // namespace story::pref
