// Opening a web link in the reader's browser. Only https:// addresses with a
// host are opened; anything else (other schemes, files, spaces or control
// characters) is refused, since a link is content and must not start
// programs or open local files. The opening itself is the platform's: a
// backend that can show a browser (the window) installs its opener; without
// one (headless runs, tests) an address that would be opened is only logged.
#pragma once

#include <functional>
#include <string>

namespace engine {

/// Whether openUrl would hand this address on.
bool isOpenableUrl(const std::string& url);
/// Opens an https:// address; false when it is refused, no opener is installed, or the opener
/// could not open it.
bool openUrl(const std::string& url);

/// The platform's way to open an address (it gets only addresses isOpenableUrl accepts); an
/// empty function removes it.
void setUrlOpener(std::function<bool(const std::string& url)> opener);

}  // namespace engine
