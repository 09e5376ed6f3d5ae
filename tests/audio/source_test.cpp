// Sources playing through the audio system on the virtual device: levels through groups, play
// positions, loops, one-shots, enabling and disabling, the end-of-frame rule, and the WAV output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "tests/audio/audio_fixtures.hpp"

using namespace engine;

namespace {

constexpr int kFrame = kMixerRate / 30;  // sample frames mixed per frame at 30 fps

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.clock().setTargetFrameRate(30);
        audio.loadMixer(std::string(STORY_SOURCE_DIR) + "/assets/audio/mixer.json");
        device = audio.virtualDevice();
        ASSERT_NE(device, nullptr);
        device->startCapture();
    }
    void TearDown() override {
        for (AudioClip* c : clips) destroyNow(c);
    }

    AudioClip* clip(std::vector<float> samples, int channels = 1) {
        clips.push_back(AudioClip::fromSamples("fixture", std::move(samples), channels));
        return clips.back();
    }
    // A clip's sample as the mixer plays it (16-bit, as a float).
    static float at(const AudioClip* c, int64_t i) { return ClipPcm::toFloat(c->pcm()->samples()[i]); }
    // A mono clip whose every sample is different, so the output tells the play position.
    AudioClip* ramp(int frames) {
        std::vector<float> s(frames);
        for (int i = 0; i < frames; ++i) s[i] = static_cast<float>(i + 1) / frames;
        return clip(std::move(s));
    }
    AudioSource* source(AudioClip* c, float volume = 1, const char* group = "Master") {
        AudioSource* s = world.createNode("source")->addComponent<AudioSource>();
        s->setClip(c);
        s->setVolume(volume);
        s->outputGroup = group;
        return s;
    }
    // Runs frames and returns what they mixed, interleaved stereo.
    std::vector<float> run(int frames) {
        for (int i = 0; i < frames; ++i) world.step();
        return device->takeCaptured();
    }
    static std::vector<float> left(const std::vector<float>& stereo) {
        std::vector<float> out;
        for (size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
        return out;
    }

    World world;
    AudioSystem& audio = world.service<AudioSystem>();
    VirtualAudioDevice* device = nullptr;
    std::vector<AudioClip*> clips;
};

TEST_F(AudioTest, TwoSourcesMixAtTheirVolumes) {
    // Whole seconds of 440 Hz and 660 Hz: their cross term averages out exactly.
    AudioSource* a = source(clip(fixtures::sine(440, kMixerRate)), 0.5f, "Music");
    AudioSource* b = source(clip(fixtures::sine(660, kMixerRate, kMixerRate, 1.0f, 2), 2), 0.25f, "Sfx");
    a->loop = b->loop = true;
    a->play();
    b->play();
    const std::vector<float> both = run(30);
    const double expected = std::sqrt((0.5 * 0.5 + 0.25 * 0.25) / 2);
    EXPECT_NEAR(fixtures::rms(both, 2, 0), expected, expected * 0.01);
    EXPECT_NEAR(fixtures::rms(both, 2, 1), expected, expected * 0.01);

    b->stop();
    const std::vector<float> one = run(30);
    EXPECT_NEAR(fixtures::rms(one, 2, 0), 0.5 / std::sqrt(2.0), 0.5 / std::sqrt(2.0) * 0.01);
}

TEST_F(AudioTest, GroupVolumesScaleWhatIsHeard) {
    struct Case {
        float db;
        float gain;
    } cases[] = {{0, 1}, {-80, 0}, {-120, 0}, {-6.0206f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        ASSERT_TRUE(audio.mixer().setFloat("SfxVol", c.db));
        AudioClip* tone = clip(fixtures::sine(440, kFrame * 3));
        AudioSource* s = source(tone, 1, "Sfx");
        s->play();
        const std::vector<float> out = left(run(3));
        ASSERT_EQ(out.size(), static_cast<size_t>(tone->samples()));
        for (size_t i = 0; i < out.size(); ++i) {
            if (c.gain == 1 || c.gain == 0)  // exact: full level leaves samples untouched, silence is zero
                ASSERT_EQ(out[i], at(tone, i) * c.gain) << i;
            else
                ASSERT_NEAR(out[i], at(tone, i) * c.gain, 1e-5) << i;
        }
        destroy(s->node());
        run(1);
    }
}

TEST_F(AudioTest, AVolumeChangeGlidesThenHolds) {
    std::vector<float> dc(kMixerRate, 0.5f);
    AudioSource* s = source(clip(dc), 1, "Music");
    s->loop = true;
    s->play();
    run(2);
    audio.mixer().setFloat("MusicVol", -80);
    const std::vector<float> out = left(run(2));
    for (int i = 1; i < AudioStream::kRampFrames; ++i) {
        ASSERT_LT(out[i], out[i - 1]) << i;  // falling all the way, no step
        ASSERT_LT(out[i - 1] - out[i], 0.5f / AudioStream::kRampFrames * 1.01f) << i;
    }
    for (size_t i = AudioStream::kRampFrames - 1; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

TEST_F(AudioTest, PlayPositionRoundTripsAndFollowsTheClipRule) {
    const int n = kMixerRate;
    AudioClip* song = ramp(n);
    AudioClip* other = ramp(n / 2);
    AudioSource* s = source(song);

    // Set while stopped: kept, and the next play starts there.
    s->setTimeSamples(12345);
    EXPECT_EQ(s->timeSamples(), 12345);
    EXPECT_FALSE(s->isPlaying());
    s->play();
    std::vector<float> out = left(run(1));
    EXPECT_EQ(out[0], at(song, 12345));
    EXPECT_EQ(s->timeSamples(), 12345 + kFrame);

    // Set while playing: the next frame plays from there.
    s->setTimeSamples(30000);
    out = left(run(2));
    EXPECT_EQ(out[0], at(song, 30000));
    EXPECT_EQ(out[kFrame], at(song, 30000 + kFrame));
    EXPECT_EQ(s->timeSamples(), 30000 + 2 * kFrame);
    EXPECT_NEAR(s->time(), (30000.0f + 2 * kFrame) / kMixerRate, 1e-6);

    // Out of range positions are clamped into the clip.
    s->setTimeSamples(-5);
    EXPECT_EQ(s->timeSamples(), 0);
    s->setTimeSamples(int64_t(1) << 40);
    EXPECT_EQ(s->timeSamples(), n - 1);

    // Setting the same clip changes nothing; another clip stops and resets to 0.
    s->setTimeSamples(20000);
    run(1);
    const int64_t saved = s->timeSamples();
    s->setClip(song);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), saved);
    s->setClip(other);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 0);
    out = left(run(1));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out.back(), 0.0f);

    // A position set after the change holds (the story resumes a song where it left it this way).
    s->setClip(song);
    s->setTimeSamples(saved);
    s->play();
    out = left(run(1));
    EXPECT_EQ(out[0], at(song, saved));

    // stop() resets to 0.
    s->stop();
    EXPECT_EQ(s->timeSamples(), 0);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ALoopWrapsWithoutAGapAndAClipWithoutLoopEnds) {
    // 1000 frames does not divide a frame's 1600, so wraps fall inside blocks and on their edges.
    const int n = 1000;
    std::vector<float> stereo;
    for (int i = 0; i < n; ++i) {
        stereo.push_back(static_cast<float>(i + 1) / n);
        stereo.push_back(-static_cast<float>(i + 1) / n);
    }
    AudioClip* c = clip(stereo, 2);
    AudioSource* looped = source(c);
    looped->loop = true;
    looped->play();
    const std::vector<float> out = run(5);
    ASSERT_EQ(out.size(), size_t(5 * kFrame * 2));
    for (size_t f = 0; f < out.size() / 2; ++f) {
        ASSERT_EQ(out[2 * f], at(c, 2 * (f % n))) << f;
        ASSERT_EQ(out[2 * f + 1], at(c, 2 * (f % n) + 1)) << f;
    }
    EXPECT_EQ(looped->timeSamples(), (5 * kFrame) % n);
    EXPECT_TRUE(looped->isPlaying());

    looped->loop = false;  // plays out the current pass, then stops
    const int64_t left = n - looped->timeSamples();
    const std::vector<float> tail = run(2);
    EXPECT_EQ(tail[2 * (left - 1)], at(c, 2 * (n - 1)));
    for (size_t f = left; f < tail.size() / 2; ++f) ASSERT_EQ(tail[2 * f], 0.0f) << f;
    EXPECT_FALSE(looped->isPlaying());
    EXPECT_EQ(looped->timeSamples(), 0);
}

TEST_F(AudioTest, AOneShotPlaysBesideTheClipWithoutStoppingIt) {
    AudioClip* song = ramp(kMixerRate);
    AudioClip* shot = clip(std::vector<float>(kFrame + 400, 0.25f));
    AudioSource* s = source(song, 0.8f);
    s->play();
    run(1);
    s->playOneShot(shot, 0.5f);
    s->playOneShot(shot, 0.5f);  // two at once add up
    EXPECT_EQ(s->oneShotsPlaying(), 2u);
    std::vector<float> out = left(run(2));
    for (int i = 0; i < 2 * kFrame; ++i) {
        const float shots = i < kFrame + 400 ? 2 * 0.8f * 0.5f * 0.25f : 0.0f;
        ASSERT_NEAR(out[i], 0.8f * at(song, kFrame + i) + shots, 1e-6) << i;
    }
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 3 * kFrame);
    EXPECT_EQ(s->oneShotsPlaying(), 0u);

    // Stopping the clip leaves a one-shot playing; disabling the source silences both.
    s->playOneShot(shot);
    s->stop();
    out = left(run(1));
    EXPECT_NEAR(out[10], 0.8f * 0.25f, 1e-6);
    s->play();
    s->playOneShot(shot);
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotsPlaying(), 0u);
    out = run(1);
    EXPECT_EQ(fixtures::rms(out), 0.0);
    s->playOneShot(shot);  // a disabled source plays nothing
    s->play();
    EXPECT_EQ(s->oneShotsPlaying(), 0u);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, EnablingPlaysFromAPositionSetWhileOff) {
    // The music source of the story: switched off, given its song and position, switched on.
    AudioClip* song = ramp(kMixerRate);
    AudioSource* s = source(nullptr);
    s->playOnEnable = true;
    s->setEnabled(false);
    s->setClip(song);
    s->loop = true;
    s->setTimeSamples(4000);
    s->setEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    std::vector<float> out = left(run(1));
    EXPECT_EQ(out[0], at(song, 4000));
    // Deactivating its node stops it like disabling it.
    s->node()->setActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(fixtures::rms(run(1)), 0.0);
    s->node()->setActive(true);
    out = left(run(1));
    EXPECT_EQ(out[0], at(song, 0));
}

// Makes a playing source during update and, when asked, destroys it in the same frame.
class Spawner : public Component {
public:
    AudioClip* clipToPlay = nullptr;
    bool destroyItToo = false;
    AudioSource* made = nullptr;

protected:
    void update() override {
        if (made || !clipToPlay) return;
        Node* n = node()->addChild("sound");
        made = n->addComponent<AudioSource>();
        made->setClip(clipToPlay);
        made->play();
        if (destroyItToo) destroy(n);
    }
};

TEST_F(AudioTest, ASourceMadeAndDestroyedWithinAFrameIsNeverHeard) {
    for (bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed ? "destroyed in its frame" : "kept");
        Spawner* spawner = world.createNode("spawner")->addComponent<Spawner>();
        run(1);  // start
        spawner->clipToPlay = clip(std::vector<float>(kMixerRate, 0.5f));
        spawner->destroyItToo = destroyed;
        const std::vector<float> frame = run(1);
        const std::vector<float> later = run(3);
        if (destroyed) {
            EXPECT_EQ(fixtures::rms(frame), 0.0);
            EXPECT_EQ(fixtures::rms(later), 0.0);
        } else {  // the same source left alive sounds from its very frame
            EXPECT_NEAR(fixtures::rms(frame), 0.5, 1e-6);
            EXPECT_NEAR(fixtures::rms(later), 0.5, 1e-6);
        }
        destroy(spawner->node());
        run(1);
    }
}

TEST_F(AudioTest, AClipDestroyedWhilePlayingStopsItsSource) {
    AudioClip* c = ramp(kMixerRate);
    AudioSource* s = source(c);
    s->play();
    run(1);
    destroyNow(c);
    clips.clear();
    EXPECT_EQ(fixtures::rms(run(1)), 0.0);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->clip());
}

TEST_F(AudioTest, TheVirtualDeviceMixesExactlyOneFrameTimeEachFrame) {
    struct Case {
        int fps;
        int64_t perFrameMin, perFrameMax;
    } cases[] = {{30, 1600, 1600}, {60, 800, 800}, {144, 333, 334}, {7, 6857, 6858}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        world.clock().setTargetFrameRate(c.fps);
        const int64_t before = device->framesMixed();
        for (int i = 0; i < c.fps; ++i) {
            world.step();
            const int64_t n = static_cast<int64_t>(device->lastBlock().size() / 2);
            ASSERT_GE(n, c.perFrameMin);
            ASSERT_LE(n, c.perFrameMax);
        }
        EXPECT_EQ(device->framesMixed() - before, kMixerRate);  // one second of frames, one second of sound
    }
}

TEST_F(AudioTest, TheWavOutputHoldsEverythingThatWasHeard) {
    for (WavFormat format : {WavFormat::Int16, WavFormat::Float32}) {
        const std::string path = std::string(STORY_BINARY_DIR) + "/tests/audio/heard.wav";
        device->writeTo(path, format);
        AudioSource* s = source(clip(fixtures::sine(330, kMixerRate / 2, kMixerRate, 0.7f)));
        s->play();
        const std::vector<float> heard = run(20);
        device->closeOutput();
        DecodedAudio d = decodeAudioFile(path);
        EXPECT_EQ(d.sourceRate, kMixerRate);
        ASSERT_EQ(d.pcm.channels, 2);
        ASSERT_EQ(d.pcm.samples.size(), heard.size());
        const float tolerance = format == WavFormat::Int16 ? 0.5f / 32768 : 0.0f;
        for (size_t i = 0; i < heard.size(); ++i) ASSERT_NEAR(d.pcm.samples[i], heard[i], tolerance) << i;
        destroy(s->node());
        run(1);
    }
    EXPECT_THROW(device->writeTo("/nonexistent/dir/out.wav"), AudioError);
}

TEST_F(AudioTest, TheNullDevicePlaysSilentlyButKeepsTime) {
    audio.setDevice(std::make_unique<NullAudioDevice>());
    EXPECT_EQ(audio.virtualDevice(), nullptr);
    world.clock().setVirtual(false);
    AudioSource* s = source(ramp(kMixerRate / 2));
    s->play();
    world.step(0.1);
    EXPECT_EQ(s->timeSamples(), kMixerRate / 10);
    world.step(0.25);
    EXPECT_EQ(s->timeSamples(), kMixerRate * 35 / 100);
    world.step(0.25);  // past the end of the half-second clip
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
