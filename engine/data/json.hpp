// JSON as the data layer reads it: values keep the order they were written in,
// files may hold // and /* */ comments, and nothing here throws on bad input
// (a malformed file is an error message, not an exception). Values nest at most
// kMaxJsonDepth deep, so that nothing that walks a parsed value (copies,
// comparisons, messages) can run out of stack; deeper text is an error naming
// where it goes too deep.
// Use readJsonFile() for files and safeDump() to show a value in a message.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;

/// How deep lists and objects may nest: [[1]] is two levels.
constexpr size_t kMaxJsonDepth = 128;
/// The biggest data file read (the story's are a few dozen kilobytes).
constexpr size_t kMaxJsonFileBytes = size_t{4} << 20;

/// Parses text (comments allowed); on failure returns false and sets `error` to the parser's
/// message. A value nested too deep is "nested deeper than 128 levels"; its JSON pointer goes to
/// `errorPointer` when given, else in front of the message.
bool parseJson(std::string_view text, Json& out, std::string& error, std::string* errorPointer = nullptr);
/// Reads and parses a whole file of at most kMaxJsonFileBytes; on failure `error` says why
/// (missing or too big a file, or the parse error).
bool readJsonFile(const std::string& file, Json& out, std::string& error,
                  std::string* errorPointer = nullptr);

/// A value written out for a message, shortened past `maxLength` characters, lists and objects
/// deeper than a few levels as [...] and {...}; never throws, and costs no more than it shows.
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
