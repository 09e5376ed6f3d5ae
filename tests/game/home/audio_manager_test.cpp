// The persistent audio node: one AudioManager, one music source, and music that plays on through
// a second load of the home scene.
#include "engine/audio/virtual_audio_device.hpp"
#include "game/home/music_source.hpp"
#include "tests/game/home/home_fixture.hpp"

using namespace engine;
using namespace hometest;
using story::AudioManager;

namespace {

using AudioManagerTest = HomeTest;

// Counts root nodes only, which is where a second load would leave another manager if its copy
// stayed.
size_t audioRoots(World& w) {
    size_t n = 0;
    for (Node* r : w.roots())
        if (r->getComponent<AudioManager>()) ++n;
    return n;
}

TEST_F(AudioManagerTest, ASecondHomeLoadKeepsTheFirstMusicPlayingWithoutARestart) {
    HomeWorld& h = load();
    h.world->clock().setTargetFrameRate(60);
    auto* device = h.world->service<AudioSystem>().virtualDevice();
    ASSERT_NE(device, nullptr);
    h.step();
    EXPECT_EQ(h.world->clock().targetFrameRate(), AudioManager::kFrameRate);

    // Held across the load to prove that the survivor is the first manager and not its
    // replacement.
    Ref<AudioManager> first = AudioManager::instance;
    ASSERT_TRUE(first);
    Ref<AudioSource> music = story::musicSource();
    ASSERT_TRUE(music);
    EXPECT_EQ(music->node(), first->node());
    // Lets the music run for kFps frames first, so that a restart would show as a play position
    // falling back.
    h.step(kFps);
    ASSERT_TRUE(music->isPlaying());

    // A sine's RMS is its peak divided by the square root of two, so a peak of 0.5 would give
    // about 0.354. Silence or a doubled tone falls far outside the 3 % allowed below.
    const double level = kTone / std::sqrt(2.0);
    h.world->loadScene("home");
    int64_t last = music->timeSamples();
    for (int k = 0; k < 10; ++k) {
        h.step();
        SCOPED_TRACE("frame " + std::to_string(k) + " after the load");
        // Stops the test if the source died with the old scene, since the checks after it read
        // through it.
        ASSERT_TRUE(music) << h.errors;
        EXPECT_EQ(AudioManager::instance, first);
        EXPECT_EQ(audioRoots(*h.world), 1u) << "the copy destroyed itself";
        EXPECT_EQ(story::musicSource(), music.get());
        EXPECT_TRUE(music->isPlaying());
        EXPECT_GT(music->timeSamples(), last) << "the play position keeps growing";
        last = music->timeSamples();
        // Heard as before: neither a gap nor a second copy on top.
        EXPECT_NEAR(fixtures::rms(device->lastBlock()), level, level * 0.03);
    }
    EXPECT_NE(h.controller(), nullptr) << "the home itself was loaded again";
}

TEST_F(AudioManagerTest, TheMusicSourceIsTheOneBesideTheCurrentEventSystem) {
    EXPECT_EQ(story::musicSource(), nullptr) << "no world, no event system";
    HomeWorld& h = load();
    EXPECT_EQ(story::musicSource(), h.get<AudioSource>("Audio"));
    // The audio source itself is untouched; switching off the event system beside it is enough to
    // make the lookup return null.
    h.node("Audio")->getComponent<EventSystem>()->setEnabled(false);
    EXPECT_EQ(story::musicSource(), nullptr);
}

}  // namespace
