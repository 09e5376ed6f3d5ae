// Windowed-sinc resampling of interleaved samples, fed piece by piece: a clip decoding in the
// background is resampled as it decodes, holding only the few input frames that the next output
// frames still reach. Every output frame is the same whatever the pieces were. Audio layer only.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Resampler {
public:
    /// `inputFrames` in all at `fromRate`, mono or stereo: the length decides how the end is shaped.
    Resampler(int channels, int fromRate, int toRate, int64_t inputFrames);
    /// The length of the output: the input's, at the new rate, rounded up.
    int64_t outputFrames() const { return outTotal_; }
    /// Takes the next `frames` input frames (never more than the length given) and appends to
    /// `out` every output frame that they complete; the last input completes all of them.
    void push(const float* in, int64_t frames, std::vector<float>& out);

private:
    void fill(float* w, int64_t phase) const;

    int channels_;
    double cutoff_;
    int reach_;  // input frames on each side of an output frame
    int taps_;
    int64_t phases_, step_;
    bool tabulate_;
    std::vector<float> weights_;  // per phase when tabulated, else one phase's scratch
    int64_t inTotal_, outTotal_;
    std::vector<float> input_;  // input frames from base_ on
    int64_t base_ = 0, have_ = 0, next_ = 0;
};

}  // namespace engine
