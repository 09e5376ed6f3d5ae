// JSON as the data layer reads it: values keep the order they were written in,
// files may hold // and /* */ comments, and nothing here throws on bad input
// (a malformed file is an error message, not an exception).
// Use readJsonFile() for files and safeDump() to show a value in a message.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;

/// Parses text (comments allowed); on failure returns false and sets `error` to the parser's message.
bool parseJson(std::string_view text, Json& out, std::string& error);
/// Reads and parses a whole file; on failure `error` says why (missing file or the parse error).
bool readJsonFile(const std::string& file, Json& out, std::string& error);

/// A value written out for a message, shortened past `maxLength` characters; never throws.
std::string safeDump(const Json& value, size_t maxLength = 60);
/// "a string", "a number", "a list"... for messages.
std::string jsonKindName(const Json& value);
/// One key or index as it appears in a JSON pointer ("/" and "~" escaped).
std::string pointerToken(std::string_view key);

/// Compares two values with a tolerance for numbers (floats read back from fields are not exact).
bool jsonNear(const Json& actual, const Json& expected, double tolerance = 1e-4);

/// The index k of an event-argument placeholder "$k", or -1 when the value is not one.
int eventArgumentIndex(const Json& value);

}  // namespace engine
