// Reading the tools' JSON descriptions with errors that name the file and the JSON path
// ("music/home.json: /tracks/2/notes/5/1: unknown pitch \"H4\"").
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace synth {

/// A mistake in a description; the message starts with the file.
class DescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Fields {
public:
    Fields(std::string file) : file_(std::move(file)) {}

    /// Parses a file's text (comments allowed).
    nlohmann::json parse(const std::string& text) const;
    nlohmann::json load() const;

    [[noreturn]] void fail(const std::string& path, const std::string& why) const {
        throw DescriptionError(file_ + ": " + path + ": " + why);
    }
    /// A number at `key`, or `fallback` when absent; fails when it is not a number or out of range.
    double number(const nlohmann::json& obj, const std::string& path, const char* key, double fallback,
                  double lo, double hi) const;
    double requiredNumber(const nlohmann::json& obj, const std::string& path, const char* key, double lo,
                          double hi) const;
    std::string string(const nlohmann::json& obj, const std::string& path, const char* key,
                       const std::string& fallback) const;
    const nlohmann::json& array(const nlohmann::json& obj, const std::string& path, const char* key) const;
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

}  // namespace synth
