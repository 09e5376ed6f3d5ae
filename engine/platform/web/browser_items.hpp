// The browser's localStorage as the preferences' ItemStore: it keeps the page's items across
// reloads and browser restarts, and replaces one item's value as one step. Values are bytes; each
// is kept as one character of a string (0..255), so any byte comes back as it went in.
//   PrefsStore prefs(std::make_unique<ItemPrefsStorage>(std::make_unique<BrowserItems>(),
//   "story/prefs.txt"));
#pragma once

#include "engine/prefs/item_prefs_storage.hpp"

namespace engine {

class BrowserItems final : public ItemStore {
public:
    std::optional<std::string> get(const std::string& key, std::string& error) override;
    bool set(const std::string& key, const std::string& value, std::string& error) override;
};

}  // namespace engine
