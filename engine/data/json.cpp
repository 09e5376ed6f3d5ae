/*
 * Reads JSON text into values and turns values back into short text for messages. A file is
 * measured, read whole and handed to the parse, where a SAX handler passes each event on to
 * nlohmann's tree builder and keeps its own stack of open lists and objects beside it. That stack
 * gives both the depth check and the pointer to the place that went too deep. The other helpers
 * work on finished values, and the recursive ones among them lean on the depth limit for their
 * stack use.
 */
#include "engine/data/json.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace engine {
namespace {

// Builds the value as nlohmann's own parser does, counting how deep it is and where: a list or an
// object that would open past kMaxJsonDepth stops the parse, with the JSON pointer to it. The
// parser itself needs no stack for nesting, so this is the one place a limit is needed. The SAX
// interface also hands a syntax error over without an exception, which the web build cannot catch.
class DepthLimitedParser {
public:
    // The builder writes straight into `out`, so `out` must outlive the parser and can hold half a
    // tree after a stop.
    explicit DepthLimitedParser(Json& out) : dom_(out, /*allow_exceptions=*/false) {}

    bool null() { return next() && dom_.null(); }
    bool boolean(bool v) { return next() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return next() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return next() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return next() && dom_.number_float(v, s);
    }
    bool string(Json::string_t& v) { return next() && dom_.string(v); }
    bool binary(Json::binary_t& v) { return next() && dom_.binary(v); }
    // The depth check runs first, so a refused container never reaches the tree builder.
    bool start_object(std::size_t n) { return open(false) && dom_.start_object(n); }
    bool key(Json::string_t& k) {
        levels_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() {
        levels_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return open(true) && dom_.start_array(n); }
    bool end_array() {
        levels_.pop_back();
        return dom_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        message = ex.what();
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (auto close = message.find("] ");
            message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            message.erase(0, close + 2);
        return false;
    }

    std::string message;
    // Filled when the depth limit stops the parse; a syntax error leaves it empty.
    std::string pointer;

private:
    struct Level {
        bool list = false;
        size_t count = 0;  // values begun in a list so far
        std::string key;   // the member being read in an object
    };

    // A value begins: in a list it takes the next index.
    bool next() {
        // Counted before the value is handled, so the current index is count - 1: in [7, [ the 7
        // makes it 1 and the inner list 2, which is index 1.
        if (!levels_.empty() && levels_.back().list) ++levels_.back().count;
        return true;
    }
    bool open(bool list) {
        // Must come before the depth check, or the pointer would give a refused list element the
        // index of the one before it.
        next();
        // With 128 levels open the 129th is refused and not pushed. The open levels alone spell
        // its pointer: an object at key "a" holding a list with two values begun gives "/a/1".
        if (levels_.size() >= kMaxJsonDepth) {
            for (const Level& l : levels_) {
                pointer += '/';
                pointer += l.list ? std::to_string(l.count - 1) : pointerToken(l.key);
            }
            message = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        levels_.push_back({list, 0, {}});
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::vector<Level> levels_;
};

// Lists and objects deeper than this in a message are written [...] and {...}.
constexpr int kDumpDepth = 8;

// Writes `v` as dump() would (compact), until `out` holds more than `limit` characters.
void dumpInto(const Json& v, std::string& out, size_t limit, int depth) {
    // The limit is soft: `out` may run past it, and that excess is how safeDump() knows to cut and
    // add "...".
    if (out.size() > limit) return;
    if (v.is_array() || v.is_object()) {
        const bool list = v.is_array();
        if (v.empty()) {
            out += list ? "[]" : "{}";
            return;
        }
        // Depth starts at 0, so eight nested levels are written out and the ninth is shortened.
        // Empty ones were handled above and keep their plain form.
        if (depth >= kDumpDepth) {
            out += list ? "[...]" : "{...}";
            return;
        }
        out += list ? '[' : '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= limit; ++it) {
            if (!first) out += ',';
            first = false;
            if (!list) {
                // Wrapped as a JSON string so that the key gets the same quotes, escapes and
                // length cut as a value.
                dumpInto(Json(it.key()), out, limit, depth + 1);
                out += ':';
            }
            dumpInto(it.value(), out, limit, depth + 1);
        }
        out += list ? ']' : '}';
        return;
    }
    // The two quotes push the shortened text past the limit again: 200 characters with a limit of
    // 60 give 62, so safeDump() still marks the cut. The cut may split a UTF-8 character, which
    // the replace handler turns into a substitute instead of throwing.
    if (v.is_string() && v.get_ref<const std::string&>().size() > limit) {
        // Only as much of a long text as can be shown.
        out += Json(v.get_ref<const std::string&>().substr(0, limit))
                   .dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

bool parseJson(std::string_view text, Json& out, std::string& error, std::string* errorPointer) {
    out = Json();
    DepthLimitedParser parser(out);
    if (Json::sax_parse(text.begin(), text.end(), &parser, nlohmann::json::input_format_t::json,
                        /*strict=*/true, /*ignore_comments=*/true))
        return true;
    error = parser.message.empty() ? "not valid JSON" : parser.message;
    if (errorPointer)
        *errorPointer = parser.pointer;
    else if (!parser.pointer.empty())
        error = parser.pointer + ": " + error;
    // Drops the half-built tree, so a failed parse leaves null.
    out = Json();
    return false;
}

bool readJsonFile(const std::string& file, Json& out, std::string& error, std::string* errorPointer) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot read the file";
        return false;
    }
    // The file was opened at its end, so this position is its size. A failure gives -1, which must
    // be caught before the unsigned cast below.
    const std::streamoff size = in.tellg();
    if (size < 0) {
        error = "cannot read the file";
        return false;
    }
    if (static_cast<uint64_t>(size) > kMaxJsonFileBytes) {
        error = "too big: " + std::to_string(size) + " bytes; data files hold at most " +
                std::to_string(kMaxJsonFileBytes);
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size)) {
        error = "cannot read the file";
        return false;
    }
    return parseJson(text, out, error, errorPointer);
}

std::string safeDump(const Json& value, size_t maxLength) {
    std::string s;
    dumpInto(value, s, maxLength, 0);
    if (s.size() > maxLength) s = s.substr(0, maxLength) + "...";
    return s;
}

std::string jsonKindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "true/false";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unknown value";
    }
}

std::string pointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        // One pass over the key, so the "~" of a fresh "~1" is not escaped again: "a/b~c" becomes
        // "a~1b~0c".
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

bool jsonNear(const Json& actual, const Json& expected, double tolerance) {
    // Integers and floats compare as doubles, so 1 and 1.0 match; a difference equal to the
    // tolerance still passes.
    if (actual.is_number() && expected.is_number())
        return std::fabs(actual.get<double>() - expected.get<double>()) <= tolerance;
    if (actual.is_array() && expected.is_array()) {
        if (actual.size() != expected.size()) return false;
        for (size_t i = 0; i < actual.size(); ++i)
            if (!jsonNear(actual[i], expected[i], tolerance)) return false;
        return true;
    }
    if (actual.is_object() && expected.is_object()) {
        // With equal sizes, finding each expected key is enough to show the same members, whatever
        // their order.
        if (actual.size() != expected.size()) return false;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            auto found = actual.find(it.key());
            if (found == actual.end() || !jsonNear(*found, it.value(), tolerance)) return false;
        }
        return true;
    }
    return actual == expected;
}

int eventArgumentIndex(const Json& value) {
    if (!value.is_string()) return -1;
    const std::string& s = value.get_ref<const std::string&>();
    // One to three digits after "$", so k stays within 999 and cannot overflow. "$12" gives 1,
    // then 12; "$", "$x" and "$1000" give -1, which ArgSource::init takes as fixed data.
    if (s.size() < 2 || s.size() > 4 || s[0] != '$') return -1;
    int k = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        k = k * 10 + (s[i] - '0');
    }
    return k;
}

}  // namespace engine
