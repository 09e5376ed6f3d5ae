// Preferences kept as one item of a key-value store whose items are each replaced as one step,
// as a browser's localStorage is: the web build's PrefsStorage. The item holds the same bytes a
// preferences file would (the store's format is the store's, prefs_store.hpp); a write replaces
// the item whole, so a tab closed at any moment leaves the old value or the new one. What is kept
// aside goes to the item KEY.damaged-N, N the first number not yet taken.
//   ItemPrefsStorage storage(std::make_unique<BrowserItems>(), "story/prefs.txt");
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/prefs_storage.hpp"

namespace engine {

/// Items by key; values are any bytes. The platform's store (engine/platform/web) or a test's.
class ItemStore {
public:
    virtual ~ItemStore() = default;
    /// The item's value, or nothing when there is no such item. When the store cannot be read at
    /// all (a browser that keeps no storage for the page), nothing with `error` set.
    virtual std::optional<std::string> get(const std::string& key, std::string& error) = 0;
    /// Replaces (or makes) the item as one step; false with `error` set when it could not
    /// (the browser's quota is full, storage is switched off), and then the old value stands.
    virtual bool set(const std::string& key, const std::string& value, std::string& error) = 0;
};

class ItemPrefsStorage final : public PrefsStorage {
public:
    ItemPrefsStorage(std::unique_ptr<ItemStore> items, std::string key);
    const std::string& key() const { return key_; }
    /// The key of the N-th copy kept aside (from 1).
    std::string keptAsideKey(int n) const { return key_ + ".damaged-" + std::to_string(n); }

    std::optional<std::string> read() override;
    bool write(const std::string& bytes) override;
    std::optional<std::string> keepAside() override;

    ItemStore& items() { return *items_; }

private:
    std::unique_ptr<ItemStore> items_;
    std::string key_;
};

}  // namespace engine
