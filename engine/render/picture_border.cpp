#include "engine/render/picture_border.hpp"

#include <algorithm>
#include <cstddef>

namespace engine {
namespace {

// Rows are taken in bands of this share of the picture's height: a band's clear span is what all
// its rows have clear, so shorter bands follow a curved middle more closely, at two more pieces
// each.
constexpr int kBands = 32;
// Every band leaves a piece on either side of it.
static_assert(kBorderMargin >= 1);

struct Band {
    int y0, y1, x0, x1;  // rows [y0, y1) clear over columns [x0, x1)
};

}  // namespace

std::vector<TexelRect> findBorder(int w, int h, const uint8_t* rgba) {
    const int m = kBorderMargin;
    if (!rgba || w <= 4 * m || h <= 4 * m) return {};
    auto clear = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] == 0; };
    const int cx = w / 2, cy = h / 2;
    if (!clear(cx, cy)) return {};

    // Each row's clear run through the centre column, [left, right), for the rows [lo, hi] around
    // the centre whose centre texel is clear.
    std::vector<int> left(static_cast<size_t>(h), 0), right(static_cast<size_t>(h), 0);
    auto run = [&](int y) {
        int l = cx, r = cx + 1;
        while (l > 0 && clear(l - 1, y)) --l;
        while (r < w && clear(r, y)) ++r;
        left[static_cast<size_t>(y)] = l;
        right[static_cast<size_t>(y)] = r;
    };
    int lo = cy, hi = cy;
    run(cy);
    while (lo > 0 && clear(cx, lo - 1)) run(--lo);
    while (hi + 1 < h && clear(cx, hi + 1)) run(++hi);

    // What is clear with the margin around it: a texel counts when every texel within the margin
    // is clear too, which for runs through one column is the narrowest run of the rows nearby.
    std::vector<Band> bands;
    const int bandRows = std::max(h / kBands, 1);
    for (int y0 = lo + m; y0 <= hi - m; y0 += bandRows) {
        const int y1 = std::min(y0 + bandRows, hi - m + 1);
        int x0 = 0, x1 = w;
        for (int y = y0 - m; y < y1 + m; ++y) {
            x0 = std::max(x0, left[static_cast<size_t>(y)] + m);
            x1 = std::min(x1, right[static_cast<size_t>(y)] - m);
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

    // Whole rows where no band is, and beside each band what it leaves.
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
