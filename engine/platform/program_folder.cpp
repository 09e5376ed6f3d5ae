#include "engine/platform/program_folder.hpp"

#include <SDL.h>

namespace engine {

std::string programFolder() {
    // SDL asks the system for the program's own file (on Linux the link /proc/self/exe), so a
    // program started through a link or from another folder still finds what lies beside it.
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string folder = base;
    SDL_free(base);
    return folder;
}

}  // namespace engine
