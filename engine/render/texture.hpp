// Textures: pictures on the GPU with their size in pixels. Load a PNG with
// Texture::load(path) or make one from RGBA pixels; both are free-standing
// engine objects (destroyNow when done). Decoding needs no GL context: the
// upload happens at first use, so sizes are known to layout and checks
// before anything is drawn. Filtering is linear (or point), edges clamp; fully transparent
// pixels take their visible neighbours' colour so edges do not darken. A texture has no mip
// levels until something draws it well below its size (requestMipmaps): a full-screen page
// drawn at about 1:1 needs none, and they would cost a third more memory.
//
// When a loaded picture is decoded (setPictureDecoding):
//   AtLoad     in load() itself (the default: tests and tools know the pixels at once);
//   Ahead      a window: load() reads only the size and queues the decoding on the worker
//              pool (worker_pool.hpp), so a scene's pictures decode side by side while it loads
//              and after; each drawn frame uploads what has been decoded, a budget of bytes a
//              frame (uploadSomeWaiting), so they are on the GL before they are shown, never all
//              in one frame. A picture drawn before its decoding is done is waited for (or
//              decoded there, if no worker has begun it). Without worker threads (the web) the
//              frames decode one picture each instead;
//   WhenDrawn  a run that draws only now and then (a headless run drawing the frames of its
//              screenshots): load() reads only the size, and the picture is decoded when first
//              drawn; releasePicturesUnusedThisFrame() hands back the GL copy of every loaded
//              picture the frame did not draw, and the next frame that draws it decodes it from
//              its file again. Before it decodes a picture for a frame it also hands back the
//              pictures that frame has not drawn so far: a frame holds its own pictures only,
//              never the last drawn frame's too.
// What textures hold is counted in renderCounts() (render_counts.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/picture_border.hpp"
#include "engine/render/png_file.hpp"

namespace engine {

enum class FilterMode { Linear, Point };

/// When a picture loaded from a file is decoded (see the top of this file).
enum class PictureDecoding { AtLoad, Ahead, WhenDrawn };

class Task;
class WorkerPool;
struct MipLevel;
namespace detail {
struct PictureDecodeJob;
struct MipLevelsJob;
}  // namespace detail

class Texture : public Object {
public:
    Texture();
    ~Texture() override;

    /// Decodes a PNG (png_file.hpp: up to kMaxPictureSide a side); null, with `error` set, when it
    /// cannot.
    static Texture* load(const std::string& path, std::string* error = nullptr);
    /// Makes a texture from width * height RGBA8 pixels, rows from the top.
    static Texture* fromPixels(int width, int height, const uint8_t* rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    /// The file it was loaded from; empty for made textures.
    const std::string& path() const { return path_; }
    /// Whether it is on the GL now (uploaded in the current context and not handed back).
    bool uploaded() const { return name_ && nameIsCurrent(); }

    FilterMode filter() const { return filter_; }
    void setFilter(FilterMode f);
    /// Replaces the pixels (rows from the top); uploaded again at the next use.
    void setPixels(int width, int height, const uint8_t* rgba);

    /// Asks for mip levels, because the texture is drawn at under kMipmapBelow of its size (so
    /// it would shimmer without them); made at the next use, and kept from then on.
    void requestMipmaps() { wantsMipmaps_ = true; }
    bool mipmapped() const { return wantsMipmaps_; }
    /// Drawn at under this share of its size in pixels, a texture wants mip levels.
    static constexpr float kMipmapBelow = 0.7f;

    /// For a picture read from a file, the pieces of it that show around its clear middle, reaching
    /// `margin` texels into it (picture_border.hpp), rows counted from the bottom as v runs. The
    /// middle is found when its pixels are first read; empty when it has none, and until then.
    const std::vector<TexelRect>& border(int margin);

    /// The GL texture name, uploading first when needed; 0 without a context. Render layer only.
    virtual unsigned glName();
    /// Counts the texture among those the frame reads (gpu::FrameStats), once a frame. Render
    /// layer only.
    void countRead();
    /// A 1 x 1 white texture for untextured drawing. Render layer only.
    static unsigned whiteGlName();

    /// How pictures loaded from now on are decoded.
    static void setPictureDecoding(PictureDecoding when);
    static PictureDecoding pictureDecoding();
    /// The pool that decodes pictures Ahead (WorkerPool::shared() unless set; null sets that back).
    static void setDecodingPool(WorkerPool* pool);
    /// Frees the GL copy of every picture loaded from a file that this frame did not use (it is
    /// read from its file again when a later frame draws it). Render layer only.
    static void releasePicturesUnusedThisFrame();
    /// Uploads pictures loaded from files whose pixels are decoded and wait for their first use,
    /// the oldest first, until about `bytes` have gone up in this frame, counting what its own
    /// draws uploaded (at least one, when none went up yet): a frame calls it so that a scene's
    /// pictures are on the GL before they are shown, a few a frame, instead of all in the frame
    /// that first shows them. It never waits for a decoding; without worker threads it decodes
    /// one waiting picture itself when nothing went up in the frame. Render layer only.
    static void uploadSomeWaiting(size_t bytes);
    /// Bytes a drawn frame may spend uploading pictures ahead of their use: about one full page.
    static constexpr size_t kUploadAheadBytes = 12u << 20;

protected:
    void setSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    /// True when `name` was made in the current context.
    bool nameIsCurrent() const;
    /// Sets filtering and clamping on the bound texture.
    void applyFilter(bool mipmapped);

    /// Records that the GL now stores `bytes` for this texture (0 once its name is gone).
    void countGlBytes(size_t bytes);

    unsigned name_ = 0;
    uint32_t generation_ = 0;

private:
    /// Reads the pixels from the file; false (said once on stderr) when they cannot be read.
    bool decodeFromFile();
    /// Takes the pixels of the queued decoding once it is done (waiting for it when `wait`); false
    /// when it is not done yet or there is none.
    bool takeDecoded(bool wait);
    /// Holds decoded pixels until their upload, flipped in place for GL unless they are already.
    void adopt(DecodedPicture picture, bool flipped = false);
    /// Puts the waiting pixels on the GL (with their levels below, when wanted) and lets them go.
    void upload();
    void uploadMipLevels(const std::vector<MipLevel>& levels);
    /// Gives the texture on the GL its levels below, or begins making them (see texture.cpp).
    void addMipLevels();
    /// Finds the clear middle in the pixels just read from the file, the first time they are.
    void findClearMiddleOnce();

    int width_ = 0;
    int height_ = 0;
    std::string path_;
    bool unreadable_ = false;   // the file failed to decode once: not tried again every frame
    uint64_t lastUse_ = 0;      // the frame (gpu::frameSerial) that last asked for the GL name
    uint64_t lastCounted_ = 0;  // the frame that last counted it as read
    FilterMode filter_ = FilterMode::Linear;
    bool filterDirty_ = true;
    bool wantsMipmaps_ = false;
    bool hasMipmaps_ = false;  // the GL copy has its mip levels
    // Rows from the bottom, as GL takes them; freed after upload.
    std::unique_ptr<uint8_t[], PicturePixelsFree> pixels_;
    size_t pixelBytes_ = 0;
    // Ahead: the decoding queued at load, and the task that runs it.
    std::shared_ptr<detail::PictureDecodeJob> decoding_;
    std::shared_ptr<Task> decodeTask_;
    // Levels being made for the GL copy from the file, and their task.
    std::shared_ptr<detail::MipLevelsJob> mipJob_;
    std::shared_ptr<Task> mipTask_;
    size_t glBytes_ = 0;  // what the GL stores under name_, for renderCounts()
    ClearMiddle clearMiddle_;
    bool clearMiddleFound_ = false;
    std::map<int, std::vector<TexelRect>> borders_;  // by margin, made when asked for
    unsigned glBytesGeneration_ = 0;
};

}  // namespace engine
