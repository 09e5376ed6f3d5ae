// Clips that decode while they play: a voice plays exactly the samples in place, in order, waiting
// where they end and never reading past them; a song decoding on its thread while an audio thread
// pulls comes out whole; the headless device waits for the decoder, so a run sounds the same every
// time; and a clip destroyed mid-way lets its decoding go without leaving anyone waiting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/clip_decoding.hpp"
#include "engine/core/core.hpp"

using namespace engine;

namespace {

const std::string kSong = std::string(STORY_BINARY_DIR) + "/assets/audio/music/home.ogg";

// A stream playing one voice of `pcm` at full level.
void playAlone(AudioStream& stream, const std::shared_ptr<const ClipPcm>& pcm, bool loop) {
    stream.publish({MixVoice{1, 0, pcm, 0, loop, 1.0f, 0}}, {1.0f});
}

// Mixes one block (shorter than the clip, of `length` frames) and appends what the voice played in
// it to `heard`; the rest of the block must be silence, or the voice read samples that were not
// there yet.
void mixBlock(AudioStream& stream, int frames, int64_t length, std::vector<float>& heard, int64_t& position) {
    std::vector<float> block(static_cast<size_t>(frames) * 2);
    stream.render(block.data(), frames);
    const int64_t now = stream.states().at(0).position;
    const int64_t played = (now - position + length) % length;  // a loop comes round to 0
    position = now;
    heard.insert(heard.end(), block.begin(), block.begin() + played * 2);
    for (size_t i = static_cast<size_t>(played) * 2; i < block.size(); ++i)
        if (block[i] != 0.0f) ADD_FAILURE() << "sound after the voice stopped, at " << i / 2;
}

TEST(ClipDecoding, AVoicePlaysWhatHasArrivedThenWaitsWhereItIs) {
    // Every frame different and exact in 16 bits, so any frame skipped, repeated or made up shows.
    const int64_t n = 9000;
    std::vector<float> source;
    for (int64_t i = 0; i < n; ++i) {
        source.push_back(static_cast<float>(i + 1) / 32768.0f);
        source.push_back(-static_cast<float>(i + 1) / 32768.0f);
    }
    auto pcm = std::make_shared<ClipPcm>(2, n);
    AudioStream stream;
    playAlone(stream, pcm, true);
    std::vector<float> heard;
    int64_t position = 0;
    // Pieces of awkward sizes against blocks of 512 frames, some blocks with nothing new.
    const int64_t pieces[] = {0, 1, 700, 0, 333, 4096, 1, 0, 2000};
    int64_t written = 0;
    for (int64_t piece : pieces) {
        pcm->append(source.data() + written * 2, piece);
        written += piece;
        // Enough blocks to play it all, and then some that find nothing more.
        for (int64_t block = 0; block < piece / 512 + 3; ++block) mixBlock(stream, 512, n, heard, position);
        ASSERT_EQ(static_cast<int64_t>(heard.size()) / 2, written) << "not all that was decoded, or more";
    }
    pcm->append(source.data() + written * 2, n - written);
    // Complete: it plays on to the end and the loop comes round to the start, with no gap.
    for (int block = 0; block < 5; ++block) mixBlock(stream, 512, n, heard, position);
    ASSERT_EQ(static_cast<int64_t>(heard.size()) / 2, written + 5 * 512);
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], source[i % source.size()]) << i / 2;
}

TEST(ClipDecoding, ASongDecodingOnItsThreadComesOutWholeThroughAnAudioThread) {
    const DecodedAudio whole = decodeAudioFile(kSong);
    AudioClip* clip = AudioClip::load(kSong);  // its decoding starts now
    ASSERT_EQ(clip->samples(), whole.pcm.frames);
    AudioStream stream;
    playAlone(stream, clip->pcm(), false);
    std::vector<float> heard;
    // The device's thread pulls short blocks as fast as it can, so it keeps catching up with the decoder.
    std::thread device([&] {
        int64_t position = 0;
        while (!stream.states().at(0).finished) mixBlock(stream, 256, clip->samples(), heard, position);
    });
    device.join();
    ASSERT_EQ(heard.size(), whole.pcm.samples.size());
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], ClipPcm::toFloat(ClipPcm::toSample(whole.pcm.samples[i]))) << i / 2;
    destroyNow(clip);
}

// Two seconds of the song, played the frame it loads, as a headless run hears it.
std::vector<float> headlessRun() {
    World world;
    world.clock().setTargetFrameRate(30);
    VirtualAudioDevice* device = world.service<AudioSystem>().virtualDevice();
    device->startCapture();
    AudioClip* clip = AudioClip::load(kSong);
    AudioSource* music = world.createNode("music")->addComponent<AudioSource>();
    music->setClip(clip);
    music->play();
    for (int i = 0; i < 60; ++i) world.step();
    std::vector<float> heard = device->takeCaptured();
    destroy(music->node());
    world.step();
    destroyNow(clip);
    return heard;
}

TEST(ClipDecoding, HeadlessSoundIsTheSameOnEveryRun) {
    const DecodedAudio whole = decodeAudioFile(kSong);
    const std::vector<float> first = headlessRun();
    ASSERT_EQ(first.size(), static_cast<size_t>(2 * 2 * kMixerRate));
    // From its first frame, as if the song had been decoded before it began.
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], ClipPcm::toFloat(ClipPcm::toSample(whole.pcm.samples[i]))) << i / 2;
    EXPECT_EQ(headlessRun(), first);
}

TEST(ClipDecoding, AClipDestroyedWhileDecodingLeavesNoOneWaiting) {
    AudioClip* clip = AudioClip::load(kSong);
    const std::shared_ptr<const ClipPcm> pcm = clip->pcm();  // a voice may still hold it
    destroyNow(clip);
    EXPECT_TRUE(pcm->complete());  // what was not decoded is silence
    awaitClipSamples(*pcm, pcm->frames());
}

}  // namespace
