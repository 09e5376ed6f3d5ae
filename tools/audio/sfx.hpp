// Sound effects made from layers described in JSON: tones (with partials and a pitch glide) and
// band-passed noise, each with its own start, attack, hold and exponential decay, plus a room.
//   { "length": 0.3, "peak": -6, "reverb": {"room": 0.3, "damp": 0.5, "wet": 0.2},
//     "layers": [ {"type": "tone", "freq": 880, "freqEnd": 440, "glide": 0.05,
//                  "partials": [[1, 1], [2.7, 0.3, 0.5]], "attack": 0.002, "decay": 0.1, "gain": 0.8},
//                 {"type": "noise", "freq": 3000, "freqEnd": 6000, "q": 2, "decay": 0.02} ] }
// A partial is [frequency ratio, level, decay scale]. The result is mono, 48 kHz, ending in a short fade.
#pragma once

#include <string>
#include <vector>

#include "tools/audio/json_fields.hpp"

namespace synth {

struct SfxLayer {
    bool noise = false;
    double start = 0, attack = 0.002, hold = 0, decay = 0.1, gain = 1;
    double freq = 440, freqEnd = 440, glide = 0;  // glide 0: over the whole effect
    double q = 1;                                 // noise band
    double tremoloRate = 0, tremoloDepth = 0;
    struct Partial {
        double ratio = 1, level = 1, decayScale = 1;
    };
    std::vector<Partial> partials{Partial{}};
};

struct Sfx {
    double length = 0.5;
    float peakDb = -6;
    float room = 0, damp = 0.5f, wet = 0;
    std::vector<SfxLayer> layers;
};

Sfx parseSfx(const nlohmann::json& doc, const Fields& fields);
Sfx loadSfx(const std::string& path);
/// The effect, mono at 48 kHz.
std::vector<float> renderSfx(const Sfx& sfx);

}  // namespace synth
