/*
 * Works offline on whole buffers: fills wavetables, evaluates envelopes, and applies reverb,
 * chorus and level scaling. Stereo is interleaved, left at 2*i and right at 2*i+1. Reverb adds
 * onto its output and keeps its delay lines between calls, while chorus and normalise rewrite
 * their buffer in place and keep nothing.
 */
#include "tools/audio/dsp.hpp"

namespace synth {

Wavetable::Wavetable(const std::vector<float>& amplitudes) : table_(kSize + 1) {
    for (size_t k = 0; k < amplitudes.size(); ++k) {
        if (amplitudes[k] == 0) continue;
        for (int i = 0; i < kSize; ++i)
            table_[i] += amplitudes[k] * static_cast<float>(std::sin(2 * kPi * (k + 1) * i / kSize));
    }
    table_[kSize] = table_[0];  // so reading between the last entry and the first needs no wrap
}

// The release fades from the level reached at `held`, even in mid-attack, so the envelope does not
// jump. A release of 0.3 s has a time constant of 0.06 s and is down to e^-5, about 0.7 %, after
// 0.3 s. The 1e-4 floors prevent division by zero when decay or release is 0.
float Adsr::at(double t, double held) const {
    auto hold = [&](double u) -> double {
        if (u < attack) return 0.5 - 0.5 * std::cos(kPi * u / attack);
        return sustain + (1 - sustain) * std::exp(-(u - attack) / std::max(1e-4, decay / 4.0));
    };
    if (t < 0) return 0;
    if (t <= held) return static_cast<float>(hold(t));
    return static_cast<float>(hold(held) * std::exp(-(t - held) / std::max(1e-4, release / 5.0)));
}

namespace {
size_t ms(double v) { return static_cast<size_t>(v * kRate / 1000); }
}  // namespace

// Room 0..1 gives a feedback of 0.7..0.98; it must stay below 1 or the tail would never die away.
Reverb::Reverb(float room, float damp) : feedback_(0.7f + 0.28f * room), damp_(0.4f * damp) {
    const double combMs[] = {25.3, 26.9, 28.9, 30.7, 32.2, 33.8, 35.3, 36.6};
    const double allPassMs[] = {12.6, 10.0, 7.7, 5.1};
    for (int side = 0; side < 2; ++side) {
        // 0.52 ms is about 25 frames: the first comb has 1214 frames on the left and 1239 on the
        // right.
        const double spread = side * 0.52;  // the right side's lines are a little longer
        for (double c : combMs) combs_[side].push_back({std::vector<float>(ms(c + spread)), 0, 0});
        for (double a : allPassMs) allPasses_[side].push_back({std::vector<float>(ms(a + spread)), 0});
        preDelay_[side].assign(ms(18), 0.0f);
    }
}

void Reverb::process(const std::vector<float>& in, std::vector<float>& out, float wet) {
    const size_t frames = in.size() / 2;
    size_t preAt = 0;
    for (size_t i = 0; i < frames; ++i) {
        for (int side = 0; side < 2; ++side) {
            // The slot still holds the input from 18 ms (864 frames) ago, so it is read before
            // being overwritten.
            float& pre = preDelay_[side][preAt];
            const float x = pre * 0.1f;
            pre = in[2 * i + side];
            float sum = 0;
            for (Comb& c : combs_[side]) {
                const float y = c.line[c.at];
                // A one-pole low-pass inside the feedback loop: highs lose a little more on each
                // pass.
                c.store = y * (1 - damp_) + c.store * damp_;
                c.line[c.at] = x + c.store * feedback_;
                if (++c.at == c.line.size()) c.at = 0;
                sum += y;
            }
            for (AllPass& a : allPasses_[side]) {
                const float b = a.line[a.at];
                a.line[a.at] = sum + b * 0.5f;
                if (++a.at == a.line.size()) a.at = 0;
                sum = b - sum;
            }
            out[2 * i + side] += wet * sum;
        }
        if (++preAt == preDelay_[0].size()) preAt = 0;
    }
}

void chorus(std::vector<float>& stereo, float mix, int64_t periodFrames) {
    if (mix <= 0) return;
    // Delayed reads need the unprocessed signal, which the loop overwrites in `stereo`.
    const std::vector<float> dry = stereo;
    const int64_t frames = static_cast<int64_t>(dry.size() / 2);
    // About 0.3 cycles a second, rounded to whole cycles: a 40 s loop gets 12, a very short one
    // gets 1.
    const double cycles = std::max(1.0, std::round(static_cast<double>(periodFrames) / kRate * 0.3));
    const double rate = cycles / static_cast<double>(periodFrames);  // cycles per frame
    // The delay sways between 10 and 18 ms, so reading j + 1 stays behind the current frame.
    const double base = 0.014 * kRate, depth = 0.004 * kRate;
    for (int64_t i = 0; i < frames; ++i) {
        for (int side = 0; side < 2; ++side) {
            const double d =
                base + depth * std::sin(2 * kPi * rate * static_cast<double>(i) + side * kPi / 2);
            const double at = static_cast<double>(i) - d;
            float wet = 0;
            if (at >= 0) {
                const int64_t j = static_cast<int64_t>(at);
                const float f = static_cast<float>(at - static_cast<double>(j));
                wet = dry[2 * j + side] * (1 - f) + dry[2 * (j + 1) + side] * f;
            }
            stereo[2 * i + side] = dry[2 * i + side] * (1 - 0.5f * mix) + wet * mix;
        }
    }
}

void normalise(std::vector<float>& samples, float rmsDb, float peakDb) {
    double sum = 0;
    float peak = 0;
    for (float s : samples) {
        sum += static_cast<double>(s) * s;
        peak = std::max(peak, std::fabs(s));
    }
    if (samples.empty() || peak == 0) return;
    const double rms = std::sqrt(sum / static_cast<double>(samples.size()));
    double gain = std::pow(10.0, rmsDb / 20.0) / rms;
    // The smaller gain wins, so a signal with high peaks may end up quieter than `rmsDb`.
    gain = std::min(gain, std::pow(10.0, peakDb / 20.0) / peak);
    for (float& s : samples) s = static_cast<float>(s * gain);
}

}  // namespace synth
