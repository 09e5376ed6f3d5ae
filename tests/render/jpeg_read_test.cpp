// Reading JPEG files, the form a packed build gives its opaque pictures: one decodes to RGBA of its
// declared size, whether given as a file, as bytes or to a texture; a damaged, cut or oversized one
// is an error naming it, found from its frame header before anything is decoded.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/render/picture_file.hpp"
#include "engine/render/texture.hpp"
#include "tests/support/scratch_dir.hpp"

using namespace engine;

namespace {

using Bytes = std::vector<uint8_t>;

/// A w x h JPEG of a smooth red-to-blue ramp, written by stb.
Bytes jpeg(int w, int h) {
    // The cast comes first so that the whole product is worked out in `size_t` rather than `int`.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            // Red runs from 0 in the first column to exactly 255 in the last; at width 40, column
            // 20 gets 255 * 20 / 39 = 130. Dividing by one less than the size means `w` and `h`
            // must be at least 2.
            p[0] = static_cast<uint8_t>(255 * x / (w - 1));
            p[1] = 100;
            p[2] = static_cast<uint8_t>(255 * y / (h - 1));
        }
    Bytes out;
    // The writer hands over the file in pieces, calling back many times, so each piece is appended
    // to `out`, which comes through as the `to` pointer.
    stbi_write_jpg_to_func(
        [](void* to, void* data, int size) {
            auto* b = static_cast<Bytes*>(to);
            b->insert(b->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, 3, rgb.data(), 90);
    return out;
}

/// Where the frame header's height is in `b` (the first SOF0 segment).
size_t frameSizeAt(const Bytes& b) {
    // The search starts after the two-byte start marker. From the 0xFF at `i` come the marker
    // code, two length bytes and one of precision, so the height is at `i + 5` and the width ends
    // at `i + 8`, which the loop bound keeps inside the data.
    for (size_t i = 2; i + 8 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) return i + 5;
    ADD_FAILURE() << "no frame header";
    return 0;
}

// The stream is a temporary, closed at the end of its statement, so the file is complete before
// the path is returned.
std::string write(const std::string& name, const Bytes& b) {
    const std::string path = testsupport::scratchDir("jpeg") + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    return path;
}

TEST(JpegRead, AJpegDecodesToRgbaOfItsSizeAsBytesAFileAndATexture) {
    const Bytes b = jpeg(40, 24);
    PictureHeader header;
    std::string error;
    ASSERT_TRUE(readPictureHeader(b.data(), b.size(), "ramp.jpg", header, error)) << error;
    EXPECT_EQ(header.width, 40);
    EXPECT_EQ(header.height, 24);

    DecodedPicture p;
    ASSERT_TRUE(readPictureFile(write("ramp.jpg", b), p, error)) << error;
    ASSERT_EQ(p.width, 40);
    ASSERT_EQ(p.height, 24);
    // Channel `c` of a pixel, 0 to 3 for red, green, blue and alpha. The row length of 40 is the
    // width asserted just above.
    const auto at = [&](int x, int y, int c) {
        return int{p.rgba[(static_cast<size_t>(y) * 40 + x) * 4 + c]};
    };
    // JPEG is lossy, so the colours may be off by up to 12. Alpha is compared exactly, because the
    // format stores none and the decoder has to fill in 255.
    EXPECT_NEAR(at(0, 0, 0), 0, 12);
    EXPECT_NEAR(at(39, 0, 0), 255, 12);
    EXPECT_NEAR(at(20, 12, 1), 100, 12);
    EXPECT_NEAR(at(0, 23, 2), 255, 12);
    EXPECT_EQ(at(5, 5, 3), 255);

    // The size must be known as soon as the texture is loaded, whether the pixels are decoded then
    // or left until first use.
    for (bool onFirstUse : {false, true}) {
        Texture::setDecodeOnFirstUse(onFirstUse);
        Texture* t = Texture::load(write("ramp.jpg", b), &error);
        ASSERT_NE(t, nullptr) << error;
        EXPECT_EQ(t->width(), 40);
        EXPECT_EQ(t->height(), 24);
    }
    // The setting is static and would carry over into later tests.
    Texture::setDecodeOnFirstUse(false);
}

TEST(JpegRead, BadJpegsAreClearErrorsNamingTheFile) {
    const Bytes good = jpeg(32, 16);
    const size_t sizeAt = frameSizeAt(good);
    // Rewrites only the declared size and leaves the picture data alone. Height comes before
    // width, each with its high byte first: 60000 is stored as 0xEA, 0x60.
    const auto withSize = [&](int w, int h) {
        Bytes b = good;
        b[sizeAt] = static_cast<uint8_t>(h >> 8);
        b[sizeAt + 1] = static_cast<uint8_t>(h);
        b[sizeAt + 2] = static_cast<uint8_t>(w >> 8);
        b[sizeAt + 3] = static_cast<uint8_t>(w);
        return b;
    };
    Bytes lossless = good;
    // Four bytes before the height is the marker code; 0xC3 in place of 0xC0 declares a lossless
    // frame.
    lossless[sizeAt - 4] = 0xC3;
    Bytes noLength = good;
    // Bytes 4 and 5 are the length of the first segment after the start marker. A length counts
    // its own two bytes, so zero can never be valid.
    noLength[4] = noLength[5] = 0;
    struct Case {
        const char* name;
        Bytes bytes;
        const char* says;
    };
    // The first cut ends on the 0xFF of the frame marker, losing its code and all that follows.
    // The second keeps the frame header, so it must be reported as damaged instead of truncated.
    const Case cases[] = {
        {"cut_before_frame.jpg", Bytes(good.begin(), good.begin() + static_cast<long>(sizeAt) - 4),
         "truncated: no frame header"},
        {"cut_in_data.jpg", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         "damaged: "},
        {"huge.jpg", withSize(60000, 60000), "too big: 60000 x 60000 pixels"},
        {"empty_frame.jpg", withSize(0, 16), "a picture of no pixels"},
        {"lossless.jpg", lossless, "an unsupported kind of JPEG"},
        {"no_length.jpg", noLength, "a segment of no length"},
        {"not_a_picture.jpg", Bytes{'G', 'I', 'F', '8', '9', 'a'}, "neither a PNG nor a JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedPicture p;
        std::string error;
        EXPECT_FALSE(decodePicture(c.bytes.data(), c.bytes.size(), c.name, p, error));
        // Given bytes, the error has to begin with the name passed in. Through `Texture::load`
        // below, the full path need only appear somewhere in the message.
        EXPECT_EQ(error.rfind(std::string(c.name) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_FALSE(p.rgba);
        const std::string path = write(c.name, c.bytes);
        EXPECT_EQ(Texture::load(path, &error), nullptr);
        EXPECT_NE(error.find(path + ": "), std::string::npos) << error;
    }
}

}  // namespace
