// The sound-making pieces the music and effect builders share: oscillators that cost no sin() per
// sample, envelopes, a state-variable filter, a stereo reverb and a chorus, and seeded noise.
// Everything is deterministic, so a rebuild makes the same bytes. Offline use only: none of it
// is tuned for a real-time thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 48000;

/// A sine by rotating a unit vector: two multiplies and adds per sample, renormalised now and then.
class Rotator {
public:
    Rotator() = default;
    Rotator(double hz, double phase = 0) { set(hz, phase); }
    void set(double hz, double phase = 0) {
        c_ = std::cos(2 * kPi * hz / kRate);
        s_ = std::sin(2 * kPi * hz / kRate);
        x_ = std::cos(phase);
        y_ = std::sin(phase);
    }
    /// The current value, then one step on.
    float next() {
        const double v = y_;
        const double x = x_ * c_ - y_ * s_;
        y_ = x_ * s_ + y_ * c_;
        x_ = x;
        if (++count_ == 4096) {  // rounding slowly changes the length; keep it at one
            count_ = 0;
            const double r = 1.0 / std::sqrt(x_ * x_ + y_ * y_);
            x_ *= r;
            y_ *= r;
        }
        return static_cast<float>(v);
    }

private:
    double c_ = 1, s_ = 0, x_ = 1, y_ = 0;
    int count_ = 0;
};

/// Many decaying sines summed, kept side by side in memory so the compiler can step them together.
class SineBank {
public:
    void add(double hz, double phase, double amplitude, double decaySeconds) {
        c_.push_back(std::cos(2 * kPi * hz / kRate));
        s_.push_back(std::sin(2 * kPi * hz / kRate));
        x_.push_back(std::cos(phase));
        y_.push_back(std::sin(phase));
        amp_.push_back(amplitude);
        decay_.push_back(std::exp(-1.0 / (decaySeconds * kRate)));
    }
    /// The sum now, then one step on (every sine turns and fades).
    double next() {
        double sum = 0;
        const size_t n = x_.size();
        for (size_t i = 0; i < n; ++i) {
            sum += amp_[i] * y_[i];
            const double x = x_[i] * c_[i] - y_[i] * s_[i];
            y_[i] = x_[i] * s_[i] + y_[i] * c_[i];
            x_[i] = x;
            amp_[i] *= decay_[i];
        }
        if (++count_ == 4096) {  // rounding slowly changes the vectors' length; keep it at one
            count_ = 0;
            for (size_t i = 0; i < n; ++i) {
                const double r = 1.0 / std::sqrt(x_[i] * x_[i] + y_[i] * y_[i]);
                x_[i] *= r;
                y_[i] *= r;
            }
        }
        return sum;
    }

private:
    std::vector<double> c_, s_, x_, y_, amp_, decay_;
    int count_ = 0;
};

/// One cycle of a waveform made of harmonics, read back at any pitch.
class Wavetable {
public:
    static constexpr int kSize = 2048;
    /// amplitudes[k] is the level of harmonic k + 1.
    explicit Wavetable(const std::vector<float>& amplitudes);
    float at(double phase) const {  // phase in cycles, 0..1
        const double p = phase * kSize;
        const int i = static_cast<int>(p);
        const float f = static_cast<float>(p - i);
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }

private:
    std::vector<float> table_;
};

/// Attack, decay to a sustain level, release: times in seconds, shaped to sound natural
/// (a rounded attack, exponential decay and release).
struct Adsr {
    float attack = 0.01f, decay = 0.3f, sustain = 0.7f, release = 0.3f;
    /// The level `t` seconds after the note began, for a note held `held` seconds.
    float at(double t, double held) const;
    /// How long after its start a note held `held` seconds still sounds.
    double end(double held) const { return held + release * 1.5; }
};

/// A two-pole state-variable filter (low-pass and band-pass outputs).
class Svf {
public:
    void set(double hz, double q) {
        hz = std::min(hz, kRate * 0.45);
        g_ = std::tan(kPi * hz / kRate);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    }
    float lowpass(float x) { return static_cast<float>(tick(x).low); }
    float bandpass(float x) { return static_cast<float>(tick(x).band); }

private:
    struct Out {
        double low, band;
    };
    Out tick(double x) {
        const double v3 = x - ic2_;
        const double v1 = a1_ * (ic1_ + g_ * v3);
        const double v2 = ic2_ + g_ * v1;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return {v2, v1};
    }
    double g_ = 0.1, k_ = 1.4, a1_ = 1, ic1_ = 0, ic2_ = 0;
};

/// A small, fast, seeded random source (for noise and for humanising notes).
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<uint32_t>(state_ >> 32);
    }
    /// Uniform in -1..1.
    float noise() { return static_cast<float>(next()) / 2147483648.0f - 1.0f; }

private:
    uint64_t state_;
};

/// A stereo room: parallel damped feedback combs into series all-passes, with different delay
/// lengths on each side so the tail spreads. Linear and time-invariant.
class Reverb {
public:
    /// `room` 0..1 sets the tail's length, `damp` 0..1 how fast the highs fade in it.
    Reverb(float room, float damp);
    /// Adds the room's answer to `in` (interleaved stereo) onto `out`, at `wet`.
    void process(const std::vector<float>& in, std::vector<float>& out, float wet);

private:
    struct Comb {
        std::vector<float> line;
        size_t at = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> line;
        size_t at = 0;
    };
    std::vector<Comb> combs_[2];
    std::vector<AllPass> allPasses_[2];
    std::vector<float> preDelay_[2];
    float feedback_, damp_;
};

/// A stereo chorus: each side mixed with a copy whose delay sways slowly. The sway has a whole
/// number of cycles over `periodFrames`, so a loop of that length stays seamless.
void chorus(std::vector<float>& stereo, float mix, int64_t periodFrames);

/// Equal-power pan: -1 left, 0 centre, 1 right.
inline void panGains(float pan, float& left, float& right) {
    const double a = (std::clamp(pan, -1.0f, 1.0f) + 1) * kPi / 4;
    left = static_cast<float>(std::cos(a) * std::sqrt(2.0));
    right = static_cast<float>(std::sin(a) * std::sqrt(2.0));
}

inline double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

/// Scales interleaved samples so their loudness is `rmsDb` dBFS, but never lets a peak pass `peakDb`.
void normalise(std::vector<float>& samples, float rmsDb, float peakDb);

}  // namespace synth
