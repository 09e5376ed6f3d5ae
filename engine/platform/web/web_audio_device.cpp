#include "engine/platform/web/web_audio_device.hpp"

#include <emscripten.h>

#include <algorithm>

namespace engine {
namespace {

// JavaScript, which clang-format does not know.
// clang-format off

// The page's side: the context, the worklet node once its module is loaded, and what the worklet
// says it has played (frames at the mixer's rate, counted in the epoch the page last started).
// The context is made at the reader's first touch, click or key (browsers let a page sound only
// after one, and making it sooner would only hold up the story's start); any later one resumes it
// if the browser suspended it. A hidden tab is silent, as its frames stop; shown again, it sounds.
EM_JS(void, story_audio_listen, (int rate), {
    if (Module.storyAudio) return;
    var audio = {ctx: null, node: null, played: 0, epoch: 0, rate: rate, resumeWhenShown: false};
    Module.storyAudio = audio;

    // Plays the blocks (interleaved stereo at the mixer's rate) in the order they come, silence
    // when none is left; where the context runs at another rate it steps through them at the
    // ratio. Every few quanta it says how many frames it has played.
    var worklet = "class StoryStream extends AudioWorkletProcessor {" +
                  "  constructor(options) {" +
                  "    super(); this.queue = []; this.offset = 0; this.frac = 0; this.played = 0;" +
                  "    this.epoch = 0; this.quiet = 0; this.step = options.processorOptions.step;" +
                  "    this.port.onmessage = (e) => {" +
                  "      if (typeof e.data === 'number') {" +
                  "        this.epoch = e.data; this.queue = []; this.offset = 0; this.played = 0;" +
                  "      } else { this.queue.push(e.data); }" +
                  "    };" +
                  "  }" +
                  "  process(inputs, outputs) {" +
                  "    const out = outputs[0], left = out[0], right = out[1] || out[0];" +
                  "    for (let i = 0; i < left.length; i++) {" +
                  "      const block = this.queue[0];" +
                  "      if (!block) { left[i] = 0; right[i] = 0; continue; }" +
                  "      left[i] = block[this.offset * 2]; right[i] = block[this.offset * 2 + 1];" +
                  "      this.frac += this.step;" +
                  "      while (this.frac >= 1) {" +
                  "        this.frac -= 1; this.offset++; this.played++;" +
                  "        if (this.offset * 2 >= this.queue[0].length) {" +
                  "          this.queue.shift(); this.offset = 0; if (!this.queue.length) break;" +
                  "        }" +
                  "      }" +
                  "    }" +
                  "    if (++this.quiet >= 4) { this.quiet = 0; this.port.postMessage([this.epoch, this.played]); }" +
                  "    return true;" +
                  "  }" +
                  "}" +
                  "registerProcessor('story-stream', StoryStream);";

    var open = function() {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) {
            console.warn("audio: this browser has no Web Audio; playing silently");
            return null;
        }
        var ctx;
        try {
            ctx = new Context({sampleRate: rate, latencyHint: "interactive"});
        } catch (e) {
            try {
                ctx = new Context();
            } catch (e2) {
                console.warn("audio: no audio context (" + e2 + "); playing silently");
                return null;
            }
        }
        if (!ctx.audioWorklet) {
            console.warn("audio: this page has no audio worklets (not a secure context?); playing silently");
            return ctx;
        }
        var url = URL.createObjectURL(new Blob([worklet], {type: "application/javascript"}));
        ctx.audioWorklet.addModule(url)
            .then(function() {
                var node = new AudioWorkletNode(ctx, "story-stream", {
                    numberOfInputs: 0,
                    numberOfOutputs: 1,
                    outputChannelCount: [2],
                    processorOptions: {step: rate / ctx.sampleRate}
                });
                node.port.onmessage = function(e) {
                    if (e.data[0] === audio.epoch) audio.played = e.data[1];
                };
                node.connect(ctx.destination);
                audio.node = node;
            })
            .catch(function(e) {
                console.warn("audio: the mixer's worklet did not load (" + e + "); playing silently");
            });
        return ctx;
    };
    var unlock = function() {
        if (document.hidden) return;
        if (!audio.ctx) audio.ctx = open();
        if (audio.ctx && audio.ctx.state !== "running") audio.ctx.resume();
    };
    [ "touchstart", "touchend", "mousedown", "keydown" ].forEach(
        function(type) { document.addEventListener(type, unlock, {capture: true}); });
    document.addEventListener(
        "visibilitychange", function() {
            var ctx = audio.ctx;
            if (!ctx) return;
            if (document.hidden) {
                if (ctx.state === "running") {
                    audio.resumeWhenShown = true;
                    ctx.suspend();
                }
            } else if (audio.resumeWhenShown) {
                audio.resumeWhenShown = false;
                ctx.resume();
            }
        });
});

// 1 while the context runs and the worklet is there to feed.
EM_JS(int, story_audio_playing, (), {
    var a = Module.storyAudio;
    return a && a.ctx && a.node && a.ctx.state === "running" && !document.hidden ? 1 : 0;
});

// Starts a new epoch: the worklet drops what it still holds and counts from 0.
EM_JS(void, story_audio_restart, (), {
    var a = Module.storyAudio;
    a.epoch++;
    a.played = 0;
    a.node.port.postMessage(a.epoch);
});

EM_JS(double, story_audio_played, (), { return Module.storyAudio.played; });

EM_JS(void, story_audio_push, (const float* samples, int frames), {
    var block = HEAPF32.slice(samples >> 2, (samples >> 2) + frames * 2);
    Module.storyAudio.node.port.postMessage(block, [block.buffer]);
});

EM_JS(int, story_audio_rate, (), {
    var a = Module.storyAudio;
    return a && a.ctx ? a.ctx.sampleRate : 0;
});

EM_JS(int, story_audio_running, (), {
    var a = Module.storyAudio;
    return a && a.ctx && a.ctx.state === "running" ? 1 : 0;
});

// clang-format on

}  // namespace

WebAudioDevice::WebAudioDevice() { story_audio_listen(kMixerRate); }

WebAudioDevice::~WebAudioDevice() = default;

void WebAudioDevice::attach(AudioStream* stream) {
    stream_ = stream;
    silent_.attach(stream);
}

void WebAudioDevice::frame(const FrameClock& clock) {
    if (!story_audio_playing()) {
        playing_ = false;
        silent_.frame(clock);
        return;
    }
    if (!playing_) {
        story_audio_restart();
        pushed_ = 0;
        playing_ = true;
    }
    if (!stream_) return;
    const int64_t queued = pushed_ - static_cast<int64_t>(story_audio_played());
    int64_t wanted = kLeadFrames - queued;
    if (wanted <= 0) return;
    // Whole render quanta of the worklet, so a block ends where a quantum does.
    wanted = (wanted + 127) / 128 * 128;
    block_.resize(static_cast<size_t>(wanted) * AudioStream::kChannels);
    stream_->render(block_.data(), static_cast<int>(wanted));
    // The output plays -1..1; keep a loud moment from wrapping around.
    for (float& s : block_) s = std::clamp(s, -1.0f, 1.0f);
    story_audio_push(block_.data(), static_cast<int>(wanted));
    pushed_ += wanted;
}

std::string WebAudioDevice::describe() const {
    const int rate = story_audio_rate();
    if (rate == 0) return "web audio: waiting for a touch";
    return std::string("web audio: ") + (story_audio_running() ? "playing" : "suspended") + " at " +
           std::to_string(rate) + " Hz";
}

}  // namespace engine
