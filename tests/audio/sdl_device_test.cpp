// The SDL device, run on SDL's "disk" driver (a real callback thread writing to a file instead of
// a sound card): what the story plays reaches the device, and positions follow its consumption.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/platform/sdl_audio/sdl_audio_device.hpp"
#include "tests/audio/audio_fixtures.hpp"

using namespace engine;

namespace {

TEST(SdlAudioDevice, TheCallbackThreadPlaysWhatTheFramesPublish) {
    const std::string out = std::string(STORY_BINARY_DIR) + "/tests/audio/sdl_disk_output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // ms between blocks: the test need not wait in real time

    World world;
    AudioSystem& audio = world.service<AudioSystem>();
    std::string error;
    std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::open(&error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(device->describe(), "sdl: disk");
    audio.setDevice(std::move(device));

    AudioClip* tone = AudioClip::fromSamples("tone", fixtures::sine(480, kMixerRate, kMixerRate, 0.5f), 1);
    AudioSource* s = world.createNode("s")->addComponent<AudioSource>();
    s->setClip(tone);
    s->loop = true;
    s->play();
    // Frames go on until the device has pulled a second of sound; the wait only bounds a broken run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (audio.stream().framesRendered() < kMixerRate && std::chrono::steady_clock::now() < giveUp) {
        world.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    world.step();
    const int64_t position = s->timeSamples();
    audio.setDevice(std::make_unique<NullAudioDevice>());  // closes SDL's device: the file is complete
    const int64_t pulled = audio.stream().framesRendered();
    ASSERT_GE(pulled, kMixerRate);
    // The source has moved by what the device consumed after its first publish, within one block.
    EXPECT_GT(position, 0);
    EXPECT_LE(position, pulled % kMixerRate + kMixerRate);

    std::vector<uint8_t> bytes = fixtures::readFile(out);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    ASSERT_GE(samples.size(), size_t(kMixerRate) * 2);
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f) ++first;
    ASSERT_LT(first, samples.size()) << "the device wrote only silence";
    // The 480 Hz tone: 100 samples per cycle, so whole cycles make up the measured stretch.
    first = first / 2 + 1;
    const size_t frames = std::min<size_t>((samples.size() / 2 - first) / 100 * 100, kMixerRate / 2);
    std::vector<float> left;
    for (size_t i = first; i < first + frames; ++i) left.push_back(samples[2 * i]);
    EXPECT_NEAR(fixtures::rms(left), 0.5 / std::sqrt(2.0), 0.01);
    destroyNow(tone);
}

}  // namespace
