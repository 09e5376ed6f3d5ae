// The maker's pages on other services, as set in assets/links.json:
//   {"Tumblr": "https://...", "Facebook": "https://...", "Twitter": "https://..."}
// The file is read once per assets folder. Only addresses engine::openUrl would open count; a
// missing file, entry or any other address gives nothing, and opening it then does nothing.
#pragma once

#include <string>

namespace story {

/// The address of the maker's page on `service`, or empty.
std::string makerPage(const std::string& service);
/// Opens it in the browser; false when there is none or the system could not open it.
bool openMakerPage(const std::string& service);

}  // namespace story
