/*
 * Decodes PNG bytes to RGBA8 and writes RGBA8 pictures as PNG files. Reading runs in a fixed
 * order: the header is checked, then the whole chunk sequence, and only then are pixels inflated,
 * because the later steps step from chunk to chunk by lengths they don't check again. With zlib,
 * 8-bit RGB and RGBA pictures take a row-by-row path; the other kinds go to stb under a memory
 * limit worked out from the header. With zlib, the writer builds the complete file in memory
 * before it opens the path; without it, stb writes the file.
 */
#include "engine/render/png_file.hpp"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/picture_memory.hpp"

#if __has_include(<zlib.h>)
#include <zlib.h>
// Decides three things at compile time: who computes the checksum, whether decodePng has its
// row-by-row path, and which half of writePngFile is built. Without it, stb decodes every picture.
#define STORY_PNG_ZLIB 1
#else
#include <stb_image_write.h>
#endif

namespace engine {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Reads four bytes with no bounds check, so the caller must know they are there. The casts come
// before the shifts because a top byte of 0x80 or more would not fit a signed int shifted by 24.
uint32_t bigEndian(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The chunk checksum: CRC-32 (the one zlib computes) over the chunk's type and data.
uint32_t chunkCrc(const uint8_t* p, size_t size) {
#ifdef STORY_PNG_ZLIB
    uLong crc = crc32(0, nullptr, 0);
    while (size > 0) {
        // zlib counts in uInt, which can be narrower than size_t, so a long chunk is fed in pieces
        // of at most 1 GiB, with the running checksum carried over.
        const uInt n = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, p, n);
        p += n;
        size -= n;
    }
    return static_cast<uint32_t>(crc);
#else
    // Built once, on the first call. Each entry is what one byte value becomes after its eight
    // bits are divided out, so the loop below needs one lookup a byte instead of eight steps.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i;
            for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
            t[i] = r;
        }
        return t;
    }();
    // The register starts inverted and is inverted again at the end, as in zlib's crc32, so both
    // builds give the same checksum.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xff];
    return crc ^ 0xFFFFFFFFu;
#endif
}

// Samples stored for each pixel, not those decoded: a palette picture stores one index. decodePng
// sizes stb's memory from this. The default stands for colour type 6, since validDepth has refused
// unknown types by then.
int channelsOf(int colourType) {
    switch (colourType) {
        case 0:
        case 3:
            return 1;
        case 2:
            return 3;
        case 4:
            return 2;
        default:
            return 4;
    }
}

// Which bit depths go with which colour type. checkChunks relies on this when it shifts by the
// depth to find the largest palette.
bool validDepth(int colourType, int depth) {
    switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// Returns false so that a caller can set the message and leave in one statement.
bool failWith(std::string& error, const std::string& name, const std::string& why) {
    error = name + ": " + why;
    return false;
}

// Walks every chunk after the header: each whole and passing its checksum, the pixel data in one
// run, a palette before it when the picture needs one, and the end chunk. Returns the bytes of
// pixel data in all, how many of the pixel data chunks are empty, and whether a transparency
// chunk came.
bool checkChunks(const uint8_t* b, size_t size, const std::string& name, const PngHeader& header,
                 size_t& idatBytes, int& emptyDataChunks, bool& transparencyChunk, std::string& error) {
    // Starts after the signature, so the header chunk is walked again as chunk 0 and its length
    // carries the walk to the next one.
    size_t pos = 8;
    bool palette = false, sawData = false, dataEnded = false;
    idatBytes = 0;
    emptyDataChunks = 0;
    transparencyChunk = false;
    for (int index = 0;; ++index) {
        // The smallest chunk is 12 bytes: length, type and checksum, 4 each. The subtraction
        // cannot wrap, because pos moves only past chunks already found to fit in size.
        if (size - pos < 12) return failWith(error, name, "truncated: a chunk is cut off");
        const size_t length = bigEndian(b + pos);
        const uint8_t* type = b + pos + 4;
        std::string typeName(reinterpret_cast<const char*>(type), 4);
        // A byte that is not a letter becomes '?', which both marks the type as invalid for the
        // test below and keeps unprintable bytes out of the messages.
        for (char& c : typeName)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c = '?';
        if (length > 0x7FFFFFFFu || typeName.find('?') != std::string::npos)
            return failWith(error, name, "damaged: no chunk at byte " + std::to_string(pos));
        // Compared by subtraction, so a huge length cannot overflow a sum. With size 100 and pos
        // 33, at most 55 bytes of data fit.
        if (length > size - pos - 12)
            return failWith(error, name, "truncated: the '" + typeName + "' chunk is cut off");
        // The checksum covers the type and the data but not the length field, hence the start at
        // type and the 4 extra bytes. It may be read only after the length is known to fit.
        if (bigEndian(b + pos + 8 + length) != chunkCrc(type, length + 4))
            return failWith(error, name, "damaged: the '" + typeName + "' chunk fails its checksum");
        // The case of the first letter is bit 0x20: clear in 'I' (0x49), so a decoder must
        // understand the chunk; set in 't' (0x74), so it may skip it.
        const bool critical = (type[0] & 0x20) == 0;
        if (index == 0 && typeName != "IHDR")
            return failWith(error, name, "damaged: the header chunk is not first");
        if (typeName == "IDAT") {
            if (dataEnded) return failWith(error, name, "damaged: the pixel data is split by other chunks");
            if (header.colourType == 3 && !palette)
                return failWith(error, name, "damaged: a palette picture without a palette");
            sawData = true;
            idatBytes += length;
            if (length == 0) ++emptyDataChunks;
        } else {
            // Stays false until pixel data has been seen, then turns true at the first other chunk
            // and remains so. A later IDAT is then refused as a split run.
            dataEnded = sawData;
            if (typeName == "IEND") {
                if (!sawData) return failWith(error, name, "damaged: no pixel data");
                // The only successful way out. Bytes after the end chunk are not looked at.
                return true;
            }
            // Sends the picture to stb, because inflateRows gives every RGB pixel an alpha of 255
            // and would lose this transparency.
            if (typeName == "tRNS") transparencyChunk = true;
            if (typeName == "PLTE") {
                // An entry is 3 bytes, and there can be no more entries than the depth can index:
                // at 4 bits that is 16 entries, or 48 bytes. From 8 bits up the cap is 256. A
                // second palette, or one after the pixel data, is refused too.
                if (sawData || palette || length == 0 || length % 3 != 0 ||
                    length / 3 > (header.bitDepth >= 8 ? 256u : 1u << header.bitDepth))
                    return failWith(error, name, "damaged: the palette chunk is not a palette");
                palette = true;
            } else if (critical && index > 0) {
                // A critical chunk nobody here handles could change what the pixels mean, so it is
                // an error, while unknown optional chunks are passed over. A second header chunk
                // also ends here.
                return failWith(error, name, "unsupported: a '" + typeName + "' chunk");
            }
        }
        pos += 12 + length;
    }
}

// The file's bytes up to its end chunk with every empty 'IDAT' chunk left out. checkChunks passed
// them: every chunk up to the end chunk is whole.
std::vector<uint8_t> withoutEmptyDataChunks(const uint8_t* b, size_t size) {
    std::vector<uint8_t> out(b, b + 8);
    // The copy is never longer than the input, so it grows without reallocating.
    out.reserve(size);
    for (size_t pos = 8; pos + 12 <= size;) {
        const size_t length = bigEndian(b + pos);
        const uint8_t* type = b + pos + 4;
        if (length != 0 || std::memcmp(type, "IDAT", 4) != 0)
            out.insert(out.end(), b + pos, b + pos + 12 + length);
        // Tested after the copy, so the end chunk itself is kept and whatever follows it is
        // dropped.
        if (std::memcmp(type, "IEND", 4) == 0) break;
        pos += 12 + length;
    }
    return out;
}

#ifdef STORY_PNG_ZLIB

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length field counts the data alone, while the checksum covers type and data, so start marks
// where the type begins. The checksum's pointer is taken after the inserts, which may move the
// buffer. Null data is fine with size 0, as for the end chunk.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    putBigEndian(out, static_cast<uint32_t>(size));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
    putBigEndian(out, static_cast<uint32_t>(crc));
}

// Deflates rows into IDAT chunks as they come, so a picture is never held twice.
class IdatWriter {
public:
    // Keeps a reference to the file's bytes and appends to them, so that vector must outlive the
    // writer.
    explicit IdatWriter(std::vector<uint8_t>& file) : file_(file) {
        ok_ = deflateInit2(&z_, 2, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~IdatWriter() {
        if (ok_) deflateEnd(&z_);
    }
    // Feeds one row; last must be true for the final row and no other, since it closes the stream.
    // zlib holds back output, so many rows may pass before a chunk appears, and one call may also
    // append several.
    bool add(const uint8_t* data, size_t size, bool last) {
        if (!ok_) return false;
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = static_cast<uInt>(size);
        int flush = last ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            z_.next_out = buffer_;
            z_.avail_out = sizeof buffer_;
            int status = deflate(&z_, flush);
            // Only this status is fatal. A call that finds nothing left to do, after the one
            // before exactly filled the buffer, reports a buffer error, and the test at the end of
            // the loop then finishes normally.
            if (status == Z_STREAM_ERROR) return ok_ = false;
            size_t produced = sizeof buffer_ - z_.avail_out;
            // Nothing produced means no chunk, so no empty IDAT chunks are written.
            if (produced) putChunk(file_, "IDAT", buffer_, produced);
            // A full output buffer may hide more pending output, so an ordinary row is done only
            // when its input is used up and room is left over. The last row goes on until the
            // stream has ended.
            if (last ? status == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0) return true;
        }
    }

private:
    std::vector<uint8_t>& file_;
    z_stream z_{};
    bool ok_ = false;
    // Sets the most data one IDAT chunk can carry, 64 KB. Its content is copied into the file
    // after each deflate call, so it can be reused at once.
    uint8_t buffer_[1 << 16];
};

// Undoes one row's filter in place (`prior` is the row above, zeros above the first); false for a
// filter the format does not have.
bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t bytes, size_t pixelBytes) {
    switch (filter) {
        case 0:
            return true;
        case 1:
            // The first pixel has nothing to its left and stays as it is. The order matters: each
            // byte adds one that is already restored. Sums wrap at 256, so 250 + 10 gives 4.
            for (size_t i = pixelBytes; i < bytes; ++i)
                row[i] = static_cast<uint8_t>(row[i] + row[i - pixelBytes]);
            return true;
        case 2:
            for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
            return true;
        case 3:
            for (size_t i = 0; i < bytes; ++i) {
                const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
                // The sum is taken as int, so it is not cut to a byte before halving: 200 and 100
                // average to 150.
                row[i] = static_cast<uint8_t>(row[i] + ((left + prior[i]) >> 1));
            }
            return true;
        case 4:
            for (size_t i = 0; i < bytes; ++i) {
                const int a = i >= pixelBytes ? row[i - pixelBytes] : 0, b = prior[i],
                          c = i >= pixelBytes ? prior[i - pixelBytes] : 0;
                // Picks whichever of left (a), above (b) and above-left (c) lies nearest to a + b
                // - c. With a 10, b 20 and c 12, p is 18 and the distances are 8, 2 and 6, so b is
                // added. Ties go to a first, then b; another order would decode wrong pixels.
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                row[i] = static_cast<uint8_t>(row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
            }
            return true;
        default:
            return false;
    }
}

// The pixel data of an 8-bit RGB or RGBA picture without interlacing (what the story's pictures
// are), inflated a row at a time straight into `out` as RGBA: the picture is held once, never
// beside all of its inflated rows, and zlib inflates faster than stb. The chunks are checked.
bool inflateRows(const uint8_t* b, size_t size, const std::string& name, const PngHeader& header,
                 uint8_t* out, std::string& error) {
    // decodePng calls this for colour types 2 and 6 only, so anything but 6 is RGB.
    const size_t pixelBytes = header.colourType == 6 ? 4 : 3;
    const size_t w = static_cast<size_t>(header.width), h = static_cast<size_t>(header.height);
    const size_t rowBytes = w * pixelBytes;
    // line holds one inflated row with its filter byte in front; prior holds the restored row
    // above without it, and starts as zeros for the first row.
    std::vector<uint8_t> prior(rowBytes, 0), line(rowBytes + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return failWith(error, name, "cannot inflate its pixels: out of memory");
    // Ends the inflater on every return below, the error returns included.
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    // Both live outside the chunk loop because chunk borders fall anywhere in the stream: a row
    // may begin in one IDAT chunk and finish in a later one.
    size_t row = 0, filled = 0;
    bool ended = false;
    // checkChunks found every chunk whole up to the end chunk; what follows it is no chunk.
    for (size_t pos = 8; pos + 12 <= size && !ended; pos += 12 + bigEndian(b + pos)) {
        if (std::memcmp(b + pos + 4, "IEND", 4) == 0) break;
        if (std::memcmp(b + pos + 4, "IDAT", 4) != 0) continue;
        z.next_in = const_cast<Bytef*>(b + pos + 8);
        z.avail_in = static_cast<uInt>(bigEndian(b + pos));
        while (z.avail_in > 0 && !ended) {
            uint8_t beyond[64];
            // Once all rows are in, the rest of the stream still has to be read, so its output is
            // pointed at this scratch space. A single byte landing there means the data holds more
            // than the picture.
            if (row == h) {
                z.next_out = beyond;
                z.avail_out = sizeof beyond;
            } else {
                z.next_out = line.data() + filled;
                z.avail_out = static_cast<uInt>(line.size() - filled);
            }
            const uInt room = z.avail_out;
            const int status = inflate(&z, Z_NO_FLUSH);
            // Each call has both input and room, so anything but progress or the end of the stream
            // is an error, a request for a preset dictionary included.
            if (status != Z_OK && status != Z_STREAM_END)
                return failWith(error, name,
                                std::string("damaged: ") + (z.msg ? z.msg : "its pixels do not inflate"));
            ended = status == Z_STREAM_END;
            if (row == h) {
                if (z.avail_out != room)
                    return failWith(error, name,
                                    "damaged: the pixel data inflates to more than the picture holds");
                continue;
            }
            filled += room - z.avail_out;
            // The row is not complete yet: go round for more input, from this chunk or the next.
            if (filled < line.size()) continue;
            if (!unfilterRow(line[0], line.data() + 1, prior.data(), rowBytes, pixelBytes))
                return failWith(error, name, "damaged: a row has an unknown filter");
            // Output rows are 4 bytes a pixel whatever the input. For an RGB picture 100 wide,
            // line is 301 bytes and the output row 400.
            uint8_t* dst = out + row * w * 4;
            if (pixelBytes == 4) {
                std::memcpy(dst, line.data() + 1, rowBytes);
            } else {
                for (size_t x = 0; x < w; ++x) {
                    std::memcpy(dst + x * 4, line.data() + 1 + x * 3, 3);
                    dst[x * 4 + 3] = 255;
                }
            }
            // The next row's filter refers to restored bytes, so this copy must come after
            // unfilterRow and before line is filled again.
            std::memcpy(prior.data(), line.data() + 1, rowBytes);
            filled = 0;
            ++row;
        }
    }
    if (row < h) return failWith(error, name, "damaged: the pixel data ends before the last row");
    return true;
}

#endif

}  // namespace

bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error,
                  PngOptions options) {
    // The caller may pass a null error when it doesn't want the reason.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (width <= 0 || height <= 0 || !rgba) return fail("nothing to write: no picture");
#ifdef STORY_PNG_ZLIB
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filtered rows, no interlace
    putChunk(file, "IHDR", header.data(), header.size());
    // Each row after a filter byte of 2 ("up"): the difference to the row above, which keeps flat
    // areas and vertical gradients, most of a story page, down to runs of zeros.
    size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> row(rowBytes + 1);
    row[0] = 2;
    IdatWriter idat(file);
    for (int y = 0; y < height; ++y) {
        // Rows are written from the top down. With bottomRowFirst and a height of 3, y = 0 reads
        // the row at index 2, and the row above in the picture is then the next one in memory.
        const uint8_t* p = options.bottomRowFirst ? rgba + (height - 1 - y) * rowBytes : rgba + y * rowBytes;
        const uint8_t* above = y == 0 ? nullptr : options.bottomRowFirst ? p + rowBytes : p - rowBytes;
        for (size_t i = 0; i < rowBytes; ++i) {
            bool alpha = i % 4 == 3 && options.opaque;
            uint8_t v = alpha ? 255 : p[i];
            // The row above gets the same forced alpha as this one, or the difference would not
            // restore to 255. Differences wrap: 10 below 20 is stored as 246, and a reader's 246 +
            // 20 wraps back to 10.
            uint8_t u = !above ? 0 : alpha ? 255 : above[i];
            row[1 + i] = static_cast<uint8_t>(v - u);
        }
        if (!idat.add(row.data(), row.size(), y + 1 == height))
            return fail("cannot compress the picture for " + path);
    }
    putChunk(file, "IEND", nullptr, 0);
    // Opened only now, so a failed compression leaves any file already at path untouched.
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!out) return fail("cannot write " + path);
    bool written = std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
    // Closed by hand because buffered bytes may fail to reach the disk only at this point.
    // release() keeps the pointer from closing it again, and fclose stands first so that it runs
    // after a short write too.
    if (std::fclose(out.release()) != 0 || !written) return fail("cannot write " + path);
    return true;
#else
    // Without zlib (the web build, which takes no screenshots) the rows are put the way stb wants.
    std::vector<uint8_t> rows(rgba, rgba + static_cast<size_t>(width) * height * 4);
    size_t rowBytes = static_cast<size_t>(width) * 4;
    // Swaps rows from the outside in; with an odd height the middle row stays where it is.
    if (options.bottomRowFirst)
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(rows.begin() + y * rowBytes, rows.begin() + (y + 1) * rowBytes,
                             rows.begin() + (height - 1 - y) * rowBytes);
    if (options.opaque)
        for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
    if (!stbi_write_png(path.c_str(), width, height, 4, rows.data(), width * 4))
        return fail("cannot write " + path);
    return true;
#endif
}

// Frees the pixels of both decoding paths: stb's own result and the block decodePng takes from
// pictureMalloc, which is the allocator stb is given.
void PicturePixelsFree::operator()(uint8_t* p) const { stbi_image_free(p); }

bool readPngHeader(const uint8_t* b, size_t size, const std::string& name, PngHeader& out,
                   std::string& error) {
    if (size == 0) return failWith(error, name, "empty file");
    if (size < 8 || std::memcmp(b, kSignature, 8) != 0) return failWith(error, name, "not a PNG file");
    // 33 bytes are the signature (8), then length (4), type (4), data (13) and checksum (4). The
    // fixed offsets below all lie within them.
    if (size < 33) return failWith(error, name, "truncated: the header chunk is cut off");
    if (bigEndian(b + 8) != 13 || std::memcmp(b + 12, "IHDR", 4) != 0)
        return failWith(error, name, "damaged: the header chunk is not first");
    if (bigEndian(b + 29) != chunkCrc(b + 12, 17))
        return failWith(error, name, "damaged: the 'IHDR' chunk fails its checksum");
    const uint8_t* h = b + 16;
    const uint32_t width = bigEndian(h), height = bigEndian(h + 4);
    const int depth = h[8], colourType = h[9];
    if (width == 0 || height == 0) return failWith(error, name, "damaged: a picture of no pixels");
    // Compared while still unsigned: a width of 0x80000000 turned into an int first could come out
    // negative and pass.
    if (width > static_cast<uint32_t>(kMaxPictureSide) || height > static_cast<uint32_t>(kMaxPictureSide)) {
        return failWith(error, name,
                        "too big: " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels; pictures are at most " + std::to_string(kMaxPictureSide) + " x " +
                            std::to_string(kMaxPictureSide));
    }
    if (!validDepth(colourType, depth) || h[10] != 0 || h[11] != 0 || h[12] > 1) {
        return failWith(error, name,
                        "damaged: an unknown kind of PNG (colour type " + std::to_string(colourType) + ", " +
                            std::to_string(depth) + " bits)");
    }
    // out is filled only after every check has passed, so a failure leaves it as it was.
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.bitDepth = depth;
    out.colourType = colourType;
    out.interlaced = h[12] == 1;
    return true;
}

bool decodePng(const uint8_t* bytes, size_t size, const std::string& name, DecodedPicture& out,
               std::string& error) {
    // Cleared first, so an early failure leaves an empty picture and not the one from a previous
    // call.
    out = DecodedPicture();
    PngHeader header;
    if (!readPngHeader(bytes, size, name, header, error)) return false;
    // Besides bounding the work, this keeps size small enough for the int that stb takes further
    // down.
    if (size > kMaxPictureFileBytes)
        return failWith(error, name, "too big: " + std::to_string(size) + " bytes");
    size_t idatBytes = 0;
    int emptyDataChunks = 0;
    bool transparencyChunk = false;
    if (!checkChunks(bytes, size, name, header, idatBytes, emptyDataChunks, transparencyChunk, error))
        return false;
#ifdef STORY_PNG_ZLIB
    if (header.bitDepth == 8 && !header.interlaced && !transparencyChunk &&
        (header.colourType == 2 || header.colourType == 6)) {
        const size_t pixels = static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
        // Taken from pictureMalloc and not new[], because the deleter hands the block to stb's
        // free. At the greatest size this is 4096 x 4096 x 4 bytes, 64 MB.
        out.rgba.reset(static_cast<uint8_t*>(detail::pictureMalloc(pixels * 4)));
        if (!out.rgba) return failWith(error, name, "cannot decode: out of memory");
        if (!inflateRows(bytes, size, name, header, out.rgba.get(), error)) {
            out = DecodedPicture();
            return false;
        }
        out.width = header.width;
        out.height = header.height;
        return true;
    }
#endif
    // An empty pixel data chunk is allowed, but the decoder would copy its no bytes to a buffer
    // it has not made yet: it gets the file without them.
    std::vector<uint8_t> withoutEmpty;
    if (emptyDataChunks > 0) {
        withoutEmpty = withoutEmptyDataChunks(bytes, size);
        // From here on bytes points into withoutEmpty, which must therefore live until stb has
        // finished.
        bytes = withoutEmpty.data();
        size = withoutEmpty.size();
    }
    // What the decoder may take for one block: the pixel data gathered (its buffer grows by
    // doubling), the pixels inflated (the first guess is exact for a picture without interlacing;
    // interlacing adds a little, and the buffer doubles once) or the picture at 16 bits in four
    // channels. Compressed data that inflates to more fails there instead of taking the memory.
    const size_t w = static_cast<size_t>(header.width), h = static_cast<size_t>(header.height);
    // Rounded up to whole bytes, since each row starts on a new one: 10 grey pixels at 1 bit take
    // 2 bytes.
    const size_t rowBytes = (w * channelsOf(header.colourType) * header.bitDepth + 7) / 8;
    const size_t raw = h * (1 + rowBytes);
    // For a 100 x 50 grey picture at 8 bits with 3000 bytes of pixel data, the three candidates
    // are 10096, 10100 and 40000, so the limit is 40064 bytes a block. It must be in place before
    // stb is called.
    detail::PictureMemoryLimit limit(std::max({2 * idatBytes + 4096, 2 * raw, w * h * 8}) + 64);
    int x = 0, y = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &x, &y, &channels, 4);
    if (!pixels) {
        if (limit.exceeded())
            return failWith(error, name, "damaged: the pixel data inflates to more than the picture holds");
        return failWith(error, name, std::string("damaged: ") + stbi_failure_reason());
    }
    // Ownership passes to out before the size is compared, so the mismatch return below frees the
    // pixels by resetting out.
    out.rgba.reset(pixels);
    if (x != header.width || y != header.height) {
        out = DecodedPicture();
        return failWith(error, name, "damaged: the pixels do not match the header");
    }
    out.width = x;
    out.height = y;
    return true;
}

}  // namespace engine
