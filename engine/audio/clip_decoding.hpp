// A clip's decoding after its file was opened and checked (ClipReader), so that a long clip costs
// a scene load or the first frame nothing but that check. Natively it runs on a thread of its
// own; the web build has no threads, and there decodeSlices() does it a slice at a time from the
// main loop (AudioSystem calls it every frame). Either way the samples arrive in the clip's
// ClipPcm from the start on, and a sound asked to play before they are there plays them as they
// come. Damage found on the way is said on stderr, naming the file, and the rest of the clip is
// silent. A decoding stopped early (its clip destroyed) leaves the rest silent too.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class ClipDecoding {
public:
    ClipDecoding(std::unique_ptr<ClipReader> reader, std::shared_ptr<ClipPcm> pcm);
    /// Stops the decoding where it is (waiting for the piece being decoded) and completes the clip.
    ~ClipDecoding();
    ClipDecoding(const ClipDecoding&) = delete;
    ClipDecoding& operator=(const ClipDecoding&) = delete;

    /// Without threads: decodes the clips on their way for about `seconds`, a piece at a time, the
    /// clips taking turns. With threads there is nothing to do.
    static void decodeSlices(double seconds);

private:
    friend void awaitClipSamples(const ClipPcm& pcm, int64_t frames);
    /// Decodes one piece; false once the clip is complete.
    bool step();
    void finish();

    std::unique_ptr<ClipReader> reader_;
    std::shared_ptr<ClipPcm> pcm_;
    std::vector<float> piece_;
    bool finished_ = false;
#ifndef __EMSCRIPTEN__
    void run();
    std::atomic<bool> stop_{false};
    std::thread thread_;
#endif
};

/// Reads everything `reader` holds into `pcm` and completes it, on the calling thread; errors
/// propagate (AudioError).
void decodeWhole(ClipReader& reader, ClipPcm& pcm);

/// Waits until the first `frames` frames of `pcm` are in place: natively for its decoding thread,
/// without threads by decoding them on the spot. The virtual device waits so, which keeps a
/// headless run's sound the same on every run.
void awaitClipSamples(const ClipPcm& pcm, int64_t frames);

}  // namespace engine
