#include "engine/core/open_url.hpp"

#include <cctype>
#include <cstdio>

namespace engine {
namespace {

std::function<bool(const std::string&)>& opener() {
    static std::function<bool(const std::string&)> o;
    return o;
}

}  // namespace

bool isOpenableUrl(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size() || url.size() > 2048) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '<' || c == '>' || c == '`') return false;
    // A host must follow: not empty, not starting with a separator.
    char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

bool openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) return false;
    if (!opener()) {
        std::fprintf(stderr, "links: no browser to open %s in\n", url.c_str());
        return false;
    }
    return opener()(url);
}

void setUrlOpener(std::function<bool(const std::string&)> o) { opener() = std::move(o); }

}  // namespace engine
