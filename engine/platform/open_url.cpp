/*
 * Hands a link to the system's opener only after checking its length, its scheme and each of its
 * characters.
 */
#include "engine/platform/open_url.hpp"

#include <SDL2/SDL.h>

#include <cctype>

namespace engine {

bool isOpenableUrl(const std::string& url) {
    static const std::string scheme = "https://";
    // A bare scheme is 8 characters long and fails here, so reading url[scheme.size()] further
    // down stays inside the string.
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
    // Checked here again, so callers need not call isOpenableUrl() first.
    if (!isOpenableUrl(url)) return false;
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace engine
