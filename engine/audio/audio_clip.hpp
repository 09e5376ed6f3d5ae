// Audio clips: a whole sound at the mixer's rate (48000 Hz), held as 16-bit samples (ClipPcm), so
// anything louder than full scale in a file is clipped there. AudioClip::load(path) reads WAV
// (16-bit PCM or 32-bit float) and Ogg Vorbis, mono or stereo, at 8 to 96 kHz (resampled as it
// decodes), up to ten minutes long. Scenes name clips as resources ("audio/sfx/click"), loaded
// through the registry (audio_types.hpp). A truncated, damaged, foreign, unsupported or oversized
// file throws AudioError naming it; sizes are checked before anything is allocated for them, so
// no file costs more than the longest clip allowed. Clips never stream from the file.
// Loading checks the whole file (every WAV chunk; every Ogg page whole, in order and passing its
// checksum, and the Vorbis headers) and knows the clip's length at once. A WAV's samples are in
// place when it returns; an Ogg Vorbis clip decodes after that, on its own thread (in slices on
// the main loop where there are no threads: ClipDecoding), and plays as its samples arrive.
// readClipHeader() reads what a file declares (format, channels, rate, length) without decoding it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_error.hpp"
#include "engine/audio/clip_pcm.hpp"
#include "engine/core/object.hpp"

namespace engine {

/// Every clip is held, and everything is mixed, at this rate.
constexpr int kMixerRate = 48000;

/// What a file may hold: a clip is kept whole at the mixer's rate, so these bound what one costs.
/// Ten minutes of stereo is 115 MB of 16-bit samples at the mixer's rate (230 MB as floats, which
/// only tools ask for: decodeAudio); a rate below 8 kHz would be stretched many times over by
/// resampling.
constexpr int kMaxClipSeconds = 600;
constexpr int kMinSourceRate = 8000;
constexpr int kMaxSourceRate = 96000;
/// The largest file that can hold a clip within those limits (32-bit float stereo at the highest
/// rate, with room for other chunks); bigger files are refused before they are read.
constexpr int64_t kMaxClipFileBytes = int64_t{kMaxClipSeconds} * kMaxSourceRate * 2 * 4 + (int64_t{1} << 20);

/// Samples as floats, interleaved by channel: what tools and tests work with.
struct FloatPcm {
    int channels = 1;
    int64_t frames = 0;
    std::vector<float> samples;  // frames * channels values, nominally in -1..1
};

/// What a file held: its samples at the mixer's rate and the rate it was written at.
struct DecodedAudio {
    FloatPcm pcm;
    int sourceRate = kMixerRate;
};

/// What a clip file declares, checked against the limits above but not decoded.
struct ClipHeader {
    enum class Format { Wav, OggVorbis };
    Format format = Format::Wav;
    int channels = 1;
    int sourceRate = kMixerRate;
    int64_t sourceFrames = 0;  // the length at the file's own rate (for Ogg, what its last page says)
    /// The length once resampled to the mixer's rate.
    int64_t frames() const { return (sourceFrames * kMixerRate + sourceRate - 1) / sourceRate; }
};

/// Reads a WAV's chunks or an Ogg Vorbis stream's pages (every one whole and intact) and its
/// identification header; throws AudioError naming `name` when the file is not one that
/// decodeAudio() would accept as far as that shows (the audio itself is not decoded).
ClipHeader readClipHeader(const std::vector<uint8_t>& bytes, const std::string& name);
ClipHeader readClipFileHeader(const std::string& path);

namespace detail {
class VorbisStream;
}
class Resampler;
class ClipDecoding;

/// A clip file's samples read piece by piece at the mixer's rate: what clips decode from, whole
/// at once or in the background. Opening checks the file as readClipHeader() does and reads a
/// Vorbis stream's headers; reading gives exactly header().frames() frames in all (a stream that
/// holds less than its last page says ends in silence, one that holds more is cut there).
class ClipReader {
public:
    /// Throws AudioError naming `name` when the file would not decode as far as that shows.
    ClipReader(std::vector<uint8_t> bytes, std::string name);
    ~ClipReader();
    ClipReader(const ClipReader&) = delete;
    ClipReader& operator=(const ClipReader&) = delete;

    const ClipHeader& header() const { return header_; }
    const std::string& name() const { return name_; }
    int channels() const { return header_.channels; }
    /// The clip's length at the mixer's rate: what read() gives in all.
    int64_t frames() const { return frames_; }
    /// Appends the next piece, interleaved (a few thousand frames, or none while the resampler
    /// gathers input), to `out`; false once every frame was given. Throws AudioError naming the
    /// file when the audio in it is damaged.
    bool read(std::vector<float>& out);

private:
    std::vector<uint8_t> bytes_;
    std::string name_;
    ClipHeader header_;
    bool wavPcm16_ = true;
    size_t wavData_ = 0;  // where a WAV's samples start
    std::unique_ptr<detail::VorbisStream> vorbis_;
    std::unique_ptr<Resampler> resampler_;
    int64_t frames_ = 0, given_ = 0, sourceRead_ = 0;
    std::vector<float> piece_;
};

/// Decodes WAV or Ogg Vorbis by content (not by extension), whole, to floats. `name` is used in
/// error messages. Tools and the validator use this; clips hold their samples as ClipPcm.
DecodedAudio decodeAudio(const std::vector<uint8_t>& bytes, const std::string& name);
DecodedAudio decodeAudioFile(const std::string& path);
/// A file's bytes, refused (AudioError) when missing or bigger than kMaxClipFileBytes.
std::vector<uint8_t> readClipFile(const std::string& path);
/// Windowed-sinc resampling of interleaved samples (Resampler); returns the input unchanged when
/// the rates match.
FloatPcm resampleAudio(const FloatPcm& in, int fromRate, int toRate);

class AudioClip final : public Object {
public:
    /// A clip of samples that are in place, or that `decoding` brings into `pcm`.
    AudioClip(std::string name, std::shared_ptr<ClipPcm> pcm, int sourceRate = kMixerRate,
              std::unique_ptr<ClipDecoding> decoding = nullptr);
    /// Stops a decoding that is still going on.
    ~AudioClip() override;

    /// Loads a file; the clip is owned by the object table until destroyed (destroyNow).
    static AudioClip* load(const std::string& path);
    /// Opens a file as a clip called `name` (errors name the path): checked whole, its samples in
    /// place (WAV) or decoding (Ogg Vorbis).
    static std::unique_ptr<AudioClip> open(std::string name, const std::string& path);
    /// Makes a clip from interleaved samples at any rate (tests and tools make fixtures this way).
    static AudioClip* fromSamples(std::string name, std::vector<float> interleaved, int channels,
                                  int sampleRate = kMixerRate);
    const std::string& name() const { return name_; }
    int channels() const { return pcm_->channels(); }
    /// The rate of the clip's samples: always the mixer's rate.
    int sampleRate() const { return kMixerRate; }
    /// The rate the file was written at, before resampling.
    int sourceSampleRate() const { return sourceRate_; }
    /// Length in sample frames (one frame holds one sample per channel), known from the start.
    int64_t samples() const { return pcm_->frames(); }
    /// Length in seconds.
    float length() const { return static_cast<float>(static_cast<double>(pcm_->frames()) / kMixerRate); }
    /// Whether every sample is in place (a WAV's from the start, an Ogg's once it decoded).
    bool isDecoded() const { return pcm_->complete(); }
    /// Waits until every sample is in place (awaitClipSamples).
    void waitUntilDecoded() const;
    const std::shared_ptr<const ClipPcm>& pcm() const { return pcm_; }

private:
    std::string name_;
    std::shared_ptr<const ClipPcm> pcm_;
    int sourceRate_;
    std::unique_ptr<ClipDecoding> decoding_;
};

}  // namespace engine
