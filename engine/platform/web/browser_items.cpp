#include "engine/platform/web/browser_items.hpp"

#include <emscripten.h>

#include <cstdlib>

namespace engine {
namespace {

constexpr int kErrorBytes = 256;

// JavaScript, which clang-format does not know.
// clang-format off

// 1 with the bytes in a new buffer (*bytes, *size), 0 when there is no such item, -1 with the
// reason in `error` when the page's storage cannot be read (switched off, or not there at all).
EM_JS(int, story_items_get, (const char* key, unsigned char** bytes, int* size, char* error, int errorBytes), {
    var text;
    try {
        text = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
        stringToUTF8(String(e && e.name ? e.name + ": " + e.message : e), error, errorBytes);
        return -1;
    }
    if (text === null) return 0;
    var p = _malloc(text.length + 1);
    for (var i = 0; i < text.length; i++) {
        var c = text.charCodeAt(i);
        if (c > 255) {
            _free(p);
            stringToUTF8("it holds text that no store of ours writes", error, errorBytes);
            return -1;
        }
        HEAPU8[p + i] = c;
    }
    HEAPU32[bytes >> 2] = p;
    HEAP32[size >> 2] = text.length;
    return 1;
});

// 1 when the item now holds the bytes; 0 with the reason (the quota is full, storage is off).
EM_JS(int, story_items_set, (const char* key, const unsigned char* bytes, int size, char* error, int errorBytes), {
    var parts = [];
    for (var i = 0; i < size; i += 8192)
        parts.push(String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(size, i + 8192))));
    try {
        window.localStorage.setItem(UTF8ToString(key), parts.join(""));
        return 1;
    } catch (e) {
        stringToUTF8(String(e && e.name ? e.name + ": " + e.message : e), error, errorBytes);
        return 0;
    }
});

// clang-format on

}  // namespace

std::optional<std::string> BrowserItems::get(const std::string& key, std::string& error) {
    unsigned char* bytes = nullptr;
    int size = 0;
    char why[kErrorBytes] = {};
    int found = story_items_get(key.c_str(), &bytes, &size, why, kErrorBytes);
    if (found < 0) {
        error = why[0] ? why : "the browser's storage cannot be read";
        return std::nullopt;
    }
    error.clear();
    if (found == 0) return std::nullopt;
    std::string value(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    std::free(bytes);
    return value;
}

bool BrowserItems::set(const std::string& key, const std::string& value, std::string& error) {
    char why[kErrorBytes] = {};
    if (story_items_set(key.c_str(), reinterpret_cast<const unsigned char*>(value.data()),
                        static_cast<int>(value.size()), why, kErrorBytes) == 1) {
        error.clear();
        return true;
    }
    error = why[0] ? why : "the browser's storage refused it";
    return false;
}

}  // namespace engine
