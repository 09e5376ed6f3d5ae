/*
 * Keeps integer preferences in memory and writes the whole set through a PrefsStorage when they
 * change. The text is a header, one key=value line per entry and a closing line with a hash of
 * everything before it; decode() takes nothing looser, and salvage() collects the readable lines
 * of what decode() refuses. A store loads when constructed and then joins the list whose last
 * member current() returns. Stored bytes that could not be used must be kept aside before a save
 * may replace them, and a failed save leaves the values usable in memory.
 */
#include "engine/prefs/prefs_store.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace engine {
namespace {

// Changing this text makes decode() refuse stores written before, and salvage() then reports their
// old header as a line left out.
constexpr std::string_view header = "story-prefs 1\n";
constexpr std::string_view trailerTag = "end ";
// A 64-bit sum at four bits a digit.
constexpr size_t sumDigits = 16;

// The live stores, oldest first; the last one is current. A list rather than a
// chain, so that stores may end in any order; never freed, so that a store that
// outlives main() can still take itself off.
std::vector<PrefsStore*>& liveStores() {
    static auto* stores = new std::vector<PrefsStore*>();
    return *stores;
}

// FNV-1a: xor first, then multiply, wrapping modulo 2^64. Bytes are taken as unsigned so that
// those above 0x7f are not sign-extended. Any change to the result makes existing stores fail
// their checksum.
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
    // Fills from the right, lowest four bits last, so 0x1f gives fourteen zeros and then "1f". The
    // leading zeros keep the closing line at one fixed length, which decode() and isTrailer() test
    // for.
    for (size_t i = 0; i < sumDigits; ++i) out[sumDigits - 1 - i] = "0123456789abcdef"[(v >> (4 * i)) & 0xf];
    return out;
}

// Escaping '=' and the control characters means the first '=' on a line ends the key and a key
// never breaks its line. Bytes from 0x80 up pass as they are, so UTF-8 keys stay readable.
bool needsEscape(unsigned char c) { return c == '%' || c == '=' || c < 0x20 || c == 0x7f; }

std::string escapeKey(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (needsEscape(c)) {
            out += '%';
            // The high half goes first: "a=b" becomes "a%3Db".
            out += "0123456789ABCDEF"[c >> 4];
            out += "0123456789ABCDEF"[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Lowercase digits are refused because escapeKey() writes uppercase ones.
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
            // Two characters must follow the '%': "%3D" passes with i = 0 and size 3, "%3" does
            // not.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            unsigned char decoded = static_cast<unsigned char>(hi * 16 + lo);
            // An escape that was not needed, such as "%41" for 'A', is refused, so each key has
            // just one spelling.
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
    // The whole text must be the number: "12x" stops short of the end, and a value outside int's
    // range sets ec. A leading space or '+' is refused too, which is why salvage() trims first.
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return value;
}

// Lets a caller record the reason and return nothing in one statement; `why` may be null.
std::nullopt_t damaged(std::string* why, std::string message) {
    if (why) *why = std::move(message);
    return std::nullopt;
}

// Never freed, like the list of stores, so that a store ending after main() can still log.
PrefsStore::LogSink& logSink() {
    static auto* sink = new PrefsStore::LogSink(
        [](const std::string& line) { std::fprintf(stderr, "prefs: %s\n", line.c_str()); });
    return *sink;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Checks the form only, not the sum, so salvage() can skip the closing line of a store whose
// checksum is wrong. An entry never matches, since its '=' is not a hex digit.
bool isTrailer(std::string_view line) {
    if (line.size() != trailerTag.size() + sumDigits || line.substr(0, trailerTag.size()) != trailerTag)
        return false;
    for (char c : line.substr(trailerTag.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// "3, 5 and 9"; at most `shown` of them, then how many more.
std::string listed(const std::vector<std::string>& items, size_t shown = 8) {
    std::string out;
    const size_t n = std::min(items.size(), shown);
    for (size_t i = 0; i < n; ++i) {
        // " and " goes before the last item only when all are shown. Ten items with eight shown
        // end in "8 and 2 more" instead.
        if (i > 0) out += i + 1 == n && n == items.size() ? " and " : ", ";
        out += items[i];
    }
    if (items.size() > n) out += " and " + std::to_string(items.size() - n) + " more";
    return out;
}

std::string notKeptAside(const std::string& problem) {
    return "the stored preferences could not be kept aside, so nothing is written over them: " + problem;
}

}  // namespace

std::string PrefsStore::encode(const Values& values) {
    std::string text(header);
    char digits[16];
    for (auto& [key, value] : values) {
        text += escapeKey(key);
        text += '=';
        // The longest 32-bit int, "-2147483648", takes 11 characters, so the buffer is big enough
        // and ec needs no check.
        auto [p, ec] = std::to_chars(digits, digits + sizeof digits, value);
        text.append(digits, p);
        text += '\n';
    }
    // Summed before the closing line is added; decode() must sum exactly the same range, from the
    // header through the last entry's newline.
    const uint64_t sum = fnv1a(text);
    text += trailerTag;
    text += hex64(sum);
    text += '\n';
    return text;
}

std::optional<PrefsStore::Values> PrefsStore::decode(std::string_view text, std::string* why) {
    if (text.empty()) return damaged(why, "it is empty");
    if (text.substr(0, header.size()) != header)
        return damaged(why, "it does not start with the store's header");
    if (text.back() != '\n') return damaged(why, "its last line is cut short");

    // The trailer is the last line; everything before it is summed.
    size_t trailerStart = text.rfind('\n', text.size() - 2) + 1;
    // The search began before the final newline, so it found the one ending the previous line. A
    // text of the header alone has no such newline: npos + 1 wraps to 0, and the next test reports
    // the closing line missing.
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
        // The body ends just after a newline, so one is always found here and newline + 1 moves
        // past a whole line.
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

// Reads line by line without the checksum, so one bad line costs only itself. More forgiving than
// decode(): it takes CRLF line ends, blanks around a value and repeated keys, of which the last
// value wins.
PrefsStore::Values PrefsStore::salvage(std::string_view text, std::string* found) {
    Values values;
    std::vector<std::string> leftOut, repeated;
    bool cut = false;
    const std::string_view headerLine = header.substr(0, header.size() - 1);
    for (size_t lineNumber = 1; !text.empty(); ++lineNumber) {
        const size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            // An unfinished line is dropped even if it parses: "volume=10" may be what is left of
            // "volume=100".
            cut = true;
            break;
        }
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line == headerLine || isTrailer(line)) continue;
        const size_t eq = line.find('=');
        auto key = eq == std::string_view::npos ? std::nullopt : unescapeKey(line.substr(0, eq));
        // Only the value is trimmed; a space is a legal character in a key.
        auto value = eq == std::string_view::npos ? std::nullopt : parseInt(trimmed(line.substr(eq + 1)));
        if (!key || !value) {
            leftOut.push_back(std::to_string(lineNumber));
            continue;
        }
        auto [it, added] = values.insert_or_assign(std::move(*key), *value);
        // A key found three times is still named once in the report.
        if (!added && std::find(repeated.begin(), repeated.end(), escapeKey(it->first)) == repeated.end())
            repeated.push_back(escapeKey(it->first));
    }
    if (!found) return values;

    std::vector<std::string> kept;
    for (auto& [key, value] : values) kept.push_back(escapeKey(key) + "=" + std::to_string(value));
    *found = kept.empty() ? "nothing in it could be read" : "kept " + listed(kept);
    if (!repeated.empty()) *found += "; repeated, the last value kept: " + listed(repeated);
    if (!leftOut.empty())
        *found += std::string("; left out line") + (leftOut.size() > 1 ? "s " : " ") + listed(leftOut);
    if (cut) *found += "; left out its last line, which was cut short";
    return values;
}

// An empty folder becomes ".", since otherwise the path would start with "/" and point at the root
// folder.
PrefsStore::PrefsStore(const std::string& folder)
    : PrefsStore(std::make_unique<FilePrefsStorage>((folder.empty() ? std::string(".") : folder) + "/" +
                                                    fileName)) {}

PrefsStore::PrefsStore(std::unique_ptr<PrefsStorage> storage) : storage_(std::move(storage)) {
    // Loading comes before registration, so current() does not return a store that is still
    // loading, and a load that throws leaves no dangling pointer in the list.
    load();
    liveStores().push_back(this);
}

PrefsStore::~PrefsStore() {
    // A last attempt for values whose save failed earlier; if it fails too, the log is the only
    // sign.
    if (!saved_) save();
    auto& stores = liveStores();
    stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
}

PrefsStore& PrefsStore::current() {
    auto& stores = liveStores();
    if (!stores.empty()) return *stores.back();
    // Made on first use and never registered, so it never shadows a real store.
    static PrefsStore* memoryOnly = [] {
        // The constructor has just put this store at the end of the list, so pop_back() removes
        // exactly that entry. Values set here stay here and are not carried to a real store made
        // later.
        auto* store = new PrefsStore(std::make_unique<MemoryPrefsStorage>());
        liveStores().pop_back();
        return store;
    }();
    return *memoryOnly;
}

void PrefsStore::load() {
    values_.clear();
    loadProblem_.clear();
    std::optional<std::string> text = storage_->read();
    if (!text) {
        if (storage_->problem().empty()) return;  // nothing stored yet
        // What cannot be read may still be the reader's: it is kept aside before anything is
        // written in its place.
        loadProblem_ = storage_->problem() + "; starting empty";
        // Nothing is written now; the next save() first has to keep the unread bytes aside.
        keepAsidePending_ = true;
        log(loadProblem_);
        return;
    }
    std::string why;
    if (auto values = decode(*text, &why)) {
        values_ = std::move(*values);
        return;
    }

    // Damaged: what can be read is kept, the file is kept aside, and what was read is written
    // in its place, so the next start reads a sound file and keeps no second copy.
    std::string found;
    values_ = salvage(*text, &found);
    loadProblem_ = "the stored preferences are damaged (" + why + "): " + found;
    // Set before keepAside() so that the early return below also leaves the store unsaved; the
    // destructor and a setInt() of an unchanged value then try again.
    saved_ = false;
    auto where = storage_->keepAside();
    if (!where) {
        // Filling loggedProblem_ as well keeps failed() from logging the same problem again at the
        // next save.
        saveProblem_ = loggedProblem_ = notKeptAside(storage_->problem());
        keepAsidePending_ = true;
        log(loadProblem_ + "; " + saveProblem_);
        return;
    }
    log(loadProblem_ + (where->empty() ? std::string() : "; the damaged file is kept as " + *where));
    save();
}

bool PrefsStore::save() {
    if (keepAsidePending_) {
        auto where = storage_->keepAside();
        // The flag stays set on failure, so each later save tries this again before it may write.
        if (!where) return failed(notKeptAside(storage_->problem()));
        // Cleared before the write, so that a write that fails does not cause a second copy next
        // time.
        keepAsidePending_ = false;
        if (!where->empty()) log("the stored preferences that could not be used are kept as " + *where);
    }
    if (!storage_->write(encode(values_))) return failed(storage_->problem());
    if (!loggedProblem_.empty()) log("saved again");
    saved_ = true;
    saveProblem_.clear();
    loggedProblem_.clear();
    return true;
}

// Logs a problem only when it differs from the last one logged, so a full disk gives one line
// rather than one per change. A successful save() clears the memory of it.
bool PrefsStore::failed(std::string problem) {
    saved_ = false;
    if (problem != loggedProblem_)
        log("not saved: " + problem + "; the values hold for this run, and the next change saves again");
    saveProblem_ = loggedProblem_ = std::move(problem);
    return false;
}

// Returns the old sink so that a caller can put it back. An empty sink turns logging off.
PrefsStore::LogSink PrefsStore::setLogSink(LogSink sink) {
    LogSink previous = std::move(logSink());
    logSink() = std::move(sink);
    return previous;
}

void PrefsStore::log(const std::string& line) {
    if (logSink()) logSink()(line);
}

int PrefsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool PrefsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool PrefsStore::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // An unchanged value skips the write only if the last save worked; otherwise setting it
        // again serves as a retry.
        if (it->second == value && saved_) return true;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    // On false the new value is still in values_, so getInt() returns it for the rest of the run.
    return save();
}

// Writes a valid store with no entries rather than removing it, and still goes through save(), so
// bytes waiting to be kept aside are kept first.
bool PrefsStore::deleteAll() {
    values_.clear();
    return save();
}

}  // namespace engine
