/*
 * Spreads visible colour into transparent pixels in place, one ring at a time, without touching
 * alpha. `filled` steers it: 0 is untouched, 1 a colour source, 2 coloured in the current ring, 3
 * queued for the next. Only the first ring needs a scan of the whole picture; later ones are
 * gathered from the neighbours of the ring just coloured.
 */
#include "tools/art/picture_bleed.hpp"

#include <cstddef>
#include <vector>

namespace story::art {

void bleedIntoTransparent(int w, int h, uint8_t* rgba) {
    const std::size_t n = static_cast<std::size_t>(w) * h;
    // Most pages are opaque: nothing to do.
    bool anyTransparent = false;
    for (std::size_t i = 0; i < n && !anyTransparent; ++i) anyTransparent = rgba[i * 4 + 3] == 0;
    if (!anyTransparent) return;
    std::vector<uint8_t> filled(n);
    std::vector<std::size_t> ring, next;
    for (std::size_t i = 0; i < n; ++i) filled[i] = rgba[i * 4 + 3] > 0;
    auto visitNeighbours = [&](std::size_t i, auto&& fn) {
        int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = x + dx, ny = y + dy;
                if ((dx || dy) && nx >= 0 && ny >= 0 && nx < w && ny < h)
                    fn(static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx));
            }
    };
    for (std::size_t i = 0; i < n; ++i)
        if (!filled[i]) {
            bool edge = false;
            visitNeighbours(i, [&](std::size_t j) { edge = edge || filled[j] == 1; });
            if (edge) ring.push_back(i);
        }
    // A wholly transparent picture has no edge, so the ring starts empty and nothing changes.
    for (int r = 0; r < kBleedRings && !ring.empty(); ++r) {
        for (std::size_t i : ring) {
            int sum[3] = {0, 0, 0}, count = 0;
            visitNeighbours(i, [&](std::size_t j) {
                // Skipping pixels of the same ring (2) makes the result independent of the order
                // in which the ring is walked.
                if (filled[j] != 1) return;
                for (int c = 0; c < 3; ++c) sum[c] += rgba[j * 4 + c];
                ++count;
            });
            for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = static_cast<uint8_t>(sum[c] / (count ? count : 1));
            filled[i] = 2;  // done in this ring; counts as a source from the next one on
        }
        next.clear();
        for (std::size_t i : ring) {
            filled[i] = 1;
            visitNeighbours(i, [&](std::size_t j) {
                // Marking with 3 keeps a pixel that touches several ring pixels from being queued
                // twice.
                if (!filled[j]) {
                    filled[j] = 3;  // queued
                    next.push_back(j);
                }
            });
        }
        ring.swap(next);
    }
}

}  // namespace story::art
