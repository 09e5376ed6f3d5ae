#include "engine/render/texture.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/render/gl.hpp"
#include "engine/render/gpu.hpp"

namespace engine {
namespace {

// GL wants the bottom row first; pictures come top row first.
std::vector<uint8_t> flipRows(int w, int h, const uint8_t* rgba) {
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(out.data() + (h - 1 - y) * row, rgba + y * row, row);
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
    for (size_t i = 0; i < n; ++i)
        if (!filled[i]) {
            bool edge = false;
            visitNeighbours(i, [&](size_t j) { edge = edge || filled[j] == 1; });
            if (edge) ring.push_back(i);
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
bool bleedNewTextures = true;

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

Texture::Texture() : bleed_(bleedNewTextures) {}

Texture::~Texture() {
    if (name_ && nameIsCurrent()) glDeleteTextures(1, &name_);
    if (!path_.empty()) {
        auto& list = filePictures();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Texture::setDecodeOnFirstUse(bool on) { decodeOnFirstUse = on; }
void Texture::setBleedIntoTransparent(bool on) { bleedNewTextures = on; }

void Texture::releasePicturesUnusedThisFrame() {
    if (!gpu::hasContext()) return;
    uint64_t frame = gpu::frameSerial();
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
    setPixels(w, h, data);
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
        t->setPixels(w, h, data);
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

void Texture::setPixels(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return;
    width_ = width;
    height_ = height;
    pixels_ = flipRows(width, height, rgba);
    if (bleed_) bleedIntoTransparent(width, height, pixels_.data());
}

void Texture::setFilter(FilterMode f) {
    if (f == filter_) return;
    filter_ = f;
    filterDirty_ = true;
}

void Texture::setMipmaps(bool on) {
    if (on == mipmaps_) return;
    mipmaps_ = on;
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
    // A picture from a file comes back from it: its first use, a new context, or released.
    if (!name_ && pixels_.empty() && !path_.empty() && !unreadable_) decodeFromFile();
    if (!name_) {
        glGenTextures(1, &name_);
        generation_ = gpu::generation();
        filterDirty_ = true;
        hasPicture_ = mipLevelsMade_ = false;
    }
    // Mip levels are made from the picture: after an upload, or when turned on after one without.
    bool makeMipLevels = mipmaps_ && (!pixels_.empty() || (hasPicture_ && !mipLevelsMade_));
    if (!pixels_.empty() || filterDirty_ || makeMipLevels) {
        glBindTexture(GL_TEXTURE_2D, name_);
        // Pictures are often drawn smaller than they are: mip levels keep them from shimmering.
        if (filterDirty_) applyFilter(mipmaps_);
        if (!pixels_.empty()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels_.data());
            hasPicture_ = true;
            mipLevelsMade_ = false;
            pixels_.clear();
            pixels_.shrink_to_fit();
        }
        if (makeMipLevels) {
            glGenerateMipmap(GL_TEXTURE_2D);
            mipLevelsMade_ = true;
        }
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
