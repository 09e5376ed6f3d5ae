// The preference keys the story keeps (integers, through engine::PrefsStore::current()) and the
// value each reads as when absent. "chapter" is the highest chapter the player may open; "music"
// and "sfx" count as off only when exactly 0. Chapters unlock the next one through `chapter`.
// The story reads them through stored_prefs.hpp, which keeps every value within what they mean.
#pragma once

namespace story::pref {

inline constexpr const char* chapter = "chapter";
inline constexpr int chapterDefault = 1;
/// The story's chapters are 1 to lastChapter.
inline constexpr int lastChapter = 5;

inline constexpr const char* music = "music";
inline constexpr const char* sfx = "sfx";
/// Music and sound effects are on until the player switches them off.
inline constexpr int soundDefault = 1;

}  // namespace story::pref
