// A contact sheet: every PNG of a folder, in name order, shrunk into one
// picture with a few columns, so a person can look at a whole run at once.
#pragma once

#include <optional>
#include <string>

namespace story {

/// Writes the sheet; an error message, or nothing on success.
std::optional<std::string> writeContactSheet(const std::string& folder, const std::string& outPng);

}  // namespace story
