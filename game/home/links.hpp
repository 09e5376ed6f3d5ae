// The maker's pages on other services, as set in assets/links.json:
//   {"Tumblr": "https://...", "Facebook": "https://...", "Twitter": "https://..."}
// The file is read once per assets folder. Only addresses engine::openUrl would open count; a
// missing file, entry or any other address gives nothing (a refused address is said on stderr
// when the file is read), and opening it then does nothing. `story --check` reports all of those
// (checkLinksFile).
#pragma once

#include <string>
#include <vector>

#include "engine/data/decode_context.hpp"

namespace story {

/// The services the home screen's link buttons open (GameController::Tumblr() and the others).
inline constexpr const char* kMakerServices[] = {"Tumblr", "Facebook", "Twitter"};

/// The address of the maker's page on `service`, or empty.
std::string makerPage(const std::string& service);
/// Opens it in the browser; false when there is none or the system could not open it.
bool openMakerPage(const std::string& service);

/// What is wrong with the links file at `path` for the buttons: missing or malformed, not an
/// object, a service without an entry, an entry no button opens (a misspelt service), an entry
/// that is not text or an address openUrl would refuse. Added to `problems`.
void checkLinksFile(const std::string& path, std::vector<engine::LoadError>& problems);

}  // namespace story
