// The Vorbis decoder behind decodeAudio(), apart from the rest of the clip code because the web
// build decodes with a different library (see vorbis_decode.cpp). Audio layer only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine::detail {

/// A decoded sample as a clip keeps it: non-finite ones silent, and none louder than 24 dB over
/// full scale. Anything beyond is damage, and would overflow to infinity when resampled or mixed.
inline float cleanSample(float v) {
    constexpr float kLoudest = 16.0f;
    return std::isfinite(v) ? std::clamp(v, -kLoudest, kLoudest) : 0.0f;
}

/// Decodes the one Vorbis stream of an Ogg file whose pages and identification header were
/// checked (readClipHeader gave `header`) into interleaved samples at the stream's own rate.
/// Throws AudioError naming `name` when the stream cannot be decoded, or holds more than
/// `maxFrames` frames.
ClipPcm decodeVorbis(const std::vector<uint8_t>& bytes, const std::string& name, const ClipHeader& header,
                     int64_t maxFrames);

}  // namespace engine::detail
