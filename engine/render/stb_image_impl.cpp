// The one place the stb picture decoder and PNG writer are compiled. Only PNG is decoded (the
// other formats' code is left out), no picture wider or taller than kMaxPictureSide, and every
// block the decoder allocates goes through picture_memory.hpp.
#include <cstdlib>

#include "engine/render/picture_memory.hpp"
#include "engine/render/png_file.hpp"

namespace engine::detail {
namespace {
thread_local PictureMemoryLimit* currentLimit = nullptr;
}  // namespace

PictureMemoryLimit::PictureMemoryLimit(size_t maxBlockBytes)
    : maxBlock_(maxBlockBytes), previous_(currentLimit) {
    currentLimit = this;
}

PictureMemoryLimit::~PictureMemoryLimit() { currentLimit = previous_; }

void* pictureMalloc(size_t size) {
    if (currentLimit && size > currentLimit->maxBlock_) {
        currentLimit->exceeded_ = true;
        return nullptr;
    }
    return std::malloc(size);
}

void* pictureRealloc(void* block, size_t size) {
    if (currentLimit && size > currentLimit->maxBlock_) {
        currentLimit->exceeded_ = true;
        return nullptr;
    }
    return std::realloc(block, size);
}

void pictureFree(void* block) { std::free(block); }

}  // namespace engine::detail

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_MAX_DIMENSIONS engine::kMaxPictureSide
#define STBI_MALLOC(size) engine::detail::pictureMalloc(size)
#define STBI_REALLOC(block, size) engine::detail::pictureRealloc(block, size)
#define STBI_FREE(block) engine::detail::pictureFree(block)
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
