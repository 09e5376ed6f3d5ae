/*
 * Resolves a relative path, taking the overlay's copy if it is a regular file, else the unchecked
 * root path.
 */
#include "engine/core/assets.hpp"

#include <filesystem>

namespace engine {

std::string Assets::path(const std::string& relative) {
    if (!overlay_.empty()) {
        std::string candidate = overlay_ + "/" + relative;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return root_ + "/" + relative;
}

}  // namespace engine
