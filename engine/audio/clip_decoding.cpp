/*
 * Moves a clip's samples from its reader into the shared ClipPcm piece by piece, through step(),
 * until the reader runs out, fails or is stopped. With threads, run() loops over step() on the
 * decoding's own thread; under Emscripten, decodeSlices() and awaitClipSamples() call it on
 * decodings found in pending(). All these endings go through finish(), which marks every frame
 * ready, so nobody waits for samples that will not come.
 */
#include "engine/audio/clip_decoding.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <system_error>

namespace engine {
namespace {

#ifdef __EMSCRIPTEN__
// The decodings on their way, in the order they began (main thread only, as everything there).
std::vector<ClipDecoding*>& pending() {
    static std::vector<ClipDecoding*> decodings;
    return decodings;
}
#endif

}  // namespace

ClipDecoding::ClipDecoding(std::unique_ptr<ClipReader> reader, std::shared_ptr<ClipPcm> pcm)
    : reader_(std::move(reader)), pcm_(std::move(pcm)) {
#ifdef __EMSCRIPTEN__
    pending().push_back(this);
#else
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // The constructor then returns only once the clip is complete, and the destructor finds no
        // thread to join.
        run();  // no thread to be had: decoded here and now
    }
#endif
}

ClipDecoding::~ClipDecoding() {
#ifdef __EMSCRIPTEN__
    auto& p = pending();
    p.erase(std::remove(p.begin(), p.end(), this), p.end());
#else
    stop_.store(true, std::memory_order_relaxed);
    // The join must come before finish(): finished_ and reader_ are plain members that the thread
    // uses until it ends.
    if (thread_.joinable()) thread_.join();
#endif
    finish();
}

#ifndef __EMSCRIPTEN__
void ClipDecoding::run() {
    while (!stop_.load(std::memory_order_relaxed) && step()) {}
    finish();
}
#endif

bool ClipDecoding::step() {
    if (finished_) return false;
    try {
        piece_.clear();
        if (reader_->read(piece_)) {
            // The piece is interleaved, so its size is divided by the channels: 8192 floats in
            // stereo are 4096 frames.
            pcm_->append(piece_.data(), static_cast<int64_t>(piece_.size()) / pcm_->channels());
            return true;
        }
    } catch (const AudioError& e) {
        std::fprintf(stderr, "audio: %s; the rest of the clip is silent\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "audio: %s: out of memory while decoding; the rest of the clip is silent\n",
                     reader_->name().c_str());
    }
    finish();
    return false;
}

void ClipDecoding::finish() {
    if (finished_) return;
    finished_ = true;
    pcm_->finish();
    reader_.reset();  // the file's bytes and the decoder's state are no longer needed
}

void ClipDecoding::decodeSlices([[maybe_unused]] double seconds) {
#ifdef __EMSCRIPTEN__
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto& p = pending();
    for (size_t turn = 0;; ++turn) {
        // Finished decodings go first, so the modulo below counts unfinished ones only. The time
        // is checked between pieces, so a slice can overrun by one piece.
        p.erase(std::remove_if(p.begin(), p.end(), [](ClipDecoding* d) { return d->finished_; }), p.end());
        if (p.empty() || Clock::now() >= until) break;
        p[turn % p.size()]->step();
    }
#endif
}

void decodeWhole(ClipReader& reader, ClipPcm& pcm) {
    std::vector<float> piece;
    while (reader.read(piece)) {
        pcm.append(piece.data(), static_cast<int64_t>(piece.size()) / pcm.channels());
        piece.clear();
    }
    pcm.finish();
}

void awaitClipSamples(const ClipPcm& pcm, int64_t frames) {
#ifdef __EMSCRIPTEN__
    const int64_t wanted = std::min(frames, pcm.frames());
    for (ClipDecoding* d : pending()) {
        if (d->pcm_.get() != &pcm) continue;
        // A false step() has already made all frames ready, so waitFor() below returns at once.
        while (pcm.ready() < wanted && d->step()) {}
        break;
    }
#endif
    pcm.waitFor(frames);
}

}  // namespace engine
