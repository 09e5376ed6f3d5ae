// The Vorbis decoder behind the clip reader, apart from the rest of the clip code because the web
// build decodes with a different library (see vorbis_decode.cpp). Audio layer only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine::detail {

/// A decoded sample as it goes on to be resampled (and then stored, clipped to full scale):
/// non-finite ones silent, and none louder than 24 dB over full scale. Anything beyond is damage,
/// and would overflow to infinity when resampled.
inline float cleanSample(float v) {
    constexpr float kLoudest = 16.0f;
    return std::isfinite(v) ? std::clamp(v, -kLoudest, kLoudest) : 0.0f;
}

/// The one Vorbis stream of an Ogg file whose pages and identification header were checked
/// (readClipHeader gave `header`), decoded a few packets at a time at the stream's own rate.
/// `bytes` must outlive it. Opening reads the Vorbis headers; every error throws AudioError
/// naming `name`.
class VorbisStream {
public:
    VorbisStream(const std::vector<uint8_t>& bytes, const std::string& name, const ClipHeader& header);
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    /// Appends the next few thousand frames, interleaved and cleaned (cleanSample), to `out` and
    /// returns how many; 0 at the end of the stream. Throws when a packet is damaged, when the
    /// stream holds no audio at all, or more than its last page says (by more than a block).
    int64_t read(std::vector<float>& out);

private:
    int64_t finishRead(int64_t added);
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
    std::string name_;
    int channels_;
    int64_t limit_;  // the most frames it may hold
    int64_t frames_ = 0;
};

}  // namespace engine::detail
