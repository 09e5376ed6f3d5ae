/*
 * Checks a web address against a narrow https form and hands it to an installed opener function.
 * openUrl() asks urlRefusal(), which tests length, characters and scheme and passes the host part
 * on to hostRefusal(). Both answer with a reason in words, and an empty string means accepted. The
 * opener is one shared function that setUrlOpener() replaces; while it is empty, openUrl() logs
 * and returns false.
 */
#include "engine/core/open_url.hpp"

#include <cstdio>

namespace engine {
namespace {

std::function<bool(const std::string&)>& opener() {
    static std::function<bool(const std::string&)> o;
    return o;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// HOST[:PORT]: dot-separated labels of letters, digits and inner hyphens, and a port of digits.
std::string hostRefusal(const std::string& authority) {
    if (authority.empty()) return "no host after https://";
    // Tested before the colon split, so "user:pw@host" is refused for its user part and not for a
    // bad port.
    if (authority.find('@') != std::string::npos) return "a user part before the host ('@')";
    std::string host = authority;
    size_t colon = authority.find(':');
    if (colon != std::string::npos) {
        host = authority.substr(0, colon);
        std::string port = authority.substr(colon + 1);
        // The cap of five characters keeps std::stol from overflowing: it sees 99999 at most,
        // which the 65535 test then turns away.
        if (port.empty() || port.size() > 5) return "a port that is not a number";
        for (char c : port)
            if (!isAsciiDigit(c)) return "a port that is not a number";
        if (std::stol(port) > 65535) return "a port above 65535";
    }
    if (host.empty()) return "no host after https://";
    size_t start = 0;
    // "a.example" gives the labels "a" and "example" and ends there. A leading, trailing or
    // doubled dot gives an empty label.
    while (true) {
        size_t dot = host.find('.', start);
        std::string label = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (label.empty()) return "an empty part in the host name";
        if (label.front() == '-' || label.back() == '-')
            return "a host name part that starts or ends with '-'";
        for (char c : label)
            if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '-')
                return "a host name with a character other than letters, digits, '-' and '.'";
        if (dot == std::string::npos) return {};
        start = dot + 1;
    }
}

}  // namespace

std::string urlRefusal(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.empty()) return "an empty address";
    if (url.size() > 2048) return "longer than 2048 characters";
    for (unsigned char c : url) {
        if (c < 0x21 || c > 0x7e)
            return "a character outside printable ASCII (a space, a control, bidi or other non-ASCII "
                   "character)";
        if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '`')
            return std::string("the character ") + static_cast<char>(c);
    }
    if (url.size() < scheme.size()) return "not an https:// address";
    for (size_t i = 0; i < scheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i]) return "not an https:// address";
    }
    size_t end = url.find_first_of("/?#", scheme.size());
    return hostRefusal(
        url.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size()));
}

std::string printableUrl(const std::string& url) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Read as unsigned so that the shifts index the digits correctly: byte 0xe2 gives 14 and 2,
    // written as \xe2.
    for (unsigned char c : url) {
        // The backslash is escaped too, so a literal \x41 in the address cannot be mistaken for an
        // escaped byte.
        if (c >= 0x20 && c <= 0x7e && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

bool openUrl(const std::string& url) {
    std::string refusal = urlRefusal(url);
    if (!refusal.empty()) {
        std::fprintf(stderr, "links: not opening \"%s\": %s\n", printableUrl(url).c_str(), refusal.c_str());
        return false;
    }
    if (!opener()) {
        std::fprintf(stderr, "links: no browser to open %s in\n", url.c_str());
        return false;
    }
    return opener()(url);
}

void setUrlOpener(std::function<bool(const std::string&)> o) { opener() = std::move(o); }

}  // namespace engine
