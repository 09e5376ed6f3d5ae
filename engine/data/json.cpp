#include "engine/data/json.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Parses again only to learn why a text did not parse: the SAX interface hands the error over
// without an exception, which the web build cannot catch.
struct ErrorOnly {
    std::string message;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(Json::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        message = ex.what();
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (auto close = message.find("] ");
            message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            message.erase(0, close + 2);
        return false;
    }
};

}  // namespace

bool parseJson(std::string_view text, Json& out, std::string& error) {
    out =
        Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (!out.is_discarded()) return true;
    ErrorOnly sax;
    Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true, true);
    error = sax.message.empty() ? "not valid JSON" : sax.message;
    out = Json();
    return false;
}

bool readJsonFile(const std::string& file, Json& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseJson(text.str(), out, error);
}

std::string safeDump(const Json& value, size_t maxLength) {
    std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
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
    if (actual.is_number() && expected.is_number())
        return std::fabs(actual.get<double>() - expected.get<double>()) <= tolerance;
    if (actual.is_array() && expected.is_array()) {
        if (actual.size() != expected.size()) return false;
        for (size_t i = 0; i < actual.size(); ++i)
            if (!jsonNear(actual[i], expected[i], tolerance)) return false;
        return true;
    }
    if (actual.is_object() && expected.is_object()) {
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
    if (s.size() < 2 || s.size() > 4 || s[0] != '$') return -1;
    int k = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        k = k * 10 + (s[i] - '0');
    }
    return k;
}

}  // namespace engine
