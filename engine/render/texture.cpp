#include "engine/render/texture.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/worker_pool.hpp"
#include "engine/render/gl.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/mip_levels.hpp"
#include "engine/render/picture_file.hpp"
#include "engine/render/render_counts.hpp"

namespace engine {

namespace detail {
/// A picture decoded on a worker: the worker fills in `picture` or `error`, then its task is done
/// and the main thread takes them. Nothing here is an engine object; the job holds no task, and
/// the task's work holds the job, so that a texture gone before its job ran frees both.
struct PictureDecodeJob {
    std::string path;
    DecodedPicture picture;
    std::string error;
    bool ok = false;
};

/// The levels below a picture already on the GL, made on a worker from its file.
struct MipLevelsJob {
    std::string path;
    int width = 0, height = 0;
    std::vector<MipLevel> levels;
    std::string error;
};
}  // namespace detail

namespace {

// GL wants the bottom row first; pictures come top row first. Swapped in place, a row at a time,
// so that a big picture is never held twice.
void flipRowsInPlace(int w, int h, uint8_t* rgba) {
    const size_t row = static_cast<size_t>(w) * 4;
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba + top * row, rgba + (top + 1) * row, rgba + bottom * row);
}

GLuint whiteName = 0;
uint32_t whiteGeneration = 0;

PictureDecoding decodingMode = PictureDecoding::AtLoad;
WorkerPool* decodingPool = nullptr;

WorkerPool& decoders() { return decodingPool ? *decodingPool : WorkerPool::shared(); }

// Bytes put on the GL in the frame of that serial: what a frame uploads for its own draws counts
// against what it may upload ahead.
uint64_t uploadFrame = 0;
size_t uploadedThisFrame = 0;

size_t& uploadedNow() {
    if (uploadFrame != gpu::frameSerial()) {
        uploadFrame = gpu::frameSerial();
        uploadedThisFrame = 0;
    }
    return uploadedThisFrame;
}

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

Texture::Texture() { detail::countTextures(1); }

Texture::~Texture() {
    if (name_ && nameIsCurrent()) glDeleteTextures(1, &name_);
    countGlBytes(0);
    detail::countPixelBytes(-static_cast<long long>(pixelBytes_));
    detail::countTextures(-1);
    if (decodeTask_) decodeTask_->cancel();
    if (mipTask_) mipTask_->cancel();
    if (!path_.empty()) {
        auto& list = filePictures();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Texture::setPictureDecoding(PictureDecoding when) { decodingMode = when; }
PictureDecoding Texture::pictureDecoding() { return decodingMode; }
void Texture::setDecodingPool(WorkerPool* pool) { decodingPool = pool; }

void Texture::countGlBytes(size_t bytes) { detail::countGlBytes(glBytes_, glBytesGeneration_, bytes); }

void Texture::releasePicturesUnusedThisFrame() {
    if (!gpu::hasContext()) return;
    const uint64_t frame = gpu::frameSerial();
    for (Texture* t : filePictures()) {
        if (!t->name_ || !t->nameIsCurrent() || t->lastUse_ == frame || t->pixels_) continue;
        glDeleteTextures(1, &t->name_);
        t->name_ = 0;
        t->countGlBytes(0);
    }
}

void Texture::uploadSomeWaiting(size_t bytes) {
    if (!gpu::hasContext()) return;
    const bool serial = decoders().threads() == 0;
    bool decodedOne = false;
    for (Texture* t : filePictures()) {
        if (t->decoding_ && !t->takeDecoded(false)) {
            // Without workers nothing decodes beside the frames: each decodes one picture, when
            // nothing else went up in it.
            if (!serial || decodedOne || uploadedNow() > 0) continue;
            decodedOne = true;
            t->takeDecoded(true);
        }
        if (!t->pixels_) continue;
        if (uploadedNow() > 0 && uploadedNow() + t->pixelBytes_ > bytes) break;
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
    adopt(std::move(picture));
    return true;
}

bool Texture::takeDecoded(bool wait) {
    if (!decoding_) return false;
    if (!wait && !decodeTask_->done()) return false;
    decodeTask_->wait();
    decodeTask_.reset();
    std::shared_ptr<detail::PictureDecodeJob> job = std::move(decoding_);
    if (!job->ok) {
        std::fprintf(stderr, "render: cannot read picture %s\n", job->error.c_str());
        unreadable_ = true;
        return false;
    }
    adopt(std::move(job->picture), /*flipped=*/true);
    return true;
}

void Texture::adopt(DecodedPicture picture, bool flipped) {
    if (!picture.rgba || picture.width <= 0 || picture.height <= 0) return;
    if (!flipped) flipRowsInPlace(picture.width, picture.height, picture.rgba.get());
    const auto before = static_cast<long long>(pixelBytes_);
    setSize(picture.width, picture.height);
    pixels_ = std::move(picture.rgba);
    pixelBytes_ = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    detail::countPixelBytes(static_cast<long long>(pixelBytes_) - before);
    findClearMiddleOnce();
}

void Texture::findClearMiddleOnce() {
    if (clearMiddleFound_ || !pixels_) return;
    clearMiddle_ = findClearMiddle(width_, height_, pixels_.get());
    clearMiddleFound_ = true;
}

const std::vector<TexelRect>& Texture::border(int margin) {
    if (auto it = borders_.find(margin); it != borders_.end()) return it->second;
    static const std::vector<TexelRect> none;
    // Until the pixels are read nothing is known: asked again then.
    if (!clearMiddleFound_) return none;
    return borders_[margin] = borderPieces(clearMiddle_, margin);
}

bool Texture::nameIsCurrent() const { return gpu::hasContext() && generation_ == gpu::generation(); }

Texture* Texture::load(const std::string& path, std::string* error) {
    PictureHeader header;
    DecodedPicture picture;
    std::string why;
    const PictureDecoding when = decodingMode;
    bool known = when == PictureDecoding::AtLoad ? readPictureFile(path, picture, why)
                                                 : readPictureFileHeader(path, header, why);
    if (!known) {
        if (error) *error = "cannot read picture " + why;
        return nullptr;
    }
    Texture* t = makeObject<Texture>();
    if (picture.rgba)
        t->adopt(std::move(picture));
    else
        t->setSize(header.width, header.height);
    t->path_ = path;
    if (when == PictureDecoding::Ahead) {
        auto job = std::make_shared<detail::PictureDecodeJob>();
        job->path = path;
        // The worker touches only the job: the file's bytes and the pixels it makes of them.
        t->decodeTask_ = decoders().submit([job] {
            job->ok = readPictureFile(job->path, job->picture, job->error);
            if (job->ok) flipRowsInPlace(job->picture.width, job->picture.height, job->picture.rgba.get());
        });
        t->decoding_ = std::move(job);
    }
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
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    DecodedPicture copy;
    copy.width = width;
    copy.height = height;
    copy.rgba.reset(static_cast<uint8_t*>(std::malloc(bytes)));
    if (!copy.rgba) return;
    std::memcpy(copy.rgba.get(), rgba, bytes);
    // Pixels given now replace whatever the file was still to give.
    if (decoding_) {
        decodeTask_->cancel();
        decodeTask_.reset();
        decoding_.reset();
    }
    adopt(std::move(copy));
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
    if (!nameIsCurrent()) {
        name_ = 0;
        countGlBytes(0);
    }
    lastUse_ = gpu::frameSerial();
    // A picture from a file comes back from it: its first use, a new context, or released. In a
    // run that draws only now and then, the pictures of the last drawn frame that this one has
    // not drawn (yet) go first, so that two frames' pictures are never held at once.
    if (!name_ && !pixels_ && !path_.empty() && !unreadable_) {
        if (decoding_) {
            takeDecoded(true);
        } else {
            if (decodingMode == PictureDecoding::WhenDrawn) releasePicturesUnusedThisFrame();
            decodeFromFile();
        }
    }
    if (!name_) {
        glGenTextures(1, &name_);
        generation_ = gpu::generation();
        filterDirty_ = true;
        hasMipmaps_ = false;
    }
    if (pixels_ || filterDirty_ || (wantsMipmaps_ && !hasMipmaps_)) {
        glBindTexture(GL_TEXTURE_2D, name_);
        if (pixels_)
            upload();
        else if (wantsMipmaps_ && !hasMipmaps_)
            addMipLevels();
        if (filterDirty_) applyFilter(hasMipmaps_);
    }
    return name_;
}

void Texture::upload() {
    uploadedNow() += pixelBytes_;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.get());
    hasMipmaps_ = false;
    countGlBytes(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    // The levels below come from the pixels at hand, and any still being made from the file are
    // no longer wanted.
    if (mipTask_) mipTask_->cancel();
    mipTask_.reset();
    mipJob_.reset();
    if (wantsMipmaps_) uploadMipLevels(halvedLevels(width_, height_, pixels_.get()));
    detail::countPixelBytes(-static_cast<long long>(pixelBytes_));
    pixels_.reset();
    pixelBytes_ = 0;
}

void Texture::uploadMipLevels(const std::vector<MipLevel>& levels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < levels.size(); ++i)
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA8, levels[i].width, levels[i].height, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, levels[i].rgba.data());
    countGlBytes(mippedBytes(width_, height_));
    hasMipmaps_ = true;
    filterDirty_ = true;
}

void Texture::addMipLevels() {
    WorkerPool& pool = decoders();
    // Its pixels are gone with the upload. A picture from a file has its levels made beside the
    // frames, from the file, and is drawn without them meanwhile; what has no file, or no worker
    // to make them, gets them from the GL.
    if (path_.empty() || unreadable_ || pool.threads() == 0) {
        glGenerateMipmap(GL_TEXTURE_2D);
        countGlBytes(mippedBytes(width_, height_));
        hasMipmaps_ = true;
        filterDirty_ = true;
        return;
    }
    if (!mipJob_) {
        auto job = std::make_shared<detail::MipLevelsJob>();
        job->path = path_;
        mipTask_ = pool.submit([job] {
            DecodedPicture picture;
            if (!readPictureFile(job->path, picture, job->error)) return;
            flipRowsInPlace(picture.width, picture.height, picture.rgba.get());
            job->width = picture.width;
            job->height = picture.height;
            job->levels = halvedLevels(picture.width, picture.height, picture.rgba.get());
        });
        mipJob_ = std::move(job);
        return;
    }
    if (!mipTask_->done()) return;
    mipTask_.reset();
    std::shared_ptr<detail::MipLevelsJob> job = std::move(mipJob_);
    if (job->width != width_ || job->height != height_) {
        // The file changed or cannot be read any more: the GL makes them from what it has.
        if (!job->error.empty()) std::fprintf(stderr, "render: cannot read picture %s\n", job->error.c_str());
        glGenerateMipmap(GL_TEXTURE_2D);
        countGlBytes(mippedBytes(width_, height_));
        hasMipmaps_ = true;
        filterDirty_ = true;
        return;
    }
    uploadMipLevels(job->levels);
}

void Texture::countRead() {
    if (lastCounted_ == gpu::frameSerial()) return;
    lastCounted_ = gpu::frameSerial();
    gpu::stats().textures++;
    if (hasMipmaps_) gpu::stats().mipmapped++;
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
