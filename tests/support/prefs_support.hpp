// For tests of code that saves preferences: what the store says on its log, and a storage whose
// writes fail on demand, as they do on a full disk, with the test still seeing what it holds
// after the store that owned it has ended.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/prefs_store.hpp"

namespace testsupport {

/// Catches the lines the preferences store logs while it lives; the sink before it comes back after.
class PrefsLog {
public:
    PrefsLog()
        : previous_(
              engine::PrefsStore::setLogSink([this](const std::string& line) { lines.push_back(line); })) {}
    ~PrefsLog() { engine::PrefsStore::setLogSink(std::move(previous_)); }
    PrefsLog(const PrefsLog&) = delete;
    PrefsLog& operator=(const PrefsLog&) = delete;

    /// How many lines hold `part`.
    size_t count(std::string_view part) const {
        size_t n = 0;
        for (const std::string& line : lines) n += line.find(part) != std::string::npos;
        return n;
    }
    /// Every line, for a failure message.
    std::string all() const {
        std::string out;
        for (const std::string& line : lines) out += "\n  " + line;
        return out.empty() ? " (nothing)" : out;
    }

    std::vector<std::string> lines;

private:
    engine::PrefsStore::LogSink previous_;
};

/// Keeps the store's bytes in memory, in a state the test shares. While `failWrites` or
/// `failKeepAside` holds a reason, that step fails with it.
class FlakyStorage final : public engine::PrefsStorage {
public:
    struct State {
        std::optional<std::string> bytes;
        std::vector<std::string> keptAside;
        std::string failWrites, failKeepAside;
        int writes = 0;  // every write tried, failed ones included
    };

    explicit FlakyStorage(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::optional<std::string> read() override { return state_->bytes; }
    bool write(const std::string& bytes) override {
        ++state_->writes;
        problem_ = state_->failWrites;
        if (!problem_.empty()) return false;
        state_->bytes = bytes;
        return true;
    }
    std::optional<std::string> keepAside() override {
        problem_ = state_->failKeepAside;
        if (!problem_.empty()) return std::nullopt;
        if (!state_->bytes) return std::string();
        state_->keptAside.push_back(*state_->bytes);
        return "kept copy " + std::to_string(state_->keptAside.size());
    }

private:
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
