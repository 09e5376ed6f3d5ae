// Audio clips: a whole sound decoded to float PCM at the mixer's rate (48000 Hz), ready to play.
// AudioClip::load(path) reads WAV (16-bit PCM or 32-bit float) and Ogg Vorbis, mono or stereo, at
// 8 to 96 kHz (resampled once, on load), up to ten minutes long. Scenes name clips as resources
// ("audio/sfx/click"), loaded through the registry (audio_types.hpp). A truncated, damaged, foreign,
// unsupported or oversized file throws AudioError naming it; sizes are checked before anything is
// allocated for them, so no file costs more than the longest clip allowed. Clips never stream.
// readClipHeader() reads what a file declares (format, channels, rate, length) without decoding it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_error.hpp"
#include "engine/core/object.hpp"

namespace engine {

/// Every clip is held, and everything is mixed, at this rate.
constexpr int kMixerRate = 48000;

/// What a file may hold: a clip is kept whole at the mixer's rate, so these bound what one costs.
/// Ten minutes of stereo is 230 MB at the mixer's rate (and up to twice that while a 96 kHz file is
/// resampled); a rate below 8 kHz would be stretched many times over by resampling.
constexpr int kMaxClipSeconds = 600;
constexpr int kMinSourceRate = 8000;
constexpr int kMaxSourceRate = 96000;
/// The largest file that can hold a clip within those limits (32-bit float stereo at the highest
/// rate, with room for other chunks); bigger files are refused before they are read.
constexpr int64_t kMaxClipFileBytes = int64_t{kMaxClipSeconds} * kMaxSourceRate * 2 * 4 + (int64_t{1} << 20);

/// Decoded samples, interleaved by channel. Shared with the mixer, which may read them on the
/// audio thread, so a clip's samples stay valid while a sound still plays them.
struct ClipPcm {
    int channels = 1;
    int64_t frames = 0;
    std::vector<float> samples;  // frames * channels values, nominally in -1..1
};

/// What a file held: its samples at the mixer's rate and the rate it was written at.
struct DecodedAudio {
    ClipPcm pcm;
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

/// Decodes WAV or Ogg Vorbis by content (not by extension). `name` is used in error messages.
DecodedAudio decodeAudio(const std::vector<uint8_t>& bytes, const std::string& name);
DecodedAudio decodeAudioFile(const std::string& path);
/// A file's bytes, refused (AudioError) when missing or bigger than kMaxClipFileBytes.
std::vector<uint8_t> readClipFile(const std::string& path);
/// Windowed-sinc resampling of interleaved samples; returns the input unchanged when the rates match.
ClipPcm resampleAudio(const ClipPcm& in, int fromRate, int toRate);

class AudioClip final : public Object {
public:
    AudioClip(std::string name, ClipPcm pcm, int sourceRate = kMixerRate);

    /// Loads a file; the clip is owned by the object table until destroyed (destroyNow).
    static AudioClip* load(const std::string& path);
    /// Makes a clip from interleaved samples at any rate (tests and tools make fixtures this way).
    static AudioClip* fromSamples(std::string name, std::vector<float> interleaved, int channels,
                                  int sampleRate = kMixerRate);
    const std::string& name() const { return name_; }
    int channels() const { return pcm_->channels; }
    /// The rate of the clip's samples: always the mixer's rate.
    int sampleRate() const { return kMixerRate; }
    /// The rate the file was written at, before resampling.
    int sourceSampleRate() const { return sourceRate_; }
    /// Length in sample frames (one frame holds one sample per channel).
    int64_t samples() const { return pcm_->frames; }
    /// Length in seconds.
    float length() const { return static_cast<float>(static_cast<double>(pcm_->frames) / kMixerRate); }
    const std::shared_ptr<const ClipPcm>& pcm() const { return pcm_; }

private:
    std::string name_;
    std::shared_ptr<const ClipPcm> pcm_;
    int sourceRate_;
};

}  // namespace engine
