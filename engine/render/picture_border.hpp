// A picture's border: the parts of a picture with a clear middle (a frame, a
// vignette laid over the screen) that a drawing of it can show. The middle is
// the transparent texels around the picture's centre, found row by row when
// the picture is read, so a border follows rounded or shaded corners closely:
// its pieces are a strip along the top and one along the bottom, and between
// them, band by band, a piece on the left and one on the right of what is
// clear.
//
// A fragment drawn over the clear middle reads, through linear filtering,
// texels near where it lands: within one and a half texels at the picture's
// own level, within one and a half of a mip level's (larger) texels on that
// level. The pieces reach a margin into the clear that covers it, so what is
// left out reads alpha 0 everywhere and would have drawn nothing.
//   ClearMiddle middle = findClearMiddle(w, h, rgba);
//   std::vector<TexelRect> pieces = borderPieces(middle, borderMargin(texelsPerPixel, mipmapped));
//   // empty: draw the picture whole
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// Texels [x0, x1) x [y0, y1) of a picture, in the order its rows are given.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const TexelRect&) const = default;
};

/// The clear runs through a picture's centre column: for each row from `firstRow` on whose centre
/// texel is clear, the clear texels [left, right) around it. No rows: the centre is not clear.
struct ClearMiddle {
    int width = 0, height = 0;
    int firstRow = 0;
    std::vector<int> left, right;  // one a row, from firstRow on
};

/// Finds the clear middle of a width x height RGBA8 picture (a texel is clear at alpha 0).
ClearMiddle findClearMiddle(int width, int height, const uint8_t* rgba);

/// How far pieces reach into the clear middle at the picture's own level.
inline constexpr int kBorderMargin = 2;
/// Beyond this a picture is drawn whole: its mip levels read so far that little would be left out.
inline constexpr int kMaxBorderMargin = 16;

/// The margin a border needs for a picture drawn at `texelsPerPixel` (the larger along its two
/// axes), read through its mip levels or not; 0 when it is to be drawn whole.
int borderMargin(float texelsPerPixel, bool mipmapped);

/// The pieces that hold every texel not in the clear middle less `margin` texels around it, none
/// overlapping another. Empty when that leaves out less than a quarter of the picture (drawing it
/// whole costs about as much) or nothing.
std::vector<TexelRect> borderPieces(const ClearMiddle& middle, int margin);

}  // namespace engine
