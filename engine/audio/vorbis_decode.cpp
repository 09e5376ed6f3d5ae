// Vorbis decoding, with one of two libraries:
//
// - Everywhere but the web (STORY_OGG_VORBISFILE, set by engine/audio/CMakeLists.txt): the
//   system's libvorbisfile, which is made to take damaged and hostile streams: a bad packet or a
//   page that fails its checksum is an error code, never a fault.
// - The web build: stb_vorbis, compiled into the program (stb_vorbis_impl.c). Emscripten builds
//   offline from a frozen cache, and Debian's holds no Ogg or Vorbis port, so the library above is
//   not at hand there. stb_vorbis is not safe against hostile input (a crafted setup header can
//   make it write out of bounds), which the web build accepts because it only ever plays the clips
//   it is served with, from the same place as its code, and a fault stays inside the page. What
//   stands in front of it is readClipHeader(): every page whole, in sequence and passing its
//   checksum, one stream, an identification header within the limits. So a file damaged on the
//   way is an error before stb_vorbis sees it; a crafted one is not caught.
//
// Both stop at the length the last page declares, which readClipHeader checked against the limits,
// so a stream cannot decode to more than it said.
#include "engine/audio/vorbis_decode.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef STORY_OGG_VORBISFILE
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>
#else
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>
#endif

namespace engine::detail {
namespace {

// The last packet may end past the last page's position by less than a block; decoders trim it,
// this leaves room for one that does not.
constexpr int64_t kSlackFrames = 8192;

void checkLength(int64_t frames, int64_t limit, const std::string& name) {
    if (frames > limit)
        throw AudioError(name, "damaged: the stream holds more audio than its last page says");
}

#ifdef STORY_OGG_VORBISFILE

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    if (size == 0) return 0;
    const size_t n = std::min(count, (m->size - m->pos) / size);
    if (n > 0) std::memcpy(out, m->data + m->pos, n * size);
    m->pos += n * size;
    return n;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    const int64_t size = static_cast<int64_t>(m->size);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->pos) : size;
    if (offset < -base || offset > size - base) return -1;
    m->pos = static_cast<size_t>(base + offset);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<Memory*>(source)->pos); }

std::string describe(long code) {
    switch (code) {
        case OV_HOLE:
            return "part of the stream is missing or damaged";
        case OV_ENOTVORBIS:
            return "the stream is not Vorbis";
        case OV_EBADHEADER:
            return "a Vorbis header is damaged";
        case OV_EVERSION:
            return "an unknown Vorbis version";
        case OV_EBADPACKET:
        case OV_EBADLINK:
            return "a packet is damaged";
        default:
            return "decoder error " + std::to_string(code);
    }
}

struct VorbisFile {
    OggVorbis_File file{};
    bool open = false;
    ~VorbisFile() {
        if (open) ov_clear(&file);
    }
};

#endif

}  // namespace

ClipPcm decodeVorbis(const std::vector<uint8_t>& bytes, const std::string& name, const ClipHeader& header,
                     int64_t maxFrames) {
    const int64_t limit = std::min(maxFrames, header.sourceFrames + kSlackFrames);
    const int channels = header.channels;
    ClipPcm out;
    out.channels = channels;
#ifdef STORY_OGG_VORBISFILE
    Memory memory{bytes.data(), bytes.size(), 0};
    const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    VorbisFile vf;
    // On failure the library clears the file itself.
    if (int r = ov_open_callbacks(&memory, &vf.file, nullptr, 0, callbacks); r < 0)
        throw AudioError(name, "an Ogg file, but not readable Vorbis audio (" + describe(r) + ")");
    vf.open = true;
    const vorbis_info* info = ov_info(&vf.file, -1);
    if (ov_streams(&vf.file) != 1 || !info || info->channels != channels || info->rate != header.sourceRate)
        throw AudioError(name, "damaged: the stream does not match its identification header");
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&vf.file, &pcm, 4096, &section);
        if (got == 0) break;
        if (got < 0) throw AudioError(name, "damaged: " + describe(got));
        if (section != 0) throw AudioError(name, "holds more than one stream; one Vorbis stream is read");
        checkLength(out.frames + got, limit, name);
        const size_t at = out.samples.size();
        out.samples.resize(at + static_cast<size_t>(got) * channels);
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                out.samples[at + static_cast<size_t>(i) * channels + c] = cleanSample(pcm[c][i]);
        out.frames += got;
    }
#else
    int error = 0;
    std::unique_ptr<stb_vorbis, void (*)(stb_vorbis*)> v(
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr),
        stb_vorbis_close);
    if (!v)
        throw AudioError(
            name, "an Ogg file, but not readable Vorbis audio (decoder error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(v.get());
    if (info.channels != channels || static_cast<int>(info.sample_rate) != header.sourceRate)
        throw AudioError(name, "damaged: the stream does not match its identification header");
    std::vector<float> block(4096 * static_cast<size_t>(channels));
    for (;;) {
        const int got = stb_vorbis_get_samples_float_interleaved(v.get(), channels, block.data(),
                                                                 static_cast<int>(block.size()));
        if (got <= 0) break;
        checkLength(out.frames + got, limit, name);
        const size_t at = out.samples.size();
        out.samples.resize(at + static_cast<size_t>(got) * channels);
        for (size_t i = 0; i < static_cast<size_t>(got) * channels; ++i)
            out.samples[at + i] = cleanSample(block[i]);
        out.frames += got;
    }
#endif
    if (out.frames == 0) throw AudioError(name, "the Vorbis stream holds no audio");
    return out;
}

}  // namespace engine::detail
