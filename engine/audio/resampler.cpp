#include "engine/audio/resampler.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A Blackman-windowed sinc, tabulated once over its zero crossings so resampling needs no sin() per tap.
struct SincTable {
    static constexpr int kCrossings = 16;
    static constexpr int kSteps = 512;
    std::vector<float> values;
    SincTable() {
        values.resize(kCrossings * kSteps + 2);
        for (size_t i = 0; i < values.size(); ++i) {
            const double u = static_cast<double>(i) / kSteps;
            const double x = std::min(1.0, u / kCrossings);
            const double w = 0.42 + 0.5 * std::cos(kPi * x) + 0.08 * std::cos(2 * kPi * x);
            const double s = u == 0 ? 1.0 : std::sin(kPi * u) / (kPi * u);
            values[i] = static_cast<float>(u >= kCrossings ? 0.0 : s * w);
        }
    }
    float at(double u) const {
        const double k = u * kSteps;
        const size_t i = static_cast<size_t>(k);
        if (i + 1 >= values.size()) return 0;
        const float f = static_cast<float>(k - static_cast<double>(i));
        return values[i] + (values[i + 1] - values[i]) * f;
    }
};

const SincTable& sincTable() {
    static const SincTable table;
    return table;
}

}  // namespace

Resampler::Resampler(int channels, int fromRate, int toRate, int64_t inputFrames)
    : channels_(channels), inTotal_(std::max<int64_t>(0, inputFrames)) {
    // Below the lower of the two Nyquist limits, with a little room for the filter's slope.
    cutoff_ = std::min(1.0, static_cast<double>(toRate) / fromRate) * 0.95;
    reach_ = static_cast<int>(std::ceil(SincTable::kCrossings / cutoff_)) + 1;
    taps_ = 2 * reach_;
    // Output frame j lies at input frame j * step / phases; its fraction repeats every `phases`
    // frames, so the weights for each fraction are worked out once (unless the rates share little).
    const int64_t common = std::gcd(fromRate, toRate);
    phases_ = toRate / common;
    step_ = fromRate / common;
    tabulate_ = phases_ <= 4096;
    weights_.resize(static_cast<size_t>((tabulate_ ? phases_ : 1) * taps_));
    if (tabulate_)
        for (int64_t r = 0; r < phases_; ++r) fill(&weights_[static_cast<size_t>(r * taps_)], r);
    outTotal_ = (inTotal_ * toRate + fromRate - 1) / fromRate;
}

void Resampler::fill(float* w, int64_t phase) const {
    const double frac = static_cast<double>(phase) / static_cast<double>(phases_);
    for (int k = 0; k < taps_; ++k)
        w[k] = sincTable().at(std::fabs(static_cast<double>(k - reach_ + 1) - frac) * cutoff_);
}

void Resampler::push(const float* in, int64_t frames, std::vector<float>& out) {
    const int ch = channels_;
    frames = std::clamp<int64_t>(frames, 0, inTotal_ - have_);
    input_.insert(input_.end(), in, in + frames * ch);
    have_ += frames;
    for (; next_ < outTotal_; ++next_) {
        const int64_t position = next_ * step_;
        const int64_t phase = position % phases_;
        const int64_t first = position / phases_ - reach_ + 1;
        // The input this frame reaches has not all come yet.
        if (std::min(first + taps_, inTotal_) > have_) break;
        float* w = &weights_[tabulate_ ? static_cast<size_t>(phase * taps_) : 0];
        if (!tabulate_) fill(w, phase);
        const int kFrom = static_cast<int>(std::max<int64_t>(0, -first));
        const int kTo = static_cast<int>(std::min<int64_t>(taps_, inTotal_ - first));
        float acc[2] = {0, 0};
        float sum = 0;
        for (int k = kFrom; k < kTo; ++k) {
            const float* frame = input_.data() + (first + k - base_) * ch;
            sum += w[k];
            acc[0] += w[k] * frame[0];
            if (ch == 2) acc[1] += w[k] * frame[1];
        }
        // Normalising by the summed weights keeps a constant level exact, also near the ends.
        const float norm = sum > 1e-6f ? 1.0f / sum : 0.0f;
        for (int c = 0; c < ch; ++c) out.push_back(acc[c] * norm);
    }
    // Let go of the input that no output frame to come reaches.
    const int64_t keep = std::min(have_, std::max<int64_t>(0, next_ * step_ / phases_ - reach_ + 1));
    if (keep > base_) {
        input_.erase(input_.begin(), input_.begin() + (keep - base_) * ch);
        base_ = keep;
    }
}

}  // namespace engine
