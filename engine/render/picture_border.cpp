#include "engine/render/picture_border.hpp"

#include <algorithm>
#include <cstddef>

namespace engine {
namespace {

// Rows are taken in bands of this share of the picture's height: a band's clear span is what all
// its rows have clear, so shorter bands follow a curved middle more closely, at two more pieces
// each.
constexpr int kBands = 32;

struct Band {
    int y0, y1, x0, x1;  // rows [y0, y1) clear over columns [x0, x1)
};

}  // namespace

ClearMiddle findClearMiddle(int w, int h, const uint8_t* rgba) {
    ClearMiddle middle;
    middle.width = w;
    middle.height = h;
    if (!rgba || w <= 0 || h <= 0) return middle;
    auto clear = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] == 0; };
    const int cx = w / 2, cy = h / 2;
    if (!clear(cx, cy)) return middle;
    int lo = cy, hi = cy;
    while (lo > 0 && clear(cx, lo - 1)) --lo;
    while (hi + 1 < h && clear(cx, hi + 1)) ++hi;
    middle.firstRow = lo;
    for (int y = lo; y <= hi; ++y) {
        int l = cx, r = cx + 1;
        while (l > 0 && clear(l - 1, y)) --l;
        while (r < w && clear(r, y)) ++r;
        middle.left.push_back(l);
        middle.right.push_back(r);
    }
    return middle;
}

int borderMargin(float texelsPerPixel, bool mipmapped) {
    // Linear filtering on mip level L reads up to one and a half of its texels, 2^L of the
    // picture's, from where a fragment lands; trilinear filtering takes the levels up to
    // floor(log2 t) + 1, found here from half as much again as t for how roughly a rasteriser
    // estimates it. Each level further doubles the margin.
    int margin = kBorderMargin;
    if (mipmapped)
        for (float t = 1.5f * texelsPerPixel; t >= 1 && margin <= kMaxBorderMargin; t /= 2) margin *= 2;
    return margin <= kMaxBorderMargin ? margin : 0;
}

std::vector<TexelRect> borderPieces(const ClearMiddle& middle, int m) {
    const int w = middle.width, h = middle.height;
    const int rows = static_cast<int>(middle.left.size());
    if (m < 1 || rows <= 2 * m || w <= 2 * m) return {};
    const int lo = middle.firstRow, hi = lo + rows - 1;

    // What is clear with the margin around it: a texel counts when every texel within the margin
    // is clear too, which for runs through one column is the narrowest run of the rows nearby.
    std::vector<Band> bands;
    const int bandRows = std::max(h / kBands, 1);
    for (int y0 = lo + m; y0 <= hi - m; y0 += bandRows) {
        const int y1 = std::min(y0 + bandRows, hi - m + 1);
        int x0 = 0, x1 = w;
        for (int y = y0 - m; y < y1 + m; ++y) {
            x0 = std::max(x0, middle.left[static_cast<size_t>(y - lo)] + m);
            x1 = std::min(x1, middle.right[static_cast<size_t>(y - lo)] - m);
        }
        if (x1 <= x0) continue;
        if (!bands.empty() && bands.back().y1 == y0 && bands.back().x0 == x0 && bands.back().x1 == x1)
            bands.back().y1 = y1;
        else
            bands.push_back({y0, y1, x0, x1});
    }
    long long clearTexels = 0;
    for (const Band& b : bands) clearTexels += static_cast<long long>(b.x1 - b.x0) * (b.y1 - b.y0);
    if (clearTexels * 4 < static_cast<long long>(w) * h) return {};

    // Whole rows where no band is, and beside each band what it leaves (at least the margin).
    std::vector<TexelRect> pieces;
    int y = 0;
    for (const Band& b : bands) {
        if (y < b.y0) pieces.push_back({0, y, w, b.y0});
        pieces.push_back({0, b.y0, b.x0, b.y1});
        pieces.push_back({b.x1, b.y0, w, b.y1});
        y = b.y1;
    }
    if (y < h) pieces.push_back({0, y, w, h});
    return pieces;
}

}  // namespace engine
