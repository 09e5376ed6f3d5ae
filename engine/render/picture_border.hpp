// A picture's border: the parts of a picture with a clear middle (a frame, a
// vignette laid over the screen) that a drawing of it can show. The middle is
// the transparent texels around the picture's centre, found row by row, so a
// border follows rounded or shaded corners closely: its pieces are a strip
// along the top and one along the bottom, and between them, band by band, a
// piece on the left and one on the right of what is clear.
//
// A fragment drawn over the clear middle reads, through linear filtering, only
// texels within one of where it lands; every piece reaches kBorderMargin texels
// into the clear, so what is left out reads alpha 0 everywhere and would have
// drawn nothing (at the picture's base level: mip levels read farther).
//   std::vector<TexelRect> pieces = findBorder(w, h, rgba);  // empty: draw it whole
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// Texels [x0, x1) x [y0, y1) of a picture, in the order its rows are given.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const TexelRect&) const = default;
};

/// How far, in texels, a border reaches into the clear middle around it.
inline constexpr int kBorderMargin = 2;

/// The border of a width x height RGBA8 picture: pieces that hold every texel not in its clear
/// middle, none overlapping another. Empty when the middle is clear over less than a quarter of the
/// picture (drawing it whole costs about as much) or the centre texel is not clear at all.
std::vector<TexelRect> findBorder(int width, int height, const uint8_t* rgba);

}  // namespace engine
