// Audio from scene data: a source built by the scene loader plays its clip through its group,
// clips load as resources by name (WAV or Ogg), and a bad clip is reported with its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/data/data.hpp"
#include "tests/audio/audio_fixtures.hpp"
#include "tests/support/ogg_pages.hpp"

using namespace engine;

#include "tests/support/scratch_dir.hpp"

namespace {

class AudioDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::remove_all(root);
        fs::create_directories(root + "/audio");
        fs::create_directories(root + "/scenes");
        fs::copy_file(std::string(STORY_SOURCE_DIR) + "/assets/audio/mixer.json", root + "/audio/mixer.json");
        fixtures::writeFile(root + "/audio/tone.wav",
                            fixtures::wavBytes({}, fixtures::sine(600, kMixerRate)));
        Assets::setRoot(root);
        registerAudioTypes(types);
        installSceneLoader(world, types).setErrorSink([this](const LoadError& e) {
            errors.push_back(e.message);
        });
    }
    void scene(const std::string& name, const std::string& json) {
        std::vector<uint8_t> bytes(json.begin(), json.end());
        fixtures::writeFile(root + "/scenes/" + name + ".json", bytes);
    }

    const std::string root = testsupport::scratchDir("audio_data_assets");
    TypeRegistry types;
    World world;
    std::vector<std::string> errors;
};

TEST_F(AudioDataTest, ASourceFromSceneDataPlaysThroughItsGroup) {
    scene("play", R"({"nodes": [{"name": "Audio", "components": [{"type": "AudioSource", "clip": "audio/tone",
        "volume": 0.5, "loop": true, "playOnEnable": true, "outputGroup": "Sfx"}]}]})");
    ASSERT_TRUE(world.loadSceneNow("play")) << (errors.empty() ? "" : errors.front());
    AudioSystem& audio = world.service<AudioSystem>();
    audio.virtualDevice()->startCapture();
    world.clock().setTargetFrameRate(30);
    for (int i = 0; i < 30; ++i) world.step();
    const double level = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(fixtures::rms(audio.virtualDevice()->takeCaptured()), level, level * 0.01);

    // The group is the one the mixer file names: switching its parameter off silences the source.
    ASSERT_TRUE(audio.mixer().setFloat("SfxVol", -80));
    world.step();
    world.step();
    EXPECT_EQ(fixtures::rms(audio.virtualDevice()->lastBlock()), 0.0);
    AudioSource* s = world.findPath("Audio")->getComponent<AudioSource>();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->clip()->name(), "audio/tone");
}

TEST_F(AudioDataTest, ClipsLoadByNameAndBadOnesAreReportedWithTheirFile) {
    Resources& res = world.service<Resources>();
    AudioClip* tone = res.get<AudioClip>("audio/tone");
    ASSERT_NE(tone, nullptr) << res.lastError();
    EXPECT_EQ(tone->samples(), kMixerRate);
    EXPECT_EQ(res.get<AudioClip>("audio/tone"), tone);  // cached, not loaded twice
    if (std::string(STORY_OGG_FIXTURE).size()) {
        std::filesystem::copy_file(STORY_OGG_FIXTURE, root + "/audio/tone44.ogg");
        AudioClip* ogg = res.get<AudioClip>("audio/tone44");
        ASSERT_NE(ogg, nullptr) << res.lastError();
        EXPECT_EQ(ogg->sourceSampleRate(), 44100);
        // Damage that only decoding finds loads (the clip plays silent), and the validator decodes
        // every clip to find it.
        fixtures::writeFile(root + "/audio/silent.ogg",
                            fixtures::withoutAudio(fixtures::readFile(STORY_OGG_FIXTURE)));
        testing::internal::CaptureStderr();
        AudioClip* silent = res.get<AudioClip>("audio/silent");
        EXPECT_NE(silent, nullptr) << res.lastError();
        if (silent) silent->waitUntilDecoded();
        testing::internal::GetCapturedStderr();
        std::string error;
        EXPECT_TRUE(res.check(typeid(AudioClip), "audio/tone44", error)) << error;
        EXPECT_FALSE(res.check(typeid(AudioClip), "audio/silent", error));
        EXPECT_NE(error.find("silent.ogg) does not decode: the Vorbis stream holds no audio"),
                  std::string::npos)
            << error;
    }

    std::vector<uint8_t> cut = fixtures::wavBytes({}, fixtures::sine(600, 4800));
    cut.resize(cut.size() / 2);
    fixtures::writeFile(root + "/audio/cut.wav", cut);
    EXPECT_EQ(res.get<AudioClip>("audio/cut"), nullptr);
    EXPECT_NE(res.lastError().find("cut.wav: truncated"), std::string::npos) << res.lastError();
    EXPECT_EQ(res.get<AudioClip>("audio/none"), nullptr);

    // A scene naming the bad clip is a mistake of that scene, not a crash.
    scene("bad",
          R"({"nodes": [{"name": "Audio", "components": [{"type": "AudioSource", "clip": "audio/cut"}]}]})");
    EXPECT_FALSE(world.loadSceneNow("bad"));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("truncated"), std::string::npos) << errors.back();
}

}  // namespace

namespace {

TEST_F(AudioDataTest, AClipGivenToASourceKeptAcrossLoadsOutlivesTheSceneThatLoadedIt) {
    scene(
        "a",
        R"({"nodes": [{"name": "Player", "components": [{"type": "AudioSource", "clip": "audio/tone"}]}]})");
    scene("b", R"({"nodes": [{"name": "Other"}]})");
    ASSERT_TRUE(world.loadSceneNow("a"));
    Ref<AudioClip> clip = world.findPath("Player")->getComponent<AudioSource>()->clip();
    ASSERT_TRUE(clip);
    Node* kept = world.createNode("Music");
    world.keepAcrossLoads(kept);
    auto* music = kept->addComponent<AudioSource>();
    music->setClip(clip);
    ASSERT_TRUE(world.loadSceneNow("b"));
    EXPECT_TRUE(clip) << "the kept source holds the clip";
    EXPECT_EQ(music->clip(), clip.get());

    // One song after another: the source keeps only the one it plays, so a long story does not
    // gather every song it has played.
    fixtures::writeFile(root + "/audio/tone2.wav", fixtures::wavBytes({}, fixtures::sine(900, kMixerRate)));
    Ref<AudioClip> next = engine::resource<AudioClip>("audio/tone2");
    ASSERT_TRUE(next);
    music->setClip(next);
    ASSERT_TRUE(world.loadSceneNow("b"));
    EXPECT_FALSE(clip) << "the song it played before is let go";
    EXPECT_TRUE(next);
    clip = next;
    destroy(kept);
    world.step();
    ASSERT_TRUE(world.loadSceneNow("b"));
    EXPECT_FALSE(clip) << "and lets it go with the node";
}

}  // namespace
