/*
 * Turns an effect description into mono samples. parseSfx fills in defaults and enforces the
 * ranges that renderSfx relies on when it divides by decay times or frequencies. Rendering adds
 * the layers into one buffer, then the room, then scales the sum to the wanted peak and fades the
 * end. Noise seeds follow layer order, so the same description gives the same samples.
 */
#include "tools/audio/sfx.hpp"

#include <algorithm>

#include "tools/audio/dsp.hpp"

namespace synth {

Sfx parseSfx(const nlohmann::json& doc, const Fields& f) {
    if (!doc.is_object()) f.fail("", "expected an object");
    Sfx s;
    s.length = f.requiredNumber(doc, "", "length", 0.01, 10);
    s.peakDb = static_cast<float>(f.number(doc, "", "peak", -6, -40, 0));
    if (doc.contains("reverb")) {
        const auto& r = doc["reverb"];
        // An empty "reverb" object is enough to switch the room on, with wet at 0.2.
        s.room = static_cast<float>(f.number(r, "/reverb", "room", 0.3, 0, 1));
        s.damp = static_cast<float>(f.number(r, "/reverb", "damp", 0.5, 0, 1));
        s.wet = static_cast<float>(f.number(r, "/reverb", "wet", 0.2, 0, 2));
    }
    const auto& layers = f.array(doc, "", "layers");
    if (layers.empty()) f.fail("/layers", "an effect needs at least one layer");
    for (size_t i = 0; i < layers.size(); ++i) {
        const std::string p = "/layers/" + std::to_string(i);
        const auto& j = layers[i];
        if (!j.is_object()) f.fail(p, "expected an object");
        SfxLayer l;
        const std::string type = f.string(j, p, "type", "");
        if (type != "tone" && type != "noise") f.fail(p + "/type", "expected \"tone\" or \"noise\"");
        l.noise = type == "noise";
        // A layer may start exactly at the effect's length; it then renders no frames.
        l.start = f.number(j, p, "start", 0, 0, s.length);
        l.attack = f.number(j, p, "attack", 0.002, 0, 5);
        l.hold = f.number(j, p, "hold", 0, 0, 10);
        l.decay = f.number(j, p, "decay", 0.1, 0.0005, 10);
        l.gain = f.number(j, p, "gain", 1, 0, 4);
        l.freq = f.requiredNumber(j, p, "freq", 20, 20000);
        // Without "freqEnd" the end equals the start, so the pitch stays constant.
        l.freqEnd = f.number(j, p, "freqEnd", l.freq, 20, 20000);
        l.glide = f.number(j, p, "glide", 0, 0, 10);
        l.q = f.number(j, p, "q", 1, 0.2, 50);
        l.tremoloRate = f.number(j, p, "tremolo", 0, 0, 200);
        l.tremoloDepth = f.number(j, p, "tremoloDepth", l.tremoloRate > 0 ? 0.5 : 0, 0, 1);
        if (j.contains("partials")) {
            const auto& parts = f.array(j, p, "partials");
            // Listed partials replace the layer's own defaults instead of adding to them.
            l.partials.clear();
            for (size_t k = 0; k < parts.size(); ++k) {
                const auto& e = parts[k];
                const std::string pp = p + "/partials/" + std::to_string(k);
                if (!e.is_array() || e.size() < 2 || e.size() > 3 || !e[0].is_number() || !e[1].is_number() ||
                    (e.size() == 3 && !e[2].is_number()))
                    f.fail(pp, "expected [ratio, level, decay scale]");
                SfxLayer::Partial part{e[0].get<double>(), e[1].get<double>(),
                                       e.size() == 3 ? e[2].get<double>() : 1.0};
                // renderSfx divides by decay times decay scale, so the scale must not be 0.
                if (!(part.ratio > 0 && part.ratio <= 64 && part.decayScale > 0))
                    f.fail(pp, "ratio and decay scale must be above 0");
                l.partials.push_back(part);
            }
            if (l.partials.empty()) f.fail(p + "/partials", "no partials");
        }
        s.layers.push_back(l);
    }
    return s;
}

Sfx loadSfx(const std::string& path) {
    Fields f(path);
    return parseSfx(f.load(), f);
}

std::vector<float> renderSfx(const Sfx& sfx) {
    const int64_t frames = static_cast<int64_t>(sfx.length * kRate);
    std::vector<float> out(static_cast<size_t>(frames), 0.0f);
    uint64_t seed = 1;
    for (const SfxLayer& l : sfx.layers) {
        const int64_t begin = static_cast<int64_t>(l.start * kRate);
        // A glide of 0 means the pitch moves until the effect ends. The curve runs in equal
        // ratios: from 800 to 200 Hz, the halfway point is 400 Hz.
        const double glide = l.glide > 0 ? l.glide : sfx.length - l.start;
        // The seed advances for tone layers too, so switching one layer between tone and noise
        // leaves the noise of the others unchanged.
        Random rnd(seed++);
        Svf band;
        std::vector<double> phases(l.partials.size(), 0.0);
        // The longest-lasting partial decides when the layer may stop early.
        double slowest = 1;
        for (const auto& p : l.partials) slowest = std::max(slowest, p.decayScale);
        for (int64_t i = begin; i < frames; ++i) {
            const double t = static_cast<double>(i - begin) / kRate;
            const double rise = t < l.attack ? t / l.attack : 1.0;
            const double decayed = std::max(0.0, t - l.attack - l.hold);  // seconds spent decaying
            // Stops once even the slowest part is below 1e-5 of its level. With a decay of 0.1 s
            // and scale 1, that is about 1.15 s after the hold ends.
            if (decayed > 0 && std::exp(-decayed / (l.decay * slowest)) < 1e-5) break;
            // Pitch glides along an exponential curve, as a falling or rising tone is heard.
            const double hz = l.freq * std::pow(l.freqEnd / l.freq, std::min(1.0, t / glide));
            double v = 0;
            if (l.noise) {
                // Refreshing the coefficients every 16 frames saves a tan() per sample. set()
                // leaves the filter's state alone, so the sound runs on through the change.
                if ((i - begin) % 16 == 0) band.set(hz, l.q);
                v = band.bandpass(rnd.noise()) * std::sqrt(l.q) * std::exp(-decayed / l.decay);
            } else {
                for (size_t k = 0; k < l.partials.size(); ++k) {
                    const auto& p = l.partials[k];
                    // Partials at or above 21600 Hz are left out to avoid aliasing, but their
                    // phase still advances, so one that glides back down carries on smoothly.
                    if (hz * p.ratio < kRate * 0.45)
                        v += p.level * std::exp(-decayed / (l.decay * p.decayScale)) *
                             std::sin(2 * kPi * phases[k]);
                    // Phase is summed in cycles from the current pitch; computing it as pitch
                    // times time would bend the glide. Dropping whole cycles keeps the number
                    // small and precise.
                    phases[k] += hz * p.ratio / kRate;
                    phases[k] -= std::floor(phases[k]);
                }
            }
            // The factor swings between 1 - depth and 1, so tremolo only lowers the level.
            if (l.tremoloRate > 0)
                v *= 1 - l.tremoloDepth * (0.5 + 0.5 * std::sin(2 * kPi * l.tremoloRate * t));
            // Gain matters only relative to other layers, because the sum is peak-normalised
            // later.
            out[static_cast<size_t>(i)] += static_cast<float>(v * rise * l.gain);
        }
    }
    if (sfx.wet > 0) {
        // The reverb takes stereo, so the mono signal feeds both sides and their average is added
        // back. The buffers keep the effect's length, so any longer tail is cut there.
        std::vector<float> stereo(out.size() * 2), wet(out.size() * 2, 0.0f);
        for (size_t i = 0; i < out.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = out[i];
        Reverb room(sfx.room, sfx.damp);
        room.process(stereo, wet, sfx.wet);
        for (size_t i = 0; i < out.size(); ++i) out[i] += 0.5f * (wet[2 * i] + wet[2 * i + 1]);
    }
    // Peak-normalise, then fade the last few milliseconds so a cut tail never clicks.
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    // A silent effect stays silent, with no division by zero.
    if (peak > 0) {
        // At -6 dB the target is about 0.5, so a peak of 0.25 is scaled by about 2.
        const float g = static_cast<float>(std::pow(10.0, sfx.peakDb / 20.0) / peak);
        for (float& s : out) s *= g;
    }
    // 240 frames, or 5 ms. Counting back from the end, the last sample is multiplied by 0.
    const int64_t fade = std::min<int64_t>(frames, kRate / 200);
    for (int64_t i = 0; i < fade; ++i)
        out[static_cast<size_t>(frames - 1 - i)] *= static_cast<float>(i) / fade;
    return out;
}

}  // namespace synth
