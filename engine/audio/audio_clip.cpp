/*
 * Turns WAV and Ogg Vorbis bytes into interleaved float samples at kMixerRate. A header pass
 * checks the container and works out channels, rate and length before any sample is decoded, and
 * each failure is thrown as an AudioError carrying the clip's name. ClipReader builds on that
 * header and hands out the audio piece by piece, through a Resampler when the source rate differs
 * from the mixer's. decodeAudio drains a reader into one buffer. AudioClip::open instead fills a
 * shared ClipPcm, at once for WAV and through a ClipDecoding for Vorbis, while fromSamples fills
 * one from samples already in memory.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/audio/clip_decoding.hpp"
#include "engine/audio/resampler.hpp"
#include "engine/audio/vorbis_decode.hpp"

namespace engine {
namespace {

// Puts two bytes together in little-endian order whatever the host's own order or the pointer's
// alignment: 0x80 0xBB gives 0xBB80, which is 48000. The caller must have checked that the bytes
// exist.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t u64(const uint8_t* p) { return u32(p) | (static_cast<uint64_t>(u32(p + 4)) << 32); }

// What every clip must keep to, whatever its format.
void checkClip(int channels, uint64_t rate, uint64_t frames, const std::string& name) {
    if (channels < 1 || channels > 2)
        throw AudioError(name, std::to_string(channels) + " channels; mono and stereo are read");
    // The rate comes in as 64 bits so that any 32-bit value from a file compares without wrapping.
    // Callers cast it to int only after this check.
    if (rate < static_cast<uint64_t>(kMinSourceRate) || rate > static_cast<uint64_t>(kMaxSourceRate)) {
        throw AudioError(name, "a sample rate of " + std::to_string(rate) + " Hz; clips are read at " +
                                   std::to_string(kMinSourceRate) + " to " + std::to_string(kMaxSourceRate) +
                                   " Hz");
    }
    // Multiplying the limit by the rate keeps the comparison exact, whereas frames / rate would
    // round down and let part of a second over the limit through. The division in the message
    // cannot be by zero, since the rate has passed its range check.
    if (frames > static_cast<uint64_t>(kMaxClipSeconds) * rate) {
        throw AudioError(name, "too long: " + std::to_string(frames / rate) + " s; clips last at most " +
                                   std::to_string(kMaxClipSeconds) + " s");
    }
}

// Keeps beside the public header what only the WAV path needs to find and convert samples: whether
// they are 16-bit PCM or 32-bit float, and the byte offset of the first one from the start of the
// file.
struct WavFile {
    ClipHeader header;
    bool pcm16 = true;
    size_t dataOffset = 0;
};

// Walks the RIFF chunks in file order, remembers the format chunk, skips unknown ones and returns
// at the first data chunk, so whatever follows that is not looked at. The samples themselves are
// not touched.
WavFile readWav(const std::vector<uint8_t>& b, const std::string& name) {
    const size_t n = b.size();
    if (n < 12 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw AudioError(name, "a RIFF file, but not WAVE");
    int format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    size_t pos = 12;
    // At least the 8 bytes of a chunk's id and size must remain, which also keeps n - body below
    // from wrapping under zero.
    while (pos + 8 <= n) {
        const uint8_t* h = b.data() + pos;
        const size_t size = u32(h + 4);
        const size_t body = pos + 8;
        const bool isData = std::memcmp(h, "data", 4) == 0;
        auto truncated = [&] {
            return AudioError(name, std::string("truncated: the '") +
                                        std::string(reinterpret_cast<const char*>(h), 4) +
                                        "' chunk declares " + std::to_string(size) + " bytes, " +
                                        std::to_string(n - body) + " remain");
        };
        // The data chunk's size is checked against the limits first: a file that declares too
        // long a clip is refused for that, whether or not it holds it all.
        if (size > n - body && !isData) throw truncated();
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16) throw AudioError(name, "the format chunk is too short");
            const uint8_t* f = b.data() + body;
            format = u16(f);
            channels = u16(f + 2);
            rate = u32(f + 4);
            blockAlign = u16(f + 12);
            bits = u16(f + 14);
            if (format == 0xFFFE) {  // extensible: the real format is the sub-format's first two bytes
                if (size < 40) throw AudioError(name, "the extensible format chunk is too short");
                format = u16(f + 24);
            }
            haveFormat = true;
        } else if (isData) {
            if (!haveFormat) throw AudioError(name, "the data chunk comes before any format chunk");
            const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
            if (!pcm16 && !float32) {
                throw AudioError(name, "unsupported sample format (format " + std::to_string(format) + ", " +
                                           std::to_string(bits) +
                                           " bits); 16-bit PCM and 32-bit float are read");
            }
            // Called with a length of 0 to check channels and rate before the length is known.
            // With channels at least 1 and bits at 16 or 32, the block size test that follows then
            // guarantees a non-zero blockAlign for the division below.
            checkClip(channels, rate, 0, name);
            // A block is one sample for each channel: 2 bytes for mono 16-bit, 8 for stereo float.
            if (blockAlign != channels * bits / 8)
                throw AudioError(name, "the block size does not match the format");
            WavFile w;
            w.header.format = ClipHeader::Format::Wav;
            w.header.channels = channels;
            w.header.sourceRate = static_cast<int>(rate);
            // Rounds down, so an incomplete block at the end is left out: 10 bytes of 4-byte
            // blocks make 2 frames.
            w.header.sourceFrames = static_cast<int64_t>(size / blockAlign);
            w.pcm16 = pcm16;
            w.dataOffset = body;
            checkClip(channels, rate, static_cast<uint64_t>(w.header.sourceFrames), name);
            if (size > n - body) throw truncated();
            return w;
        }
        // A 5-byte chunk moves on by 6. The padding can take pos one past the end of the file,
        // which the loop condition handles.
        pos = body + size + (size & 1);  // chunks are padded to an even size
    }
    throw AudioError(name, haveFormat ? "truncated: no data chunk" : "truncated: no format or data chunk");
}

// The checksum of an Ogg page: CRC-32 with the polynomial 0x04c11db7, most significant bit first,
// over the page with its own checksum field taken as zero.
uint32_t oggPageCrc(const uint8_t* page, size_t size) {
    // Built on the first call and kept for later ones. Entry i is the remainder after shifting the
    // byte i through eight steps of the polynomial, so the loop below can take a whole byte at a
    // time.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        // Bytes 22 to 25 are the stored checksum, which the caller compares with the result.
        const uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

// Walks every page before anything is decoded: each must be whole, pass its checksum and follow
// the one before it in one stream that begins and ends in the file, so that a cut-off or damaged
// file is an error rather than a clip that quietly stops early or decodes to noise. The first page
// holds the Vorbis identification header (channels, rate), the last one the stream's length.
ClipHeader readOgg(const std::vector<uint8_t>& b, const std::string& name) {
    const std::string notVorbis = "an Ogg file, but not readable Vorbis audio";
    size_t pos = 0, index = 0;
    uint32_t serial = 0, sequence = 0;
    bool ended = false;
    int64_t length = -1;
    std::vector<uint8_t> ident;
    while (pos < b.size()) {
        const std::string page = "page " + std::to_string(index);
        if (ended) throw AudioError(name, "holds more than one stream; one Vorbis stream is read");
        // The fixed part of a page header is 27 bytes; its last byte, p[26], gives the number of
        // entries in the segment table behind it.
        if (b.size() - pos < 27) throw AudioError(name, "truncated: a page header is cut off");
        const uint8_t* p = b.data() + pos;
        if (std::memcmp(p, "OggS", 4) != 0)
            throw AudioError(name, "damaged: no page at byte " + std::to_string(pos));
        const size_t segments = p[26];
        if (b.size() - pos < 27 + segments)
            throw AudioError(name, "truncated: a page's segment table is cut off");
        size_t body = 0;
        // Each table entry is the length of one segment, so their sum is the size of the page's
        // body.
        for (size_t i = 0; i < segments; ++i) body += p[27 + i];
        const size_t pageSize = 27 + segments + body;
        // Must come before the checksum, which reads all pageSize bytes.
        if (b.size() - pos < pageSize) throw AudioError(name, "truncated: the last page is cut off");
        if (p[4] != 0 || (p[5] & ~0x07) != 0)
            throw AudioError(name, "damaged: " + page + " is not of a known kind");
        if (u32(p + 22) != oggPageCrc(p, pageSize))
            throw AudioError(name, "damaged: " + page + " fails its checksum");
        const bool begins = (p[5] & 0x02) != 0;
        if (index == 0) {
            if (!begins) throw AudioError(name, "damaged: the first page does not begin a stream");
            serial = u32(p + 14);
            // The identification header is the first packet, alone on the first page.
            size_t size = 0, i = 0;
            while (i < segments && p[27 + i] == 255) size += p[27 + i++];
            // An entry below 255 ends a packet, so a table of nothing but 255s means the packet
            // runs on to the next page.
            if (i == segments)
                throw AudioError(name, notVorbis + " (its first packet does not end on its page)");
            // Adds the closing entry, which the loop stopped at: entries 255 and 45 make a packet
            // of 300 bytes, and a single 30 makes one of 30.
            size += p[27 + i];
            ident.assign(p + 27 + segments, p + 27 + segments + size);
        } else {
            if (begins || u32(p + 14) != serial)
                throw AudioError(name, "holds more than one stream; one Vorbis stream is read");
            // The first page may carry any sequence number; from there each page must count up by
            // exactly one.
            if (u32(p + 18) != sequence + 1)
                throw AudioError(name, "damaged: a page is missing before " + page);
        }
        sequence = u32(p + 18);
        // -1 marks a page on which no packet ends; any other negative position is damage.
        if (const int64_t granule = static_cast<int64_t>(u64(p + 6)); granule != -1) {
            if (granule < 0) throw AudioError(name, "damaged: " + page + " has a negative position");
            // Overwritten by each page that has a position, so after the loop it holds the last
            // one given, or -1 if there was none.
            length = granule;
        }
        // Any bytes left after the page with this flag make the next round throw, so the flag has
        // to fall on the last page of the file.
        ended = (p[5] & 0x04) != 0;
        pos += pageSize;
        ++index;
    }
    if (!ended) throw AudioError(name, "truncated: the stream ends before its last page");

    // Type 1, "vorbis", version 0, channels, rate, three bitrates, the two block sizes, framing.
    if (ident.size() < 30 || ident[0] != 1 || std::memcmp(ident.data() + 1, "vorbis", 6) != 0)
        throw AudioError(name, notVorbis + " (the stream is not Vorbis)");
    // Both block sizes are stored as powers of two, four bits each: 0xB8 gives small 8 (256
    // samples) and large 11 (2048). The check below accepts exponents 6 to 13, which is 64 to
    // 8192.
    const int small = ident[28] & 15, large = ident[28] >> 4;
    if (u32(ident.data() + 7) != 0 || small < 6 || large > 13 || small > large || (ident[29] & 1) == 0)
        throw AudioError(name, notVorbis + " (its identification header is damaged)");
    if (length < 0) throw AudioError(name, "damaged: no page says how long the stream is");
    const int channels = ident[11];
    const uint32_t rate = u32(ident.data() + 12);
    checkClip(channels, rate, static_cast<uint64_t>(length), name);
    ClipHeader h;
    h.format = ClipHeader::Format::OggVorbis;
    h.channels = channels;
    h.sourceRate = static_cast<int>(rate);
    h.sourceFrames = length;
    return h;
}

}  // namespace

std::vector<uint8_t> readClipFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw AudioError(path, "cannot be opened");
    // The file was opened at its end, so the position is its size. It is checked against the limit
    // before the buffer is allocated.
    const std::streamoff size = in.tellg();
    if (size < 0) throw AudioError(path, "cannot be read");
    if (size > kMaxClipFileBytes)
        throw AudioError(path, "too big: " + std::to_string(size) + " bytes; clip files hold at most " +
                                   std::to_string(kMaxClipFileBytes));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw AudioError(path, "cannot be read");
    return bytes;
}

// Chooses the format by the first four bytes, not by the file's extension. The size limit is
// checked here too because the bytes may not have come through readClipFile.
ClipHeader readClipHeader(const std::vector<uint8_t>& bytes, const std::string& name) {
    if (bytes.size() > static_cast<uint64_t>(kMaxClipFileBytes))
        throw AudioError(name, "too big: " + std::to_string(bytes.size()) +
                                   " bytes; clip files hold at most " + std::to_string(kMaxClipFileBytes));
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return readWav(bytes, name).header;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return readOgg(bytes, name);
    throw AudioError(name, bytes.empty() ? "empty file" : "not a WAV or Ogg Vorbis file");
}

ClipHeader readClipFileHeader(const std::string& path) { return readClipHeader(readClipFile(path), path); }

// header_ is read from bytes_ and name_, not from the moved-out parameters, so both members must
// be initialised before it. Members initialise in the order of their declaration, whatever the
// order written here.
ClipReader::ClipReader(std::vector<uint8_t> bytes, std::string name)
    : bytes_(std::move(bytes)), name_(std::move(name)), header_(readClipHeader(bytes_, name_)) {
    if (header_.format == ClipHeader::Format::Wav) {
        // Parses the file a second time because ClipHeader does not carry the sample format and
        // data offset.
        const WavFile w = readWav(bytes_, name_);
        wavPcm16_ = w.pcm16;
        wavData_ = w.dataOffset;
    } else {
        if (header_.sourceFrames == 0) throw AudioError(name_, "the Vorbis stream holds no audio");
        vorbis_ = std::make_unique<detail::VorbisStream>(bytes_, name_, header_);
    }
    frames_ = header_.frames();
    if (header_.sourceRate != kMixerRate)
        resampler_ = std::make_unique<Resampler>(header_.channels, header_.sourceRate, kMixerRate,
                                                 header_.sourceFrames);
}

// Defined here, where VorbisStream and Resampler are complete types, as deleting them through
// unique_ptr requires.
ClipReader::~ClipReader() = default;

// Appends the next piece to out, leaving what is already there, and returns false without touching
// it once all frames() have been given. sourceRead_ counts frames at the source rate and given_
// frames at the mixer rate; the two differ when a resampler sits between them.
bool ClipReader::read(std::vector<float>& out) {
    if (given_ >= frames_) return false;
    constexpr int64_t kPieceFrames = 16384;
    const int ch = header_.channels;
    const int64_t left = header_.sourceFrames - sourceRead_;
    piece_.clear();
    int64_t got = 0;
    if (vorbis_) {
        got = left > 0 ? vorbis_->read(piece_) : 0;
        if (got == 0) {  // the stream ended early: silence for the rest of what it declared
            got = std::min(kPieceFrames, left);
            piece_.assign(static_cast<size_t>(got * ch), 0.0f);
        }
        // With 600 frames left and 1024 decoded, only the first 600 are kept.
        got = std::min(got, left);  // the last packet may run a little past the declared end
        piece_.resize(static_cast<size_t>(got * ch));
    } else {
        got = std::min(kPieceFrames, left);
        piece_.resize(static_cast<size_t>(got * ch));
        // An index in samples, not bytes: after 16384 stereo frames it is 32768, which is byte
        // 65536 of 16-bit data.
        const size_t first = static_cast<size_t>(sourceRead_ * ch);
        const uint8_t* d = bytes_.data() + wavData_;
        for (size_t i = 0; i < piece_.size(); ++i) {
            if (wavPcm16_) {
                // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.0, while
                // the highest value, 32767, stays just below 1.0.
                piece_[i] = static_cast<int16_t>(u16(d + 2 * (first + i))) / 32768.0f;
            } else {
                float v;
                // Copied bytewise because the data chunk may start at an offset that is not
                // aligned for a float.
                std::memcpy(&v, d + 4 * (first + i), 4);
                piece_[i] = detail::cleanSample(v);
            }
        }
    }
    sourceRead_ += got;
    const size_t before = out.size();
    if (resampler_)
        resampler_->push(piece_.data(), got, out);
    else
        out.insert(out.end(), piece_.begin(), piece_.end());
    // Measured by how much out grew, since a resampler may give more or fewer frames than the
    // piece held.
    given_ += static_cast<int64_t>(out.size() - before) / ch;
    return true;
}

// Reads the whole clip on the calling thread. The reserve lets read() append piece after piece
// without moving the samples already there.
DecodedAudio decodeAudio(const std::vector<uint8_t>& bytes, const std::string& name) {
    ClipReader reader(bytes, name);
    DecodedAudio d;
    d.sourceRate = reader.header().sourceRate;
    d.pcm.channels = reader.channels();
    d.pcm.frames = reader.frames();
    d.pcm.samples.reserve(static_cast<size_t>(d.pcm.frames * d.pcm.channels));
    while (reader.read(d.pcm.samples)) {}
    return d;
}

DecodedAudio decodeAudioFile(const std::string& path) { return decodeAudio(readClipFile(path), path); }

// Returns a plain copy when the rates match or there is nothing to convert. Otherwise the whole
// input goes through in a single push, and the resampler states the output length beforehand.
FloatPcm resampleAudio(const FloatPcm& in, int fromRate, int toRate) {
    if (fromRate == toRate || in.frames == 0) return in;
    Resampler resampler(in.channels, fromRate, toRate, in.frames);
    FloatPcm out;
    out.channels = in.channels;
    out.frames = resampler.outputFrames();
    out.samples.reserve(static_cast<size_t>(out.frames * out.channels));
    resampler.push(in.samples.data(), in.frames, out.samples);
    return out;
}

AudioClip::AudioClip(std::string name, std::shared_ptr<ClipPcm> pcm, int sourceRate,
                     std::unique_ptr<ClipDecoding> decoding)
    : name_(std::move(name)), pcm_(std::move(pcm)), sourceRate_(sourceRate), decoding_(std::move(decoding)) {}

AudioClip::~AudioClip() = default;

// For WAV the clip comes back complete, with no ClipDecoding. For Vorbis it may come back before
// its samples are there; waitUntilDecoded() waits for them.
std::unique_ptr<AudioClip> AudioClip::open(std::string name, const std::string& path) {
    auto reader = std::make_unique<ClipReader>(readClipFile(path), path);
    const int sourceRate = reader->header().sourceRate;
    auto pcm = std::make_shared<ClipPcm>(reader->channels(), reader->frames());
    // A WAV is a copy: done before the clip is handed out. Vorbis is real work, done meanwhile.
    if (reader->header().format == ClipHeader::Format::Wav) {
        decodeWhole(*reader, *pcm);
        return std::make_unique<AudioClip>(std::move(name), std::move(pcm), sourceRate);
    }
    // The reader is given away here, which is why sourceRate was read earlier. pcm is passed
    // without a move because the clip takes it on the next line and both must share the same
    // samples.
    auto decoding = std::make_unique<ClipDecoding>(std::move(reader), pcm);
    return std::make_unique<AudioClip>(std::move(name), std::move(pcm), sourceRate, std::move(decoding));
}

// The path also serves as the clip's name. Ownership goes to adoptLooseObject, so the caller must
// not delete the returned pointer.
AudioClip* AudioClip::load(const std::string& path) {
    std::unique_ptr<AudioClip> clip = open(path, path);
    AudioClip* raw = clip.get();
    detail::adoptLooseObject(std::move(clip));
    return raw;
}

AudioClip* AudioClip::fromSamples(std::string name, std::vector<float> interleaved, int channels,
                                  int sampleRate) {
    if (channels < 1 || channels > 2) throw AudioError(name, "clips are mono or stereo");
    if (sampleRate <= 0) throw AudioError(name, "the sample rate must be positive");
    FloatPcm in;
    in.channels = channels;
    // Samples that do not fill a last frame are dropped: 5 stereo samples make 2 frames, and the
    // resize below cuts the buffer to 4 so that it agrees with the frame count.
    in.frames = static_cast<int64_t>(interleaved.size() / channels);
    interleaved.resize(static_cast<size_t>(in.frames) * channels);
    for (float& s : interleaved) s = detail::cleanSample(s);
    in.samples = std::move(interleaved);
    const FloatPcm at = resampleAudio(in, sampleRate, kMixerRate);
    auto pcm = std::make_shared<ClipPcm>(channels, at.frames);
    pcm->append(at.samples.data(), at.frames);
    pcm->finish();
    // The samples are at kMixerRate by now; sampleRate is passed on so that the clip still knows
    // the rate it came from.
    return makeObject<AudioClip>(std::move(name), std::move(pcm), sampleRate);
}

// Blocks until the last frame is available by waiting for the full frame count.
void AudioClip::waitUntilDecoded() const { awaitClipSamples(*pcm_, pcm_->frames()); }

}  // namespace engine
