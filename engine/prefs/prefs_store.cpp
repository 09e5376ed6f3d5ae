#include "engine/prefs/prefs_store.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

constexpr std::string_view header = "story-prefs 1\n";
constexpr std::string_view trailerTag = "end ";
constexpr size_t sumDigits = 16;

// The live stores, oldest first; the last one is current. A list rather than a
// chain, so that stores may end in any order; never freed, so that a store that
// outlives main() can still take itself off.
std::vector<PrefsStore*>& liveStores() {
    static auto* stores = new std::vector<PrefsStore*>();
    return *stores;
}

uint64_t fnv1a(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string hex64(uint64_t v) {
    std::string out(sumDigits, '0');
    for (size_t i = 0; i < sumDigits; ++i) out[sumDigits - 1 - i] = "0123456789abcdef"[(v >> (4 * i)) & 0xf];
    return out;
}

bool needsEscape(unsigned char c) { return c == '%' || c == '=' || c < 0x20 || c == 0x7f; }

std::string escapeKey(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (needsEscape(c)) {
            out += '%';
            out += "0123456789ABCDEF"[c >> 4];
            out += "0123456789ABCDEF"[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts only what escapeKey writes.
std::optional<std::string> unescapeKey(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            unsigned char decoded = static_cast<unsigned char>(hi * 16 + lo);
            if (!needsEscape(decoded)) return std::nullopt;
            out += static_cast<char>(decoded);
            i += 2;
        } else if (needsEscape(c)) {
            return std::nullopt;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<int> parseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return value;
}

std::nullopt_t damaged(std::string* why, std::string message) {
    if (why) *why = std::move(message);
    return std::nullopt;
}

}  // namespace

std::string PrefsStore::encode(const Values& values) {
    std::string text(header);
    char digits[16];
    for (auto& [key, value] : values) {
        text += escapeKey(key);
        text += '=';
        auto [p, ec] = std::to_chars(digits, digits + sizeof digits, value);
        text.append(digits, p);
        text += '\n';
    }
    const uint64_t sum = fnv1a(text);
    text += trailerTag;
    text += hex64(sum);
    text += '\n';
    return text;
}

std::optional<PrefsStore::Values> PrefsStore::decode(std::string_view text, std::string* why) {
    if (text.empty()) return Values{};
    if (text.substr(0, header.size()) != header)
        return damaged(why, "it does not start with the store's header");
    if (text.back() != '\n') return damaged(why, "its last line is cut short");

    // The trailer is the last line; everything before it is summed.
    size_t trailerStart = text.rfind('\n', text.size() - 2) + 1;
    std::string_view trailer = text.substr(trailerStart, text.size() - 1 - trailerStart);
    if (trailerStart < header.size() || trailer.size() != trailerTag.size() + sumDigits ||
        trailer.substr(0, trailerTag.size()) != trailerTag)
        return damaged(why, "its closing line is missing");
    if (trailer.substr(trailerTag.size()) != hex64(fnv1a(text.substr(0, trailerStart))))
        return damaged(why, "its checksum does not match");

    Values values;
    std::string_view body = text.substr(header.size(), trailerStart - header.size());
    int lineNumber = 1;
    while (!body.empty()) {
        ++lineNumber;
        size_t newline = body.find('\n');
        std::string_view line = body.substr(0, newline);
        body.remove_prefix(newline + 1);
        size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return damaged(why, "line " + std::to_string(lineNumber) + " has no '='");
        auto key = unescapeKey(line.substr(0, eq));
        auto value = parseInt(line.substr(eq + 1));
        if (!key || !value) return damaged(why, "line " + std::to_string(lineNumber) + " does not parse");
        if (!values.emplace(std::move(*key), *value).second)
            return damaged(why, "line " + std::to_string(lineNumber) + " repeats a key");
    }
    return values;
}

PrefsStore::PrefsStore(const std::string& folder)
    : PrefsStore(std::make_unique<FilePrefsStorage>((folder.empty() ? std::string(".") : folder) + "/" +
                                                    fileName)) {}

PrefsStore::PrefsStore(std::unique_ptr<PrefsStorage> storage) : storage_(std::move(storage)) {
    load();
    liveStores().push_back(this);
}

PrefsStore::~PrefsStore() {
    auto& stores = liveStores();
    stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
}

PrefsStore& PrefsStore::current() {
    auto& stores = liveStores();
    if (!stores.empty()) return *stores.back();
    // Made on first use and never registered, so it never shadows a real store.
    static PrefsStore* memoryOnly = [] {
        auto* store = new PrefsStore(std::make_unique<MemoryPrefsStorage>());
        liveStores().pop_back();
        return store;
    }();
    return *memoryOnly;
}

void PrefsStore::load() {
    values_.clear();
    loadProblem_.clear();
    std::string text = storage_->read();
    if (!storage_->problem().empty()) {
        loadProblem_ = storage_->problem();
        return;
    }
    std::string why;
    if (auto values = decode(text, &why))
        values_ = std::move(*values);
    else
        loadProblem_ = "the stored preferences are damaged (" + why + "); starting empty";
}

bool PrefsStore::save() {
    saved_ = storage_->write(encode(values_));
    saveProblem_ = saved_ ? std::string() : storage_->problem();
    return saved_;
}

int PrefsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool PrefsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool PrefsStore::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value && saved_) return true;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    return save();
}

bool PrefsStore::deleteAll() {
    values_.clear();
    return save();
}

}  // namespace engine
