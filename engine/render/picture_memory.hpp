// The memory the picture decoder (stb_image) may take: while a PictureMemoryLimit lives, every block
// the decoder asks for on this thread is refused past its size, which fails the decode. decodePng
// sets one from the picture's declared size, so compressed data that inflates to more than the
// picture holds is an error instead of an allocation. Render layer only.
#pragma once

#include <cstddef>

namespace engine::detail {

class PictureMemoryLimit {
public:
    explicit PictureMemoryLimit(size_t maxBlockBytes);
    ~PictureMemoryLimit();
    PictureMemoryLimit(const PictureMemoryLimit&) = delete;
    PictureMemoryLimit& operator=(const PictureMemoryLimit&) = delete;
    /// Whether a block was refused while this limit held.
    bool exceeded() const { return exceeded_; }

private:
    friend void* pictureMalloc(size_t);
    friend void* pictureRealloc(void*, size_t);
    size_t maxBlock_;
    bool exceeded_ = false;
    PictureMemoryLimit* previous_;
};

/// The decoder's allocation functions (stb_image_impl.cpp hands them to it).
void* pictureMalloc(size_t size);
void* pictureRealloc(void* block, size_t size);
void pictureFree(void* block);

}  // namespace engine::detail
