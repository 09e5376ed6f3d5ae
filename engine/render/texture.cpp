/*
 * Keeps pictures as pixels until they are first drawn, then as GL textures. setPixels flips the
 * rows into pixels_, which needs no context, and glName uploads them and lets them go. Textures
 * loaded from files also stand in one shared list, through which waiting ones go up early and
 * unused ones lose their GL copy; glName reads those from the file again. A name counts only while
 * its generation matches gpu::generation().
 */
#include "engine/render/texture.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/render/gl.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/picture_file.hpp"
#include "engine/render/render_counts.hpp"

namespace engine {
namespace {

// GL wants the bottom row first; pictures come top row first.
std::vector<uint8_t> flipRows(int w, int h, const uint8_t* rgba) {
    // Row y lands at h - 1 - y: of three rows, row 0 goes to 2.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(out.data() + (h - 1 - y) * row, rgba + y * row, row);
    return out;
}

GLuint whiteName = 0;
uint32_t whiteGeneration = 0;

bool decodeOnFirstUse = false;

// Every texture loaded from a file, for releasePicturesUnusedThisFrame().
std::vector<Texture*>& filePictures() {
    static auto* list = new std::vector<Texture*>;  // textures may outlive static destruction
    return *list;
}

// The storage of a mipmapped RGBA8 picture: every level down to 1 x 1.
size_t mippedBytes(int w, int h) {
    // A 4 x 2 picture takes 32 + 8 + 4 = 44 bytes; max holds the shorter side at 1 while the
    // longer one goes on halving.
    size_t bytes = 0;
    for (;;) {
        bytes += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        if (w == 1 && h == 1) return bytes;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

void releaseWhite() {
    if (whiteName) glDeleteTextures(1, &whiteName);
    whiteName = 0;
}

}  // namespace

Texture::Texture() { detail::countTextures(1); }

Texture::~Texture() {
    // A name from an earlier context may by now belong to another texture, so only a current one
    // is deleted.
    if (name_ && nameIsCurrent()) glDeleteTextures(1, &name_);
    countGlBytes(0);
    detail::countPixelBytes(-static_cast<long long>(pixels_.size()));
    detail::countTextures(-1);
    // The list holds plain pointers, so a texture must leave it before its memory goes.
    if (!path_.empty()) {
        auto& list = filePictures();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Texture::setDecodeOnFirstUse(bool on) { decodeOnFirstUse = on; }

// The argument is the whole amount now held, not a change, so the figure with mipmaps replaces the
// one without.
void Texture::countGlBytes(size_t bytes) { detail::countGlBytes(glBytes_, glBytesGeneration_, bytes); }

void Texture::releasePicturesUnusedThisFrame() {
    if (!gpu::hasContext()) return;
    const uint64_t frame = gpu::frameSerial();
    for (Texture* t : filePictures()) {
        // A picture with pixels waiting is left alone, as its next use uploads them. The others
        // can be read back from their files.
        if (!t->name_ || !t->nameIsCurrent() || t->lastUse_ == frame || !t->pixels_.empty()) continue;
        glDeleteTextures(1, &t->name_);
        t->name_ = 0;
        t->countGlBytes(0);
    }
}

void Texture::uploadSomeWaiting(size_t bytes) {
    if (!gpu::hasContext()) return;
    size_t spent = 0;
    for (Texture* t : filePictures()) {
        if (t->pixels_.empty()) continue;
        // The first waiting picture goes up whatever its size. With a budget of 12 and pictures of
        // 8, 3 and 5, the first two go (11) and the third would make 16, so the loop stops there.
        if (spent > 0 && spent + t->pixels_.size() > bytes) break;
        spent += t->pixels_.size();
        // Uploading is what a first use does; it does not count as one.
        const uint64_t lastUse = t->lastUse_;
        t->glName();
        t->lastUse_ = lastUse;
    }
}

bool Texture::decodeFromFile() {
    DecodedPicture picture;
    std::string error;
    if (!readPictureFile(path_, picture, error)) {
        std::fprintf(stderr, "render: cannot read picture %s\n", error.c_str());
        unreadable_ = true;
        return false;
    }
    setPixels(picture.width, picture.height, picture.rgba.get());
    return true;
}

bool Texture::nameIsCurrent() const { return gpu::hasContext() && generation_ == gpu::generation(); }

Texture* Texture::load(const std::string& path, std::string* error) {
    PictureHeader header;
    DecodedPicture picture;
    std::string why;
    bool known =
        decodeOnFirstUse ? readPictureFileHeader(path, header, why) : readPictureFile(path, picture, why);
    if (!known) {
        if (error) *error = "cannot read picture " + why;
        return nullptr;
    }
    Texture* t = makeObject<Texture>();
    if (picture.rgba)
        t->setPixels(picture.width, picture.height, picture.rgba.get());
    else
        t->setSize(header.width, header.height);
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
    // Only the difference is counted: 40,000 waiting bytes replaced by 10,000 count as -30,000,
    // hence the signed type.
    const auto before = static_cast<long long>(pixels_.size());
    pixels_ = flipRows(width, height, rgba);
    detail::countPixelBytes(static_cast<long long>(pixels_.size()) - before);
}

void Texture::setFilter(FilterMode f) {
    if (f == filter_) return;
    filter_ = f;
    filterDirty_ = true;
}

void Texture::applyFilter(bool mipmapped) {
    GLint mode = filter_ == FilterMode::Linear ? GL_LINEAR : GL_NEAREST;
    // A minifying mode that reads mip levels makes a texture without them incomplete, and its
    // picture would not be sampled, so these modes are used only once the levels exist.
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
    if (!nameIsCurrent()) {
        name_ = 0;
        countGlBytes(0);
    }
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
    // New pixels replace level 0 only, so the levels below are made again whenever pixels are
    // waiting.
    const bool makeMipmaps = wantsMipmaps_ && (!hasMipmaps_ || !pixels_.empty());
    if (!pixels_.empty() || filterDirty_ || makeMipmaps) {
        glBindTexture(GL_TEXTURE_2D, name_);
        if (!pixels_.empty()) {
            // The alignment is state of the context; at 8, a row of 3 pixels (12 bytes) would be
            // read as 16.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels_.data());
            hasMipmaps_ = false;
            countGlBytes(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
            // Counted off while the size is still known. An empty pixels_ then means nothing
            // waits, and shrinking asks for the memory back that clear would keep.
            detail::countPixelBytes(-static_cast<long long>(pixels_.size()));
            pixels_.clear();
            pixels_.shrink_to_fit();
        }
        if (makeMipmaps) {
            glGenerateMipmap(GL_TEXTURE_2D);
            countGlBytes(mippedBytes(width_, height_));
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
    // The hook is added once, while the texture itself is made again whenever the context's
    // generation has changed.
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
    // GL's default minifying filter wants mip levels, which this texture lacks.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return whiteName;
}

}  // namespace engine
