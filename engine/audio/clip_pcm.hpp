// A clip's samples as the mixer plays them: 16-bit, interleaved by channel, at the mixer's rate,
// half the memory of floats. Its length is known from the start; the samples may arrive later,
// from the start on, while the clip decodes (ClipDecoding): ready() says how many frames are in
// place, and nothing past them is ever to be read. One writer appends; any thread reads.
// Floats become 16-bit samples clipped to full scale (-1..1): louder samples are cut there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace engine {

class ClipPcm {
public:
    /// Room for `frames` frames of `channels` (1 or 2), silent until written, none ready yet.
    /// Throws std::bad_alloc when there is no memory for them.
    ClipPcm(int channels, int64_t frames);
    ClipPcm(const ClipPcm&) = delete;
    ClipPcm& operator=(const ClipPcm&) = delete;

    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    /// How many frames from the start are in place: grows to frames() as the clip decodes.
    int64_t ready() const { return ready_.load(std::memory_order_acquire); }
    bool complete() const { return ready() == frames_; }
    /// frames() * channels() samples, of which only the first ready() frames' may be read.
    const int16_t* samples() const { return samples_.get(); }
    /// One sample as a float in -1..1.
    static float toFloat(int16_t s) { return static_cast<float>(s) * (1.0f / 32768.0f); }
    /// A float as a sample: -1 and 1 are full scale and anything beyond is clipped there.
    static int16_t toSample(float v);

    /// Blocks until the first `frames` frames (at most frames()) are in place. Natively the
    /// decoding thread brings them; see awaitClipSamples() for the builds without threads.
    void waitFor(int64_t frames) const;

    // The writer's side: the decoder, or whoever makes the clip whole at once.
    /// Converts and appends the next frames; those past frames() are dropped.
    void append(const float* interleaved, int64_t frames);
    /// Ends the writing: whatever was not written stays silent, and every frame is ready.
    void finish();

private:
    void publish(int64_t ready);
    struct Free {
        void operator()(int16_t* p) const { std::free(p); }
    };
    int channels_;
    int64_t frames_;
    std::unique_ptr<int16_t[], Free> samples_;
    int64_t written_ = 0;  // the writer's own count
    std::atomic<int64_t> ready_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
};

}  // namespace engine
