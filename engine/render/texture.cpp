#include "engine/render/texture.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cstdio>

#include "engine/render/gl.hpp"
#include "engine/render/gpu.hpp"

namespace engine {
namespace {

// GL wants the bottom row first; pictures come top row first.
std::vector<uint8_t> flipRows(int w, int h, const uint8_t* rgba) {
    // Appended row by row from the bottom, so a large picture's bytes are written once, not
    // zeroed first.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> out;
    out.reserve(row * static_cast<size_t>(h));
    for (int y = h - 1; y >= 0; --y)
        out.insert(out.end(), rgba + static_cast<size_t>(y) * row, rgba + (y + 1) * row);
    return out;
}

// Linear filtering mixes in the colour of fully transparent pixels, which pictures usually store as
// black: their edges would darken. Give every transparent pixel near the picture the average colour
// of its nearest visible neighbours (alpha stays 0), growing outwards one ring at a time.
void bleedIntoTransparent(int w, int h, uint8_t* rgba) {
    constexpr int kRings = 16;  // enough for the mip levels a picture is shown at
    const size_t n = static_cast<size_t>(w) * h;
    // Most pages are opaque: nothing to do.
    bool anyTransparent = false;
    for (size_t i = 0; i < n && !anyTransparent; ++i) anyTransparent = rgba[i * 4 + 3] == 0;
    if (!anyTransparent) return;
    std::vector<uint8_t> filled(n);
    std::vector<size_t> ring, next;
    for (size_t i = 0; i < n; ++i) filled[i] = rgba[i * 4 + 3] > 0;
    auto visitNeighbours = [&](size_t i, auto&& fn) {
        int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = x + dx, ny = y + dy;
                if ((dx || dy) && nx >= 0 && ny >= 0 && nx < w && ny < h)
                    fn(static_cast<size_t>(ny) * w + static_cast<size_t>(nx));
            }
    };
    // The first ring: every transparent pixel beside a visible one, in order. Row by row, as this
    // looks at every pixel of what is mostly a large transparent picture.
    for (int y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w);
        const uint8_t* above = y > 0 ? filled.data() + row - w : nullptr;
        const uint8_t* here = filled.data() + row;
        const uint8_t* below = y + 1 < h ? filled.data() + row + w : nullptr;
        for (int x = 0; x < w; ++x) {
            if (here[x]) continue;
            bool edge = false;
            for (int k = x > 0 ? x - 1 : x, last = x + 1 < w ? x + 1 : x; k <= last && !edge; ++k)
                edge = here[k] || (above && above[k]) || (below && below[k]);
            if (edge) ring.push_back(row + static_cast<size_t>(x));
        }
    }
    for (int r = 0; r < kRings && !ring.empty(); ++r) {
        for (size_t i : ring) {
            int sum[3] = {0, 0, 0}, count = 0;
            visitNeighbours(i, [&](size_t j) {
                if (filled[j] != 1) return;
                for (int c = 0; c < 3; ++c) sum[c] += rgba[j * 4 + c];
                ++count;
            });
            for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = static_cast<uint8_t>(sum[c] / (count ? count : 1));
            filled[i] = 2;  // done in this ring; counts as a source from the next one on
        }
        next.clear();
        for (size_t i : ring) {
            filled[i] = 1;
            visitNeighbours(i, [&](size_t j) {
                if (!filled[j]) {
                    filled[j] = 3;  // queued
                    next.push_back(j);
                }
            });
        }
        ring.swap(next);
    }
}

GLuint whiteName = 0;
uint32_t whiteGeneration = 0;

bool decodeOnFirstUse = false;

// Every texture loaded from a file, for releasePicturesUnusedThisFrame().
std::vector<Texture*>& filePictures() {
    static auto* list = new std::vector<Texture*>;  // textures may outlive static destruction
    return *list;
}

void releaseWhite() {
    if (whiteName) glDeleteTextures(1, &whiteName);
    whiteName = 0;
}

}  // namespace

Texture::~Texture() {
    if (name_ && nameIsCurrent()) glDeleteTextures(1, &name_);
    if (!path_.empty()) {
        auto& list = filePictures();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Texture::setDecodeOnFirstUse(bool on) { decodeOnFirstUse = on; }

void Texture::releasePicturesUnusedThisFrame() {
    if (!gpu::hasContext()) return;
    const uint64_t frame = gpu::frameSerial();
    for (Texture* t : filePictures()) {
        if (!t->name_ || !t->nameIsCurrent() || t->lastUse_ == frame || !t->pixels_.empty()) continue;
        glDeleteTextures(1, &t->name_);
        t->name_ = 0;
    }
}

bool Texture::decodeFromFile() {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path_.c_str(), &w, &h, &n, 4);
    if (!data) {
        std::fprintf(stderr, "render: cannot read picture '%s': %s\n", path_.c_str(), stbi_failure_reason());
        unreadable_ = true;
        return false;
    }
    // A picture without an alpha channel (a JPEG, an RGB PNG) has no transparent pixel to look for.
    setPixels(w, h, data, n == 1 || n == 3);
    stbi_image_free(data);
    return true;
}

bool Texture::nameIsCurrent() const { return gpu::hasContext() && generation_ == gpu::generation(); }

Texture* Texture::load(const std::string& path, std::string* error) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = nullptr;
    bool known = decodeOnFirstUse ? stbi_info(path.c_str(), &w, &h, &channels) != 0
                                  : (data = stbi_load(path.c_str(), &w, &h, &channels, 4)) != nullptr;
    if (!known || w <= 0 || h <= 0) {
        if (error) *error = "cannot read picture '" + path + "': " + stbi_failure_reason();
        if (data) stbi_image_free(data);
        return nullptr;
    }
    Texture* t = makeObject<Texture>();
    t->setSize(w, h);
    if (data) {
        t->setPixels(w, h, data, channels == 1 || channels == 3);
        stbi_image_free(data);
    }
    t->path_ = path;
    filePictures().push_back(t);
    return t;
}

Texture* Texture::fromPixels(int width, int height, const uint8_t* rgba) {
    Texture* t = makeObject<Texture>();
    t->setPixels(width, height, rgba);
    return t;
}

void Texture::setPixels(int width, int height, const uint8_t* rgba, bool opaque) {
    if (width <= 0 || height <= 0 || !rgba) return;
    width_ = width;
    height_ = height;
    pixels_ = flipRows(width, height, rgba);
    if (!opaque) bleedIntoTransparent(width, height, pixels_.data());
}

void Texture::setFilter(FilterMode f) {
    if (f == filter_) return;
    filter_ = f;
    filterDirty_ = true;
}

void Texture::applyFilter(bool mipmapped) {
    GLint mode = filter_ == FilterMode::Linear ? GL_LINEAR : GL_NEAREST;
    GLint minMode =
        mipmapped ? (filter_ == FilterMode::Linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                  : mode;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    filterDirty_ = false;
}

unsigned Texture::glName() {
    if (!gpu::hasContext()) return 0;
    // A name from a context that is gone is not ours to delete.
    if (!nameIsCurrent()) name_ = 0;
    lastUse_ = gpu::frameSerial();
    // A picture from a file comes back from it: its first use, a new context, or released. In a
    // run that draws only now and then, the pictures of the last drawn frame that this one has
    // not drawn (yet) go first, so that two frames' pictures are never held at once.
    if (!name_ && pixels_.empty() && !path_.empty() && !unreadable_) {
        if (decodeOnFirstUse) releasePicturesUnusedThisFrame();
        decodeFromFile();
    }
    if (!name_) {
        glGenTextures(1, &name_);
        generation_ = gpu::generation();
        filterDirty_ = true;
        hasMipmaps_ = false;
    }
    const bool makeMipmaps = wantsMipmaps_ && (!hasMipmaps_ || !pixels_.empty());
    if (!pixels_.empty() || filterDirty_ || makeMipmaps) {
        glBindTexture(GL_TEXTURE_2D, name_);
        if (!pixels_.empty()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels_.data());
            hasMipmaps_ = false;
            pixels_.clear();
            pixels_.shrink_to_fit();
        }
        if (makeMipmaps) {
            glGenerateMipmap(GL_TEXTURE_2D);
            hasMipmaps_ = true;
            filterDirty_ = true;
        }
        if (filterDirty_) applyFilter(hasMipmaps_);
    }
    return name_;
}

unsigned Texture::whiteGlName() {
    if (!gpu::hasContext()) return 0;
    if (whiteName && whiteGeneration == gpu::generation()) return whiteName;
    static bool hooked = false;
    if (!hooked) {
        gpu::addReleaseHook(releaseWhite);
        hooked = true;
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteName);
    whiteGeneration = gpu::generation();
    glBindTexture(GL_TEXTURE_2D, whiteName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return whiteName;
}

}  // namespace engine
