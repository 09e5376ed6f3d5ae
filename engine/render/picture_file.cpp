/*
 * Tells PNG from JPEG by the first bytes, reads a picture's size and decodes it to RGBA. The
 * functions that take a path load bytes and hand them to those that work in memory. PNGs go on to
 * readPngHeader and decodePng; JPEGs have their header walked here and are then decoded by
 * stb_image under a memory limit drawn from that header. Each failure returns false with a message
 * that starts with the picture's name.
 */
#include "engine/render/picture_file.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/render/picture_memory.hpp"

namespace engine {
namespace {

constexpr uint8_t kPngSignature[4] = {0x89, 'P', 'N', 'G'};
// How far into a JPEG its frame header may come: past the tables and any metadata a camera or an
// editor puts first, more than any picture of the story's has there.
constexpr size_t kJpegHeaderSearch = size_t{256} << 10;

// Returns false so that a caller can fill in the error and leave in one statement.
bool refuse(std::string& error, const std::string& name, const std::string& why) {
    error = name + ": " + why;
    return false;
}

// The size is tested first, since the comparison would read past a shorter buffer.
bool startsPng(const uint8_t* b, size_t size) { return size >= 4 && std::memcmp(b, kPngSignature, 4) == 0; }
bool startsJpeg(const uint8_t* b, size_t size) {
    return size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

bool checkSize(int width, int height, const std::string& name, std::string& error) {
    if (width <= 0 || height <= 0) return refuse(error, name, "damaged: a picture of no pixels");
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        return refuse(error, name,
                      "too big: " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels; pictures are at most " + std::to_string(kMaxPictureSide) + " x " +
                          std::to_string(kMaxPictureSide));
    }
    return true;
}

// Walks a JPEG's marker segments from the start to its first frame header (SOF0 to SOF15, less
// the table markers that share the range), which holds the size.
bool readJpegHeader(const uint8_t* b, size_t size, const std::string& name, PictureHeader& out,
                    std::string& error) {
    // Skips the two-byte start marker; callers have checked it with startsJpeg.
    size_t pos = 2;
    while (true) {
        // A marker and its length take four bytes. This also catches a segment whose length led
        // past the end.
        if (pos + 4 > size) return refuse(error, name, "truncated: no frame header");
        if (b[pos] != 0xFF) return refuse(error, name, "damaged: a marker expected");
        const uint8_t marker = b[pos + 1];
        // Padding may precede a marker. Moving one byte on lets the last 0xFF of a run, as in FF
        // FF C0, begin the marker.
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        // End of image or start of scan: what follows a scan header is compressed data, which
        // cannot be walked by segment lengths.
        if (marker == 0xD9 || marker == 0xDA)
            return refuse(error, name, "damaged: the picture data comes before the frame header");
        // High byte first. The length counts its own two bytes but not the marker's: 00 11 is 17,
        // so the next marker is 19 bytes on.
        const size_t length = (size_t{b[pos + 2]} << 8) | b[pos + 3];
        if (length < 2) return refuse(error, name, "damaged: a segment of no length");
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Eight bytes are the length, precision, height, width and component count, all of the
            // frame header before its component list.
            if (length < 8 || pos + 2 + length > size)
                return refuse(error, name, "truncated: the frame header is cut off");
            if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2)
                return refuse(error, name, "an unsupported kind of JPEG (only baseline and progressive)");
            // Past marker and length, f[0] is the precision and the height comes before the width.
            // Bytes 02 58 make 600.
            const uint8_t* f = b + pos + 4;
            out.height = (f[1] << 8) | f[2];
            out.width = (f[3] << 8) | f[4];
            return checkSize(out.width, out.height, name, error);
        }
        pos += 2 + length;
    }
}

}  // namespace

bool readPictureHeader(const uint8_t* bytes, size_t size, const std::string& name, PictureHeader& out,
                       std::string& error) {
    out = PictureHeader();
    if (startsJpeg(bytes, size)) return readJpegHeader(bytes, size, name, out, error);
    if (size == 0) return refuse(error, name, "empty file");
    if (!startsPng(bytes, size)) return refuse(error, name, "neither a PNG nor a JPEG file");
    PngHeader png;
    if (!readPngHeader(bytes, size, name, png, error)) return false;
    out.width = png.width;
    out.height = png.height;
    return true;
}

bool readPictureFileHeader(const std::string& path, PictureHeader& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(error, path, "cannot be opened");
    std::vector<uint8_t> head(kJpegHeaderSearch);
    // A short read is enough to tell the kind; only a JPEG needs more of the file for its size.
    in.read(reinterpret_cast<char*>(head.data()), 33);
    size_t got = static_cast<size_t>(in.gcount());
    if (startsJpeg(head.data(), got)) {
        // After a first read that fell short the stream has failed, so this one reads nothing and
        // gcount adds 0.
        in.read(reinterpret_cast<char*>(head.data() + got), static_cast<std::streamsize>(head.size() - got));
        got += static_cast<size_t>(in.gcount());
    }
    return readPictureHeader(head.data(), got, path, out, error);
}

bool decodePicture(const uint8_t* bytes, size_t size, const std::string& name, DecodedPicture& out,
                   std::string& error) {
    out = DecodedPicture();
    if (!startsJpeg(bytes, size)) {
        // Empty input is neither kind and is left to decodePng to answer.
        if (size > 0 && !startsPng(bytes, size)) return refuse(error, name, "neither a PNG nor a JPEG file");
        return decodePng(bytes, size, name, out, error);
    }
    PictureHeader header;
    // Comes before decoding because it refuses oversized pictures and gives the size the memory
    // limit is worked out from.
    if (!readJpegHeader(bytes, size, name, header, error)) return false;
    if (size > kMaxPictureFileBytes)
        return refuse(error, name, "too big: " + std::to_string(size) + " bytes");
    // The decoder's largest blocks are one plane a component, rounded up to whole blocks of 16
    // pixels, its coefficients for a progressive picture (two bytes a sample) and the RGBA result.
    const size_t w = static_cast<size_t>(header.width) + 16, h = static_cast<size_t>(header.height) + 16;
    // A 1000 x 600 picture may take 1016 * 616 * 4 + 65536 = 2568960 bytes. The object must exist
    // before the decoder is called.
    detail::PictureMemoryLimit limit(w * h * 4 + (size_t{64} << 10));
    int x = 0, y = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds; the file's own count in
    // channels goes unused.
    stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &x, &y, &channels, 4);
    if (!pixels) {
        // Asked first, to tell a decode stopped by the limit from one that failed for the
        // decoder's own reason.
        if (limit.exceeded())
            return refuse(error, name, "damaged: the picture data needs more than it holds");
        return refuse(error, name, std::string("damaged: ") + stbi_failure_reason());
    }
    // Handed to out before the check below, so that resetting out there also gives up the pixels.
    out.rgba.reset(pixels);
    if (x != header.width || y != header.height) {
        out = DecodedPicture();
        return refuse(error, name, "damaged: the pixels do not match the header");
    }
    out.width = x;
    out.height = y;
    return true;
}

bool readPictureFile(const std::string& path, DecodedPicture& out, std::string& error) {
    // Opened at the end, so that tellg gives the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return refuse(error, path, "cannot be opened");
    const std::streamoff size = in.tellg();
    // tellg returns -1 on failure; ruling that out here keeps the later casts to unsigned types
    // sound.
    if (size < 0) return refuse(error, path, "cannot be read");
    // The header first, so that a file too big or not a picture at all is not read whole.
    PictureHeader header;
    if (!readPictureFileHeader(path, header, error)) return false;
    if (static_cast<uint64_t>(size) > kMaxPictureFileBytes)
        return refuse(error, path, "too big: " + std::to_string(size) + " bytes");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The header was read through a stream of its own, so this one still stands at the end.
    in.seekg(0);
    // Fails too if the file has become shorter since its size was taken.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return refuse(error, path, "cannot be read");
    return decodePicture(bytes.data(), bytes.size(), path, out, error);
}

}  // namespace engine
