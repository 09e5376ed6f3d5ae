/*
 * Keeps the set of voices being heard and mixes them into interleaved stereo floats. Publishing
 * replaces the whole set but carries over the progress of voices that go on; rendering advances
 * them, and states() reports how far they got. One mutex guards the voices, group gains and frame
 * count, so publishing and rendering can run on different threads. A caller whose output must not
 * depend on decoding speed calls awaitSamples() before render(), with the same frame count.
 */
#include "engine/audio/audio_stream.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/audio/clip_decoding.hpp"

namespace engine {

void AudioStream::publish(std::vector<MixVoice> voices, std::vector<float> groupGains) {
    std::vector<Live> next;
    next.reserve(voices.size());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::unordered_map<uint64_t, size_t> previous;
        for (size_t i = 0; i < voices_.size(); ++i) previous[voices_[i].voice.key] = i;
        for (MixVoice& wanted : voices) {
            Live v;
            auto it = previous.find(wanted.key);
            // A voice goes on only if key, serial and samples all match; a changed serial makes it
            // begin again at its start position. The old gain is kept so that a new volume is
            // ramped to, not jumped to.
            if (it != previous.end() && voices_[it->second].voice.serial == wanted.serial &&
                voices_[it->second].voice.pcm == wanted.pcm) {
                const Live& old = voices_[it->second];
                v.position = old.position;
                v.finished = old.finished;
                v.fresh = false;
                v.appliedGain = old.appliedGain;
            } else {
                v.position = std::max<int64_t>(0, wanted.start);
            }
            v.voice = std::move(wanted);
            next.push_back(std::move(v));
        }
        voices_.swap(next);
        // mixVoice() falls back to group 0 for an unknown group, so there must be at least one
        // gain.
        if (groupGains.empty()) groupGains.push_back(1.0f);
        groupGains_.swap(groupGains);
    }
    // `next` now holds the old voices: their clips are let go here, on the publishing thread.
}

void AudioStream::mixVoice(Live& v, float* out, int frames) const {
    const ClipPcm& pcm = *v.voice.pcm;
    const int group =
        v.voice.group >= 0 && v.voice.group < static_cast<int>(groupGains_.size()) ? v.voice.group : 0;
    const float target = v.voice.gain * groupGains_[group];
    if (v.fresh) {
        v.appliedGain = target;
        v.fresh = false;
    }
    const float from = v.appliedGain;
    // The ramp is cut to fit a short block, so the next block can start from the target gain.
    const int ramp = from == target ? 0 : std::min(frames, kRampFrames);
    v.appliedGain = target;
    const int64_t length = pcm.frames();
    if (v.finished || length <= 0) {
        v.finished = true;
        return;
    }
    if (v.voice.loop) v.position %= length;
    // What is decoded; a frame past it waits for the decoder. Read once, so the block mixes from
    // one consistent view.
    const int64_t ready = pcm.ready();
    const int16_t* s = pcm.samples();
    const bool stereo = pcm.channels() == 2;
    int i = 0;
    while (i < frames) {
        if (v.position >= length) {
            if (!v.voice.loop) break;
            v.position = 0;
        }
        // A looped clip of 1000 frames at position 900, fully decoded, fills a 256-frame block
        // with a chunk of 100, wraps to 0, then takes 156.
        const int chunk = static_cast<int>(std::min<int64_t>(frames - i, ready - v.position));
        if (chunk <= 0) break;  // not decoded yet: the voice goes on from here in a later block
        const int16_t* src = s + v.position * pcm.channels();
        float* dst = out + 2 * i;
        for (int k = 0; k < chunk; ++k) {
            const int t = i + k;
            // Counting from t + 1 makes the last ramp frame land on the target: a ramp of 4 from 0
            // to 1 gives 0.25, 0.5, 0.75, 1.
            const float g = t < ramp ? from + (target - from) * static_cast<float>(t + 1) / ramp : target;
            const float l = ClipPcm::toFloat(stereo ? src[2 * k] : src[k]);
            const float r = stereo ? ClipPcm::toFloat(src[2 * k + 1]) : l;
            dst[2 * k] += g * l;
            dst[2 * k + 1] += g * r;
        }
        i += chunk;
        v.position += chunk;
    }
    // Checked again after the loop, so a clip that ends exactly with the block is reported as
    // finished now, not one block later.
    if (v.position >= length) {
        if (v.voice.loop)
            v.position %= length;
        else
            v.finished = true;
    }
}

void AudioStream::awaitSamples(int frames) const {
    // Holds shared pointers, so the samples stay alive after the lock is released even if a
    // publish drops their voice.
    std::vector<std::pair<std::shared_ptr<const ClipPcm>, int64_t>> wanted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Live& v : voices_) {
            const ClipPcm& pcm = *v.voice.pcm;
            if (v.finished || pcm.complete() || pcm.frames() <= 0) continue;
            const int64_t at = v.voice.loop ? v.position % pcm.frames() : v.position;
            // Capped at the clip's end. A loop that wraps within the block needs no more, since
            // the frames from the start are decoded by then.
            wanted.emplace_back(v.voice.pcm, std::min(pcm.frames(), at + frames));
        }
    }
    // Outside the lock: the decoder does not need it, and nothing else renders meanwhile.
    for (const auto& [pcm, until] : wanted) awaitClipSamples(*pcm, until);
}

void AudioStream::render(float* out, int frames) {
    if (frames <= 0) return;
    // Voices add to what is in the buffer, so it has to start at zero.
    std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Live& v : voices_) mixVoice(v, out, frames);
    framesRendered_ += frames;
}

std::vector<VoiceState> AudioStream::states() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<VoiceState> out;
    out.reserve(voices_.size());
    for (const Live& v : voices_) out.push_back({v.voice.key, v.voice.serial, v.position, v.finished});
    return out;
}

int64_t AudioStream::framesRendered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return framesRendered_;
}

}  // namespace engine
