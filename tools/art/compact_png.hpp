// A shipped picture is written once and read on every start, so it is written small: each row
// takes whichever of the five PNG filters leaves the smallest differences, and the whole is
// deflated as hard as zlib can. The art step (story_bleed) and the effect textures (story_textures)
// write their pictures through it; the pixels are kept exactly.
//   if (!story::art::writeCompactPng(path, width, height, rgba)) fail();
#pragma once

#include <cstdint>

namespace story::art {

/// Writes `rgba` (8 bits a channel, rows top to bottom) as an RGBA PNG; false when it cannot.
bool writeCompactPng(const char* path, int width, int height, const uint8_t* rgba);

}  // namespace story::art
