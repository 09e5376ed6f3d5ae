// Opening a web link in the user's browser. Only https:// addresses with a
// host are opened; anything else (other schemes, files, spaces or control
// characters) is refused, since a link is content and must not start
// programs or open local files.
#pragma once

#include <string>

namespace engine {

/// Whether openUrl would hand this address on.
bool isOpenableUrl(const std::string& url);
/// Opens an https:// address; false when it is refused or the system could not open it.
bool openUrl(const std::string& url);

}  // namespace engine
