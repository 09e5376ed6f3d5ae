// Linear filtering mixes in the colour of fully transparent pixels, which pictures usually store
// as black: drawn smaller or between pixels, their edges would darken. The art step of the build
// gives every transparent pixel near a picture the average colour of its nearest visible
// neighbours (alpha stays 0), growing outwards one ring at a time, so that the story never has to
// at load time. A picture with no transparent pixel is left as it is.
#pragma once

#include <cstdint>

namespace story::art {

/// Rings of transparent pixels coloured around what is visible: enough for the mip levels a
/// picture is shown at.
inline constexpr int kBleedRings = 16;

/// Bleeds `rgba` (4 bytes a pixel, w x h) in place.
void bleedIntoTransparent(int w, int h, uint8_t* rgba);

}  // namespace story::art
