/*
 * Paints effect textures from arithmetic alone and hands them out by name. A lookup in one table
 * of names and makers picks a function; it fills float Fields of one size, nominally 0 to 1, and
 * fromFields rounds them into the R, G, B and A bytes of an Image. Chance comes from two sources
 * with fixed seeds: Rng, a sequence whose results depend on the order of the draws, and hash2,
 * which depends only on position and seed. Adding or moving an Rng draw therefore changes
 * everything drawn after it in that texture, while hash2 noise stays put.
 */
#include "tools/textures/textures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace story::textures {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2.0f * kPi;

// splitmix64: small, fast and the same on every platform, unlike std's distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
    float uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1 << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    // Gives 0 to n - 1; n must be positive, as zero would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

// Scrambles a lattice position into a value from 0 up to but not including 1. It keeps no state,
// so neighbouring cells can ask for the same corner in any order and agree on it.
float hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000);
}

// The remainder in C++ keeps the sign of i, hence the second step: for i = -1 and n = 512, -1
// becomes 511. n must be positive.
int wrapIndex(int i, int n) { return ((i % n) + n) % n; }

// Eases t from 0 to 1 with zero slope at both ends, which hides the lattice lines in the noise.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
// 0 up to a, 1 from b on; a and b must differ or the division fails.
float smoothstep(float a, float b, float x) { return smooth(clamp01((x - a) / (b - a))); }

// Value noise repeating every periodX by periodY lattice cells, so textures built from it tile.
float tiledNoise(float x, float y, int periodX, int periodY, std::uint32_t seed) {
    // Floor, not a plain cast, so a negative x still leaves a fraction from 0 to 1: -0.5 gives
    // cell -1 and fraction 0.5.
    int ix = static_cast<int>(std::floor(x));
    int iy = static_cast<int>(std::floor(y));
    float fx = smooth(x - static_cast<float>(ix));
    float fy = smooth(y - static_cast<float>(iy));
    // Corners are wrapped before hashing, so the cell after the last one uses the first one's
    // values. The seam closes only if the texture spans a whole number of periods.
    auto v = [&](int dx, int dy) {
        return hash2(wrapIndex(ix + dx, periodX), wrapIndex(iy + dy, periodY), seed);
    };
    float a = v(0, 0) + (v(1, 0) - v(0, 0)) * fx;
    float b = v(0, 1) + (v(1, 1) - v(0, 1)) * fx;
    return a + (b - a) * fy;
}

// Sum of octaves of tiledNoise; `period` lattice cells across the first octave, doubling after.
float tiledFbm(float u, float v, int period, int octaves, std::uint32_t seed) {
    // norm adds up the weights so the result stays within 0 to 1: three octaves weigh 0.5 + 0.25 +
    // 0.125 = 0.875. At least one octave is needed, or this ends as 0 / 0.
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * tiledNoise(u * static_cast<float>(period), v * static_cast<float>(period), period,
                                period, seed + static_cast<std::uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
        // The coordinate scale and the wrap period double together, so every octave still repeats
        // as u and v go from 0 to 1.
        period *= 2;
    }
    return sum / norm;
}

// One float channel of a texture.
struct Field {
    // Values are stored row by row, and at() checks no bounds: callers must clip or wrap their
    // coordinates first.
    int w, h;
    std::vector<float> v;
    Field(int width, int height, float fill = 0.0f)
        : w(width), h(height), v(static_cast<size_t>(width) * height, fill) {}
    float& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
    float at(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
};

// Draws a soft line, keeping the brighter value where lines cross.
void drawSegment(Field& f, float x0, float y0, float x1, float y1, float halfWidth, float strength) {
    // The line fades out one pixel past its half width. With a half width of 1.4 it is at full
    // strength up to 0.49 pixels from the centre line and gone at 2.4.
    float reach = halfWidth + 1.0f;
    // The box is clipped to the field, so lines may run off the edge; one wholly outside leaves an
    // empty range and draws nothing.
    int minX = std::max(0, static_cast<int>(std::floor(std::min(x0, x1) - reach)));
    int maxX = std::min(f.w - 1, static_cast<int>(std::ceil(std::max(x0, x1) + reach)));
    int minY = std::max(0, static_cast<int>(std::floor(std::min(y0, y1) - reach)));
    int maxY = std::min(f.h - 1, static_cast<int>(std::ceil(std::max(y0, y1) + reach)));
    float dx = x1 - x0, dy = y1 - y0;
    // The floor keeps a segment of no length from dividing by zero; it comes out as a dot.
    float len2 = std::max(1e-6f, dx * dx + dy * dy);
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            float px = static_cast<float>(x) + 0.5f - x0, py = static_cast<float>(y) + 0.5f - y0;
            // t is the nearest point along the segment, 0 at the start and 1 at the end; clamping
            // it rounds the ends.
            float t = clamp01((px * dx + py * dy) / len2);
            float ex = px - t * dx, ey = py - t * dy;
            float d = std::sqrt(ex * ex + ey * ey);
            float value = strength * (1.0f - smoothstep(halfWidth * 0.35f, reach, d));
            float& dst = f.at(x, y);
            // Taking the maximum, not the sum, keeps the joints of a crack from showing as bright
            // beads.
            dst = std::max(dst, value);
        }
    }
}

struct Point {
    float x, y;
};

// A star of cracks from an impact: wandering radial cracks, thinning outwards, with short
// concentric cracks joining neighbouring radials, and the odd side branch.
void drawCrackStar(Field& f, Rng& rng, float cx, float cy, float radius, int radials, float width) {
    constexpr int kSteps = 14;
    std::vector<std::vector<Point>> lines(static_cast<size_t>(radials));
    float start = rng.range(0.0f, kTau);
    for (int i = 0; i < radials; ++i) {
        // The jitter is at most 0.3 of a slot either way, so neighbours set out at least 0.4 of a
        // slot apart and in order around the star, which the rings below rely on. With 15 radials
        // a slot is 24 degrees and the smallest gap 9.6.
        float angle =
            start + kTau * (static_cast<float>(i) + rng.range(-0.3f, 0.3f)) / static_cast<float>(radials);
        float reach = radius * rng.range(0.55f, 1.0f);
        Point p{cx, cy};
        auto& line = lines[static_cast<size_t>(i)];
        line.push_back(p);
        for (int s = 0; s < kSteps; ++s) {
            // The turn adds to the previous one, so the crack wanders instead of shaking about a
            // straight line.
            angle += rng.range(-0.14f, 0.14f);
            float step = reach / kSteps * rng.range(0.7f, 1.3f);
            Point q{p.x + std::cos(angle) * step, p.y + std::sin(angle) * step};
            float taper = 1.0f - 0.5f * static_cast<float>(s) / kSteps;
            drawSegment(f, p.x, p.y, q.x, q.y, width * taper, 0.6f + 0.4f * taper);
            // Branches are drawn but not stored in the line, so rings join only main cracks.
            if (rng.uniform() < 0.12f) {  // a side branch
                float ba = angle + (rng.uniform() < 0.5f ? -1.0f : 1.0f) * rng.range(0.4f, 0.9f);
                float bl = step * rng.range(1.0f, 3.0f);
                drawSegment(f, q.x, q.y, q.x + std::cos(ba) * bl, q.y + std::sin(ba) * bl,
                            width * taper * 0.7f, 0.5f * taper + 0.3f);
            }
            // With the impact as point 0, each line ends up with kSteps + 1 = 15 points, and point
            // s lies s steps out.
            line.push_back(q);
            p = q;
        }
    }
    // Rings: denser near the impact, where the glass took the most stress.
    for (int i = 0; i < radials; ++i) {
        const auto& a = lines[static_cast<size_t>(i)];
        // The modulo joins the last radial to the first, closing the ring.
        const auto& b = lines[static_cast<size_t>((i + 1) % radials)];
        // Starts two steps out, then moves on by 1 to 3 steps. The chance of a piece falls from
        // about 0.68 at s = 2 to 0.29 at s = 13.
        for (int s = 2; s < kSteps; s += 1 + rng.below(3)) {
            float chance = 0.75f - 0.5f * static_cast<float>(s) / kSteps;
            if (rng.uniform() > chance) continue;
            // The far end lands a step nearer, level or a step further out, so rings look uneven;
            // the index stays within 1 to 14, valid for 15 points.
            int sb = std::min(kSteps, std::max(1, s + rng.below(3) - 1));
            Point pa = a[static_cast<size_t>(s)], pb = b[static_cast<size_t>(sb)];
            Point mid{(pa.x + pb.x) * 0.5f + rng.range(-3.0f, 3.0f),
                      (pa.y + pb.y) * 0.5f + rng.range(-3.0f, 3.0f)};
            float taper = 0.8f - 0.5f * static_cast<float>(s) / kSteps;
            drawSegment(f, pa.x, pa.y, mid.x, mid.y, width * taper, 0.7f);
            drawSegment(f, mid.x, mid.y, pb.x, pb.y, width * taper, 0.7f);
        }
    }
}

// Clamps before the cast so an overshoot cannot wrap round. A neutral 0.5 is 127.5 and rounds to
// 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// All four fields must have the size of r, whose length drives the loop.
Image fromFields(const Field& r, const Field& g, const Field& b, const Field& a) {
    Image img;
    img.width = r.w;
    img.height = r.h;
    img.rgba.resize(static_cast<size_t>(r.w) * r.h * 4);
    for (size_t i = 0; i < r.v.size(); ++i) {
        img.rgba[i * 4 + 0] = toByte(r.v[i]);
        img.rgba[i * 4 + 1] = toByte(g.v[i]);
        img.rgba[i * 4 + 2] = toByte(b.v[i]);
        img.rgba[i * 4 + 3] = toByte(a.v[i]);
    }
    return img;
}

// R, G, B, A: cracks from small to big, each its own layer so a shader can weigh them apart.
Image brokenGlass() {
    constexpr int N = 1024;
    // Radii and width are in pixels; a star takes its radius and number of radials at random
    // between the two limits.
    struct Layer {
        int stars;
        float minRadius, maxRadius;
        int minRadials, maxRadials;
        float width;
    };
    const Layer layers[4] = {{14, 40, 80, 5, 8, 1.4f},
                             {6, 120, 200, 7, 10, 1.7f},
                             {3, 260, 360, 9, 12, 2.0f},
                             {1, 720, 720, 15, 15, 2.4f}};
    std::vector<Field> fields;
    // One generator serves all layers, so changing the stars of one layer also reshapes the later
    // ones.
    Rng rng(0x61a55u);
    for (const auto& layer : layers) {
        Field f(N, N);
        for (int s = 0; s < layer.stars; ++s) {
            // The single big star has a fixed place, a little right of and above the middle; the
            // others stay 8 % clear of the edges.
            float cx = layer.stars == 1 ? N * 0.55f : rng.range(0.08f, 0.92f) * N;
            float cy = layer.stars == 1 ? N * 0.45f : rng.range(0.08f, 0.92f) * N;
            // The + 1 makes the upper limit reachable: 5 to 8 is 5 + below(4).
            int radials = layer.minRadials + rng.below(layer.maxRadials - layer.minRadials + 1);
            drawCrackStar(f, rng, cx, cy, rng.range(layer.minRadius, layer.maxRadius), radials, layer.width);
        }
        fields.push_back(std::move(f));
    }
    return fromFields(fields[0], fields[1], fields[2], fields[3]);
}

// RGB: 1 in the middle falling to dark corners, with a faint grain so the falloff never bands.
Image vignetting() {
    constexpr int N = 512;
    Field m(N, N), opaque(N, N, 1.0f);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / N * 2.0f - 1.0f;
            float v = (static_cast<float>(y) + 0.5f) / N * 2.0f - 1.0f;
            float d = std::sqrt(u * u + v * v);
            // The corners lie about 1.414 from the middle, so 1.42 brings the mask almost to zero
            // there. In the middle of an edge, where d is near 1, the power below leaves about
            // 0.22.
            float mask = 1.0f - smoothstep(0.35f, 1.42f, d);
            mask = std::pow(mask, 1.4f);
            float grain = (hash2(x, y, 77u) - 0.5f) * 0.05f;
            // Grain shrinks to 30 % as the mask darkens, so the corners do not sparkle.
            m.at(x, y) = clamp01(mask + grain * (0.3f + 0.7f * mask));
        }
    }
    return fromFields(m, m, m, opaque);
}

// RG: drop surface normals (0.5 flat), B: streaks running down, A: a phase per drop and streak
// so they can be animated out of step. Everything wraps around the edges, so it tiles.
Image rain() {
    constexpr int N = 512;
    Field nx(N, N, 0.5f), ny(N, N, 0.5f), streak(N, N), phase(N, N);
    // Fills the phase everywhere first; streaks and drops then overwrite it where they land.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) phase.at(x, y) = tiledFbm(x / float(N), y / float(N), 4, 3, 901u);
    Rng rng(0x2a1du);
    for (int i = 0; i < 80; ++i) {  // streaks: a drop's wet trail, brightest at its head
        float x = rng.range(0.0f, N), head = rng.range(0.0f, N);
        float length = rng.range(40.0f, 180.0f), width = rng.range(0.6f, 1.6f),
              drift = rng.range(-6.0f, 6.0f);
        float p = rng.uniform();
        // t climbs from the head, so the trail lies above it; k runs from 0 at the head towards 1
        // at the tail.
        for (int t = 0; t < static_cast<int>(length); ++t) {
            float k = static_cast<float>(t) / length;
            float cxp = x + drift * k * k + std::sin(k * 9.0f + p * kTau) * 0.8f;
            int yy = wrapIndex(static_cast<int>(head) - t, N);
            // Seven columns are enough: the widest streak, 1.6, fades out 2.6 pixels from its
            // centre.
            for (int dx = -3; dx <= 3; ++dx) {
                float d = std::fabs(static_cast<float>(static_cast<int>(std::floor(cxp)) + dx) + 0.5f - cxp);
                // The comparison counts as 1 or 0, so the first 5 % of the trail is at full
                // strength and the rest at half: the centre is 0.96 at k = 0.04 and 0.47 at k =
                // 0.06.
                float v = (1.0f - smoothstep(width * 0.4f, width + 1.0f, d)) * (1.0f - k) *
                          (0.5f + 0.5f * (k < 0.05f));
                int xx = wrapIndex(static_cast<int>(std::floor(cxp)) + dx, N);
                // The brighter streak takes the pixel together with its phase, so the two channels
                // always describe the same streak.
                if (v > streak.at(xx, yy)) {
                    streak.at(xx, yy) = v;
                    phase.at(xx, yy) = p;
                }
            }
        }
    }
    for (int i = 0; i < 260; ++i) {  // drops: domes, a little heavier at the bottom
        float cx = rng.range(0.0f, N), cy = rng.range(0.0f, N);
        // The 30 large drops come first, so later small ones overwrite them where they overlap.
        float r = i < 30 ? rng.range(7.0f, 12.0f) : rng.range(1.8f, 6.0f);
        float p = rng.uniform();
        // Covers the sag below the centre, which reaches 1.25 times r.
        int reach = static_cast<int>(std::ceil(r * 1.3f)) + 1;
        for (int oy = -reach; oy <= reach; ++oy) {
            for (int ox = -reach; ox <= reach; ++ox) {
                int px = static_cast<int>(std::floor(cx)) + ox, py = static_cast<int>(std::floor(cy)) + oy;
                float dx = (static_cast<float>(px) + 0.5f - cx) / r;
                float dy = (static_cast<float>(py) + 0.5f - cy) / r;
                if (dy > 0.0f) dy /= 1.25f;  // image y grows downwards: a teardrop sags below
                float r2 = dx * dx + dy * dy;
                if (r2 >= 1.0f) continue;
                // Brings the normal back to flat at the rim, so a drop has no hard outline. At dx
                // = 0.8 and dy = 0, r2 is 0.64, edge is still 1 and the stored x is 0.9.
                float edge = 1.0f - smoothstep(0.8f, 1.0f, r2);
                int xx = wrapIndex(px, N), yy = wrapIndex(py, N);
                nx.at(xx, yy) = 0.5f + 0.5f * dx * edge;
                ny.at(xx, yy) = 0.5f + 0.5f * dy * edge;
                streak.at(xx, yy) = std::max(streak.at(xx, yy), 0.0f);
                phase.at(xx, yy) = p;
            }
        }
    }
    return fromFields(nx, ny, streak, phase);
}

// R: horizontal tape noise, G: tracking bands (bright broken lines), B: each row's sideways
// shift (0.5 none), A: each row's flicker. Tiles in both directions for scrolling.
Image vhsTape() {
    constexpr int N = 512;
    Field noise(N, N), tracking(N, N), shift(N, N), flicker(N, N);
    Rng rng(0x7a9eu);
    std::vector<float> band(N, 0.0f);
    for (int b = 0; b < 4; ++b) {
        float centre = rng.range(0.0f, N), half = rng.range(3.0f, 14.0f);
        for (int y = 0; y < N; ++y) {
            float d = std::fabs(static_cast<float>(y) - centre);
            // Measures the shorter way round, so a band crosses the top and bottom edge: row 2 is
            // 4 rows from a centre at 510, not 508.
            d = std::min(d, N - d);
            band[static_cast<size_t>(y)] =
                std::max(band[static_cast<size_t>(y)], 1.0f - smoothstep(half * 0.5f, half, d));
        }
    }
    for (int y = 0; y < N; ++y) {
        // Every row shifts by up to 0.04 either way, and up to 0.25 more inside a band. The stored
        // 0.5 + rowShift thus stays between 0.21 and 0.79 and is never clipped.
        float rowShift =
            (hash2(0, y, 31u) - 0.5f) * 0.08f +
            (tiledNoise(0.0f, y / 8.0f, 1, N / 8, 32u) - 0.5f) * 0.5f * band[static_cast<size_t>(y)];
        float rowFlicker = 0.8f + 0.2f * hash2(2, y, 33u);
        for (int x = 0; x < N; ++x) {
            // Below, each factor on u or v must equal the matching period or the noise stops
            // tiling. 16 by 256 cells over 512 pixels makes each cell 32 wide and 2 tall.
            float u = x / float(N), v = y / float(N);
            // Streaks long across and a line or two tall, as tape dropouts are.
            float n = tiledNoise(u * 16.0f, v * 256.0f, 16, 256, 41u) * 0.7f +
                      tiledNoise(u * 64.0f, v * 512.0f, 64, 512, 42u) * 0.3f;
            noise.at(x, y) = smoothstep(0.55f, 0.95f, n);
            float b = band[static_cast<size_t>(y)];
            float broken = tiledNoise(u * 32.0f, v * 128.0f, 32, 128, 43u);
            tracking.at(x, y) = b * smoothstep(0.3f, 0.7f, broken) * (0.6f + 0.4f * hash2(x, y, 44u));
            shift.at(x, y) = 0.5f + rowShift;
            flicker.at(x, y) = rowFlicker;
        }
    }
    return fromFields(noise, tracking, shift, flicker);
}

// RGB: grey snow with a slight clumping, A: an independent snow for a second frame.
Image vhsStatic() {
    constexpr int N = 512;
    Field grey(N, N), other(N, N);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            float clump = tiledNoise(x / 2.0f, y / 2.0f, N / 2, N / 2, 51u);
            // The weights add up to 1, so snow and clumps together keep the range.
            grey.at(x, y) = clamp01(0.65f * hash2(x, y, 52u) + 0.35f * clump);
            float clump2 = tiledNoise(x / 2.0f, y / 2.0f, N / 2, N / 2, 53u);
            other.at(x, y) = clamp01(0.65f * hash2(x, y, 54u) + 0.35f * clump2);
        }
    }
    return fromFields(grey, grey, grey, other);
}

// R: cracks spreading from an impact point, G, B: each shard's tilt (0.5 flat) for refraction,
// A: how hard the impact hit, 1 at the point falling off across the screen.
Image brokenScreen() {
    constexpr int N = 1024;
    const float ix = N * 0.62f, iy = N * 0.40f;
    Rng rng(0x5c4eu);
    constexpr int kRadials = 19;
    constexpr int kRings = 9;
    float angles[kRadials];
    float lengths[kRadials];
    for (int i = 0; i < kRadials; ++i) {
        // A jitter of at most 0.35 of a slot keeps the angles in ascending order, as the sector
        // search needs.
        angles[i] = kTau * (static_cast<float>(i) + rng.range(-0.35f, 0.35f)) / kRadials - kPi;
        lengths[i] = rng.range(0.45f, 1.4f) * N;
    }
    // Ring radii vary per sector; a ring piece may be missing, joining two shards into one.
    float ringR[kRadials][kRings];
    bool ringOn[kRadials][kRings];
    for (int s = 0; s < kRadials; ++s) {
        for (int k = 0; k < kRings; ++k) {
            // Rings grow from 22 to about 733 pixels. Each is 1.55 times the last, so even with 15
            // % variation either way a sector's radii stay in ascending order, and the shard count
            // below depends on that.
            float base = 22.0f * std::pow(1.55f, static_cast<float>(k));
            ringR[s][k] = base * rng.range(0.85f, 1.15f);
            ringOn[s][k] = rng.uniform() < 0.85f - 0.07f * static_cast<float>(k);
        }
    }
    Field crack(N, N), tiltX(N, N), tiltY(N, N), impact(N, N);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            float dx = static_cast<float>(x) + 0.5f - ix, dy = static_cast<float>(y) + 0.5f - iy;
            float r = std::sqrt(dx * dx + dy * dy);
            // A slow wobble of the angle keeps the radials from looking ruled.
            float wobble =
                (tiledNoise(r / 60.0f, 0.0f, 1 << 20, 1, 61u) - 0.5f) * 0.05f * 150.0f / (150.0f + r);
            // The wobble depends on r alone and weakens outwards, so it moves a crack sideways by
            // less than 3.75 pixels at any distance.
            float theta = std::atan2(dy, dx) + wobble;
            int sector = kRadials - 1;
            float best = 1e9f;
            for (int i = 0; i < kRadials; ++i) {
                // Brings the difference into -pi to pi, so sectors work across the jump in atan2.
                float diff = std::remainder(theta - angles[i], kTau);
                // r times the sine is the distance in pixels to the radial's line: at r = 100, a
                // difference of 0.02 is about 2 pixels. A radial shorter than r is left out.
                if (r < lengths[i]) best = std::min(best, std::fabs(r * std::sin(diff)));
                if (diff >= 0.0f) {
                    float nextDiff = std::remainder(theta - angles[(i + 1) % kRadials], kTau);
                    // At or past radial i but before the next one: the pixel belongs to sector i.
                    if (nextDiff < 0.0f) sector = i;
                }
            }
            float width = 0.8f + 2.2f * std::exp(-r / 180.0f);
            float c = 1.0f - smoothstep(width * 0.4f, width + 1.0f, best);
            int shard = 0;
            for (int k = 0; k < kRings; ++k) {
                // A missing ring neither draws nor advances shard, so both sides share one tilt.
                // With rings 0 and 2 present, a pixel between rings 1 and 2 stays in shard 1.
                if (!ringOn[sector][k]) continue;
                float d = std::fabs(r - ringR[sector][k]);
                float rw = width * 0.8f;
                c = std::max(c, 0.85f * (1.0f - smoothstep(rw * 0.4f, rw + 1.0f, d)));
                if (r > ringR[sector][k]) shard = k + 1;
            }
            // The impact itself: crushed glass, a bright fractured core.
            float core = 1.0f - smoothstep(10.0f, 34.0f, r);
            float crush = smoothstep(0.45f, 0.75f, tiledFbm(x / 64.0f, y / 64.0f, 8, 3, 62u));
            c = std::max(c, core * (0.55f + 0.45f * crush));
            crack.at(x, y) = c;
            // A shard number is at most 9, so 16 per sector keeps ids apart: sector 3, shard 2 is
            // 50. More than 15 rings would make them collide.
            int id = sector * 16 + shard;
            tiltX.at(x, y) = 0.5f + (hash2(id, 0, 63u) - 0.5f) * 0.5f;
            tiltY.at(x, y) = 0.5f + (hash2(id, 1, 63u) - 0.5f) * 0.5f;
            impact.at(x, y) = std::exp(-r / 320.0f);
        }
    }
    return fromFields(crack, tiltX, tiltY, impact);
}

// RGB: a tiling water normal map (0.5, 0.5, 1 flat), A: the surface height.
Image water() {
    constexpr int N = 512;
    Field height(N, N);
    Rng rng(0x3a7e4u);
    struct Wave {
        int kx, ky;
        float amp, phase;
    };
    std::vector<Wave> waves;
    while (waves.size() < 14) {  // whole numbers of waves across keep the sum tiling
        int kx = rng.below(17) - 8, ky = rng.below(17) - 8;
        float k = std::sqrt(static_cast<float>(kx * kx + ky * ky));
        // Rejects the longest waves and also 0, 0, which would divide by zero in the next line.
        if (k < 2.0f) continue;
        // Longer waves are taller: 3 by 4 has k = 5 and height 0.2.
        waves.push_back({kx, ky, 1.0f / k, rng.range(0.0f, kTau)});
    }
    struct Ripple {
        float x, y, wavelength, decay;
    };
    std::vector<Ripple> ripples;
    for (int i = 0; i < 6; ++i)
        ripples.push_back(
            {rng.range(0.0f, N), rng.range(0.0f, N), rng.range(9.0f, 16.0f), rng.range(25.0f, 45.0f)});
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            float u = x / float(N), v = y / float(N);
            float h = 0.0f;
            for (const auto& w : waves) h += w.amp * std::sin(kTau * (w.kx * u + w.ky * v) + w.phase);
            h = h * 0.5f + (tiledFbm(u, v, 8, 4, 71u) - 0.5f) * 0.9f;
            for (const auto& r : ripples) {  // nearest copy of each ripple, so it wraps
                // At x = 510, a ripple at 4 is 6 pixels away across the edge, not 506.
                float dx = std::remainder(static_cast<float>(x) - r.x, static_cast<float>(N));
                float dy = std::remainder(static_cast<float>(y) - r.y, static_cast<float>(N));
                float d = std::sqrt(dx * dx + dy * dy);
                h += 0.08f * std::sin(kTau * d / r.wavelength) * std::exp(-d / r.decay);
            }
            height.at(x, y) = h;
        }
    }
    // The range is known only once the whole height field is done; it stretches A over the full 0
    // to 1.
    float lo = *std::min_element(height.v.begin(), height.v.end());
    float hi = *std::max_element(height.v.begin(), height.v.end());
    Field nx(N, N), ny(N, N), nz(N, N), a(N, N);
    const float strength = 18.0f;
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            // The slope is half the difference between the two neighbours, wrapped so the normals
            // tile too. This needs finished heights, hence a second pass.
            float gx = (height.at(wrapIndex(x + 1, N), y) - height.at(wrapIndex(x - 1, N), y)) * 0.5f;
            float gy = (height.at(x, wrapIndex(y + 1, N)) - height.at(x, wrapIndex(y - 1, N))) * 0.5f;
            // The normal leans against the slope; a larger strength makes the water look rougher.
            // A gx of 1 / 18 gives vx = -1 and a stored x of about 0.15.
            float vx = -gx * strength, vy = -gy * strength, vz = 1.0f;
            float len = std::sqrt(vx * vx + vy * vy + vz * vz);
            nx.at(x, y) = 0.5f + 0.5f * vx / len;
            ny.at(x, y) = 0.5f + 0.5f * vy / len;
            nz.at(x, y) = 0.5f + 0.5f * vz / len;
            a.at(x, y) = (height.at(x, y) - lo) / (hi - lo);
        }
    }
    return fromFields(nx, ny, nz, a);
}

// Built on first use and shared by the two functions below, so a new texture needs only a row here
// to be both listed and made.
const std::vector<std::pair<std::string, std::function<Image()>>>& makers() {
    static const std::vector<std::pair<std::string, std::function<Image()>>> list = {
        {"Lumora_TV_BrokenGlass1", brokenGlass},
        {"Lumora_TV_Vignetting1", vignetting},
        {"Lumora_Atmosphere_Rain_FX", rain},
        {"Lumora_VHS1", vhsTape},
        {"Lumora_VHS2", vhsStatic},
        {"Lumora_Broken_Screen1", brokenScreen},
        {"_Glintra_WaterTXT", water},
    };
    return list;
}

}  // namespace

const std::vector<std::string>& textureNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& m : makers()) n.push_back(m.first);
        return n;
    }();
    return names;
}

// The name must match exactly, case included. The texture is painted afresh on each call.
Image makeTexture(const std::string& name) {
    for (const auto& m : makers())
        if (m.first == name) return m.second();
    return {};
}

}  // namespace story::textures
