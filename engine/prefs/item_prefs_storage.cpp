/*
 * Maps the three PrefsStorage operations onto one item of a key-value store, with key_ naming the
 * item that holds all the bytes. Each operation clears problem_ on entry and fills it on failure,
 * so nothing from read() with an empty problem_ means nothing is stored yet.
 */
#include "engine/prefs/item_prefs_storage.hpp"

namespace engine {

ItemPrefsStorage::ItemPrefsStorage(std::unique_ptr<ItemStore> items, std::string key)
    : items_(std::move(items)), key_(std::move(key)) {}

std::optional<std::string> ItemPrefsStorage::read() {
    problem_.clear();
    std::string error;
    std::optional<std::string> bytes = items_->get(key_, error);
    // A missing item also comes back as nothing, so only `error` tells a failed read from a store
    // never written.
    if (!error.empty()) {
        problem_ = "cannot read " + key_ + ": " + error;
        return std::nullopt;
    }
    // The same limit as a file's: anything bigger is not a store of ours.
    if (bytes && bytes->size() > FilePrefsStorage::maxSize) {
        problem_ = "cannot read " + key_ + ": it is too big to be a preferences store";
        return std::nullopt;
    }
    return bytes;
}

bool ItemPrefsStorage::write(const std::string& bytes) {
    problem_.clear();
    std::string error;
    if (items_->set(key_, bytes, error)) return true;
    problem_ = "cannot write " + key_ + ": " + (error.empty() ? "the store refused it" : error);
    return false;
}

std::optional<std::string> ItemPrefsStorage::keepAside() {
    problem_.clear();
    std::string error;
    std::optional<std::string> bytes = items_->get(key_, error);
    if (!error.empty()) {
        problem_ = "cannot read " + key_ + " to keep it aside: " + error;
        return std::nullopt;
    }
    // An empty name means success with nothing to keep; nullopt is left for failures, which must
    // stop the caller from writing.
    if (!bytes) return std::string();
    for (int n = 1; n <= FilePrefsStorage::maxKeptAside; ++n) {
        const std::string aside = keptAsideKey(n);
        std::optional<std::string> taken = items_->get(aside, error);
        if (!error.empty()) {
            problem_ = "cannot look at " + aside + ": " + error;
            return std::nullopt;
        }
        // An item with an empty value still counts as taken, so no earlier copy is replaced. With
        // .damaged-1 and .damaged-2 present, the copy goes to .damaged-3.
        if (taken) continue;
        if (!items_->set(aside, *bytes, error)) {
            problem_ = "cannot keep " + key_ + " aside as " + aside + ": " +
                       (error.empty() ? "the store refused it" : error);
            return std::nullopt;
        }
        return aside;
    }
    problem_ = "cannot keep " + key_ + " aside: " + std::to_string(FilePrefsStorage::maxKeptAside) +
               " copies are kept already";
    return std::nullopt;
}

}  // namespace engine
