#include "engine/audio/clip_pcm.hpp"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine {

ClipPcm::ClipPcm(int channels, int64_t frames) : channels_(channels), frames_(std::max<int64_t>(0, frames)) {
    // Zeroed memory straight from the system for a long clip: its pages cost nothing until the
    // decoder writes them, and a clip whose decoding stops early is silent, never garbage.
    const size_t count = static_cast<size_t>(frames_) * static_cast<size_t>(channels_);
    samples_.reset(static_cast<int16_t*>(std::calloc(std::max<size_t>(count, 1), sizeof(int16_t))));
    if (!samples_) throw std::bad_alloc();
}

int16_t ClipPcm::toSample(float v) {
    if (std::isnan(v)) return 0;
    if (v <= -1.0f) return -32768;
    if (v >= 1.0f) return 32767;
    return static_cast<int16_t>(std::clamp(std::lrint(v * 32768.0f), -32768L, 32767L));
}

void ClipPcm::append(const float* interleaved, int64_t frames) {
    frames = std::clamp<int64_t>(frames, 0, frames_ - written_);
    int16_t* to = samples_.get() + written_ * channels_;
    const int64_t count = frames * channels_;
    for (int64_t i = 0; i < count; ++i) to[i] = toSample(interleaved[i]);
    written_ += frames;
    publish(written_);
}

void ClipPcm::finish() {
    written_ = frames_;
    publish(frames_);
}

void ClipPcm::publish(int64_t ready) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.store(ready, std::memory_order_release);
    }
    arrived_.notify_all();
}

void ClipPcm::waitFor(int64_t frames) const {
    frames = std::min(frames, frames_);
    if (ready() >= frames) return;
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait(lock, [&] { return ready_.load(std::memory_order_acquire) >= frames; });
}

}  // namespace engine
