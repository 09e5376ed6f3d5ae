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
// so a stream cannot decode to more than it said. Both decode from the file's bytes in memory, a
// few packets a read, so a clip can decode in the background or in slices.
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
// What one read() decodes at least (unless the stream ends): a few milliseconds of work.
constexpr int64_t kPieceFrames = 4096;

// The most frames a stream of this header may decode to.
int64_t framesAllowed(const ClipHeader& header) {
    return std::min(int64_t{kMaxClipSeconds} * header.sourceRate, header.sourceFrames + kSlackFrames);
}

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

#endif

}  // namespace

#ifdef STORY_OGG_VORBISFILE

struct VorbisStream::Decoder {
    Memory memory;
    OggVorbis_File file{};
    bool open = false;
    ~Decoder() {
        if (open) ov_clear(&file);
    }
};

VorbisStream::VorbisStream(const std::vector<uint8_t>& bytes, const std::string& name,
                           const ClipHeader& header)
    : decoder_(std::make_unique<Decoder>()),
      name_(name),
      channels_(header.channels),
      limit_(framesAllowed(header)) {
    decoder_->memory = Memory{bytes.data(), bytes.size(), 0};
    const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    // On failure the library clears the file itself.
    if (int r = ov_open_callbacks(&decoder_->memory, &decoder_->file, nullptr, 0, callbacks); r < 0)
        throw AudioError(name, "an Ogg file, but not readable Vorbis audio (" + describe(r) + ")");
    decoder_->open = true;
    const vorbis_info* info = ov_info(&decoder_->file, -1);
    if (ov_streams(&decoder_->file) != 1 || !info || info->channels != channels_ ||
        info->rate != header.sourceRate)
        throw AudioError(name, "damaged: the stream does not match its identification header");
}

int64_t VorbisStream::read(std::vector<float>& out) {
    int64_t added = 0;
    while (added < kPieceFrames) {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&decoder_->file, &pcm, 4096, &section);
        if (got == 0) break;
        if (got < 0) throw AudioError(name_, "damaged: " + describe(got));
        if (section != 0) throw AudioError(name_, "holds more than one stream; one Vorbis stream is read");
        checkLength(frames_ + added + got, limit_, name_);
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(got) * channels_);
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels_; ++c)
                out[at + static_cast<size_t>(i) * channels_ + c] = cleanSample(pcm[c][i]);
        added += got;
    }
    return finishRead(added);
}

#else

struct VorbisStream::Decoder {
    stb_vorbis* vorbis = nullptr;
    std::vector<float> block;
    ~Decoder() {
        if (vorbis) stb_vorbis_close(vorbis);
    }
};

VorbisStream::VorbisStream(const std::vector<uint8_t>& bytes, const std::string& name,
                           const ClipHeader& header)
    : decoder_(std::make_unique<Decoder>()),
      name_(name),
      channels_(header.channels),
      limit_(framesAllowed(header)) {
    int error = 0;
    decoder_->vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!decoder_->vorbis)
        throw AudioError(
            name, "an Ogg file, but not readable Vorbis audio (decoder error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(decoder_->vorbis);
    if (info.channels != channels_ || static_cast<int>(info.sample_rate) != header.sourceRate)
        throw AudioError(name, "damaged: the stream does not match its identification header");
    decoder_->block.resize(4096 * static_cast<size_t>(channels_));
}

int64_t VorbisStream::read(std::vector<float>& out) {
    int64_t added = 0;
    std::vector<float>& block = decoder_->block;
    while (added < kPieceFrames) {
        const int got = stb_vorbis_get_samples_float_interleaved(decoder_->vorbis, channels_, block.data(),
                                                                 static_cast<int>(block.size()));
        if (got <= 0) break;
        checkLength(frames_ + added + got, limit_, name_);
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(got) * channels_);
        for (size_t i = 0; i < static_cast<size_t>(got) * channels_; ++i) out[at + i] = cleanSample(block[i]);
        added += got;
    }
    return finishRead(added);
}

#endif

VorbisStream::~VorbisStream() = default;

int64_t VorbisStream::finishRead(int64_t added) {
    frames_ += added;
    if (added == 0 && frames_ == 0) throw AudioError(name_, "the Vorbis stream holds no audio");
    return added;
}

}  // namespace engine::detail
