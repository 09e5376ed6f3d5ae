/*
 * Loads a JSON description and reads checked fields from it, reporting bad fields as
 * DescriptionError with file and path. load() hands the text to parse(), and requiredNumber()
 * checks presence before leaving type and range to number(). An absent optional field yields its
 * fallback, but a present one of the wrong type fails.
 */
#include "tools/audio/json_fields.hpp"

#include <fstream>
#include <sstream>

namespace synth {

nlohmann::json Fields::parse(const std::string& text) const {
    try {
        return nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        throw DescriptionError(file_ + ": not valid JSON: " + e.what());
    }
}

nlohmann::json Fields::load() const {
    std::ifstream in(file_, std::ios::binary);
    if (!in) throw DescriptionError(file_ + ": cannot be opened");
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

double Fields::number(const nlohmann::json& obj, const std::string& path, const char* key, double fallback,
                      double lo, double hi) const {
    // A parent that is not an object counts as an absent key. The fallback is returned without a
    // range check.
    if (!obj.is_object() || !obj.contains(key)) return fallback;
    const nlohmann::json& v = obj[key];
    if (!v.is_number()) fail(path + "/" + key, "expected a number");
    const double d = v.get<double>();
    // Both limits are allowed. The negated test also rejects NaN, for which each comparison is
    // false.
    if (!(d >= lo && d <= hi))
        fail(path + "/" + key,
             std::to_string(d) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
    return d;
}

double Fields::requiredNumber(const nlohmann::json& obj, const std::string& path, const char* key, double lo,
                              double hi) const {
    // The error names the parent, since the key has no place of its own yet.
    if (!obj.is_object() || !obj.contains(key)) fail(path, std::string("missing \"") + key + "\"");
    return number(obj, path, key, 0, lo, hi);
}

std::string Fields::string(const nlohmann::json& obj, const std::string& path, const char* key,
                           const std::string& fallback) const {
    if (!obj.is_object() || !obj.contains(key)) return fallback;
    if (!obj[key].is_string()) fail(path + "/" + key, "expected a string");
    return obj[key].get<std::string>();
}

// The result refers into `obj`, which must outlive it. Errors point at the key if it exists with
// another type, otherwise at the parent.
const nlohmann::json& Fields::array(const nlohmann::json& obj, const std::string& path,
                                    const char* key) const {
    if (!obj.is_object() || !obj.contains(key) || !obj[key].is_array())
        fail(path + (obj.is_object() && obj.contains(key) ? std::string("/") + key : std::string()),
             std::string("expected an array \"") + key + "\"");
    return obj[key];
}

}  // namespace synth
