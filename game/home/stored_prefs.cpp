/*
 * Turns a raw stored int into one the story can use, and writes a changed value back so that the
 * store and the caller agree.
 */
#include "game/home/stored_prefs.hpp"

#include <algorithm>
#include <string>

#include "engine/prefs/prefs_store.hpp"

namespace story::pref {

int allowed(std::string_view key, int stored) {
    // A stored 0 reads as 1; lastChapter must be at least 1, or clamp has no defined result.
    if (key == chapter) return std::clamp(stored, 1, lastChapter);
    if (key == music || key == sfx) return stored == 0 ? 0 : 1;
    return stored;
}

int read(const char* key, int defaultValue) {
    engine::PrefsStore& prefs = engine::PrefsStore::current();
    // The default is returned unchecked and is not stored.
    if (!prefs.hasKey(key)) return defaultValue;
    const int stored = prefs.getInt(key);
    const int value = allowed(key, stored);
    if (value != stored) {
        engine::PrefsStore::log("the stored " + std::string(key) + " " + std::to_string(stored) +
                                " means nothing to the story; it reads as " + std::to_string(value));
        prefs.setInt(key, value);
    }
    return value;
}

}  // namespace story::pref
