// Opening a web link in the reader's browser. A link is content, and must not
// start programs, open local files or hide where it leads, so only this form
// is opened:
//   https://HOST[:PORT][/path][?query][#fragment]
// with HOST a host name (letters, digits, '-' and '.', in labels), no user
// part before it ("https://bank.example@evil.example/" is refused), and every
// character printable ASCII (0x21..0x7e, without " < > \ and `): no spaces, no
// control or bidi characters, no other non-ASCII text. Anything else is refused
// with a line on stderr that shows the address escaped.
//
// The opening itself is the platform's: a backend that can show a browser (the
// window) installs its opener, which is handed only addresses of that form and
// must start the browser without a shell; a headless run installs one that
// only logs; without any, nothing opens.
#pragma once

#include <functional>
#include <string>

namespace engine {

/// Why openUrl would refuse this address; empty when it would hand it on.
std::string urlRefusal(const std::string& url);
/// Whether openUrl would hand this address on.
inline bool isOpenableUrl(const std::string& url) { return urlRefusal(url).empty(); }
/// The address with every byte outside printable ASCII written as \xNN, for messages.
std::string printableUrl(const std::string& url);
/// Opens an https:// address; false when it is refused (said on stderr), no opener is installed,
/// or the opener could not open it.
bool openUrl(const std::string& url);

/// The platform's way to open an address (it gets only addresses isOpenableUrl accepts); an
/// empty function removes it.
void setUrlOpener(std::function<bool(const std::string& url)> opener);

}  // namespace engine
