// Platform internals shared by the SDL backends: starting SDL's video with
// a given driver, and making the GLES 3.0 context current. Not for use
// outside engine/platform.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace engine::platform_detail {

/// Starts SDL's video subsystem, with `driver` forced when not null; false with `error` set.
bool startVideo(const char* driver, std::string& error);
void stopVideo();
/// Sets the attributes of a GLES 3.0 context, with an alpha channel in the drawable when `alpha`;
/// call before making the window.
void requestGles3(bool alpha = false);
/// Makes the context of `window` current; null, with `error` set, when GLES 3.0 is not to be had.
SDL_GLContext createContext(SDL_Window* window, std::string& error);

}  // namespace engine::platform_detail
