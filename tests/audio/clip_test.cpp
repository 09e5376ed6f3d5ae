// Decoding clips: every WAV layout that is read, resampling to the mixer's rate, Ogg Vorbis, the
// 16-bit samples a clip holds, and a clear error (never a crash) for truncated, damaged, foreign,
// unsupported and oversized files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/audio.hpp"
#include "tests/audio/audio_fixtures.hpp"
#include "tests/support/ogg_pages.hpp"

using namespace engine;
using fixtures::WavLayout;

namespace {

// Frequency of a mono signal from its upward zero crossings, away from the ends.
double frequencyOf(const std::vector<float>& s, int rate) {
    int first = -1, last = -1, count = 0;
    for (size_t i = rate / 20; i + 1 < s.size() - rate / 20; ++i) {
        if (s[i] < 0 && s[i + 1] >= 0) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++count;
        }
    }
    return count > 1 ? static_cast<double>(count - 1) * rate / (last - first) : 0;
}

struct LayoutCase {
    const char* name;
    WavLayout layout;
};

class WavLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WavLayouts, DecodeToTheMixerRateKeepingPitchLevelAndLength) {
    const WavLayout l = GetParam().layout;
    const int64_t frames = l.rate / 2;  // half a second
    std::vector<float> tone = fixtures::sine(440, frames, l.rate, 0.5f, l.channels);
    if (l.channels == 2)  // right channel at half the level, to see the channels stay apart
        for (size_t i = 1; i < tone.size(); i += 2) tone[i] *= 0.5f;
    DecodedAudio d = decodeAudio(fixtures::wavBytes(l, tone), GetParam().name);

    EXPECT_EQ(d.sourceRate, l.rate);
    EXPECT_EQ(d.pcm.channels, l.channels);
    EXPECT_EQ(d.pcm.frames, (frames * kMixerRate + l.rate - 1) / l.rate);
    EXPECT_EQ(d.pcm.samples.size(), static_cast<size_t>(d.pcm.frames * l.channels));
    std::vector<float> left;
    for (size_t i = 0; i < d.pcm.samples.size(); i += l.channels) left.push_back(d.pcm.samples[i]);
    EXPECT_NEAR(frequencyOf(left, kMixerRate), 440.0, 1.0);
    EXPECT_NEAR(fixtures::rms(d.pcm.samples, l.channels, 0, kMixerRate / 20), 0.5 / std::sqrt(2.0), 0.005);
    if (l.channels == 2) {
        EXPECT_NEAR(fixtures::rms(d.pcm.samples, 2, 1, kMixerRate / 20), 0.25 / std::sqrt(2.0), 0.003);
    }
    if (l.rate == kMixerRate) {  // no resampling: the samples come through as written
        const float step = l.bits == 16 ? 1.0f / 32767 : 1e-7f;
        for (size_t i = 0; i < tone.size(); i += 97) ASSERT_NEAR(d.pcm.samples[i], tone[i], step) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clip, WavLayouts,
    ::testing::Values(LayoutCase{"pcm16_mono_48k", {1, 1, 1, 48000, 16}},
                      LayoutCase{"pcm16_stereo_48k", {1, 1, 2, 48000, 16}},
                      LayoutCase{"float_mono_48k", {3, 3, 1, 48000, 32}},
                      LayoutCase{"float_stereo_44k1", {3, 3, 2, 44100, 32}},
                      LayoutCase{"pcm16_mono_22k05", {1, 1, 1, 22050, 16}},
                      LayoutCase{"pcm16_mono_44099", {1, 1, 1, 44099, 16}},  // rates sharing no factor
                      LayoutCase{"extensible_pcm16_stereo_96k", {0xFFFE, 1, 2, 96000, 16}},
                      LayoutCase{"extensible_float_mono_16k", {0xFFFE, 3, 1, 16000, 32}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Clip, LoadedClipReportsItsLengthAndRates) {
    const std::string path = std::string(STORY_BINARY_DIR) + "/tests/audio/clip_length.wav";
    fixtures::writeFile(
        path, fixtures::wavBytes({1, 1, 2, 22050, 16}, fixtures::sine(220, 22050 * 3 / 2, 22050, 0.3f, 2)));
    AudioClip* clip = AudioClip::load(path);
    EXPECT_EQ(clip->name(), path);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), kMixerRate);
    EXPECT_EQ(clip->sourceSampleRate(), 22050);
    EXPECT_EQ(clip->samples(), 72000);
    EXPECT_FLOAT_EQ(clip->length(), 1.5f);
    destroyNow(clip);
}

TEST(Clip, NonFiniteOrHugeFloatSamplesCannotPoisonAMix) {
    std::vector<float> s = {0.25f, NAN, INFINITY, -0.5f, 3e38f, -3e38f, 1.5f};
    const std::vector<uint8_t> wav = fixtures::wavBytes({3, 3, 1, 48000, 32}, s);
    DecodedAudio d = decodeAudio(wav, "nan.wav");
    EXPECT_EQ(d.pcm.samples, (std::vector<float>{0.25f, 0, 0, -0.5f, 16, -16, 1.5f}));
    // A clip holds 16-bit samples: beyond full scale they are clipped there.
    const std::string path = std::string(STORY_BINARY_DIR) + "/tests/audio/nan.wav";
    fixtures::writeFile(path, wav);
    AudioClip* clip = AudioClip::load(path);
    ASSERT_TRUE(clip->isDecoded());  // a WAV is whole at once
    const int16_t* held = clip->pcm()->samples();
    EXPECT_EQ(std::vector<int16_t>(held, held + s.size()),
              (std::vector<int16_t>{8192, 0, 0, -16384, 32767, -32768, 32767}));
    destroyNow(clip);
    // The largest floats, resampled (as the fuzzer found them): the sums must not overflow.
    DecodedAudio r =
        decodeAudio(fixtures::wavBytes({3, 3, 1, 8000, 32}, std::vector<float>(400, 3.4e38f)), "huge.wav");
    for (float v : r.pcm.samples) ASSERT_TRUE(std::isfinite(v)) << v;
}

TEST(Clip, OggVorbisDecodesToTheMixerRate) {
    // A one-second 440 Hz tone at 44.1 kHz, encoded by the build (see CMakeLists.txt).
    const std::string path = STORY_OGG_FIXTURE;
    ASSERT_FALSE(path.empty()) << "sox was not found when the build was configured: the Ogg fixture needs it";
    DecodedAudio d = decodeAudioFile(path);
    EXPECT_EQ(d.sourceRate, 44100);
    EXPECT_EQ(d.pcm.channels, 1);
    EXPECT_NEAR(static_cast<double>(d.pcm.frames), 48000.0, 50.0);
    EXPECT_NEAR(frequencyOf(d.pcm.samples, kMixerRate), 440.0, 1.0);
    EXPECT_NEAR(fixtures::rms(d.pcm.samples, 1, 0, 4800), 0.5 / std::sqrt(2.0), 0.01);
    // As a clip, resampled while it decodes in pieces: the same samples, in 16 bits.
    AudioClip* clip = AudioClip::load(path);
    EXPECT_EQ(clip->samples(), d.pcm.frames);  // known before it decoded
    clip->waitUntilDecoded();
    for (int64_t i = 0; i < d.pcm.frames; ++i)
        ASSERT_EQ(clip->pcm()->samples()[i], ClipPcm::toSample(d.pcm.samples[i])) << i;
    destroyNow(clip);
}

// Every way a file can be wrong, each with the words its message must carry.
struct BadFile {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
};

std::vector<uint8_t> cut(std::vector<uint8_t> b, size_t keep) {
    b.resize(std::min(keep, b.size()));
    return b;
}

// A WAV of 16-bit mono at `rate` whose data chunk declares `dataBytes` but holds only `holds`.
std::vector<uint8_t> wavDeclaring(uint32_t rate, uint32_t dataBytes, size_t holds) {
    std::vector<uint8_t> b = fixtures::wavBytes({1, 1, 1, static_cast<int>(rate), 16}, {});
    const size_t size = b.size();
    for (int k = 0; k < 4; ++k) b[size - 4 + k] = static_cast<uint8_t>(dataBytes >> (8 * k));
    b.resize(size + holds, 0);
    return b;
}

// The build's Ogg fixture with `edit` applied and every page's checksum put right again, as a
// file made that way on purpose would have it.
template <class Edit>
std::vector<uint8_t> editedOgg(const std::vector<uint8_t>& ogg, Edit edit) {
    std::vector<uint8_t> b = ogg;
    edit(b);
    fixtures::fixOggChecksums(b);
    return b;
}

// The identification header is the first page's only packet (27 header bytes and one lacing value).
constexpr size_t kIdent = 28;

std::vector<BadFile> badFiles() {
    const std::vector<float> tone = fixtures::sine(440, 4800);
    const std::vector<uint8_t> wav = fixtures::wavBytes({}, tone);
    std::vector<uint8_t> ogg;
    if (std::string(STORY_OGG_FIXTURE).size()) ogg = fixtures::readFile(STORY_OGG_FIXTURE);
    const std::vector<size_t> pages = fixtures::oggPages(ogg);
    // One whole page (first and last of its stream) whose packet is not a Vorbis header.
    std::vector<uint8_t> foreignOgg = {'O', 'g', 'g', 'S', 0, 0x06};
    foreignOgg.resize(26, 0);
    foreignOgg.push_back(1);  // one segment
    foreignOgg.push_back(4);  // of four bytes
    for (char c : std::string("Opus")) foreignOgg.push_back(static_cast<uint8_t>(c));
    fixtures::fixOggChecksums(foreignOgg);
    std::vector<uint8_t> flipped = ogg;
    if (!flipped.empty()) flipped[flipped.size() - 10] ^= 0x10;  // inside the audio; checksum as it was
    std::vector<uint8_t> chained = ogg;
    chained.insert(chained.end(), ogg.begin(), ogg.end());
    std::vector<uint8_t> pageMissing = ogg;
    if (pages.size() == 3)  // the identification header; the comments and setup; the audio
        pageMissing.erase(pageMissing.begin() + pages[1], pageMissing.begin() + pages[2]);
    const std::vector<uint8_t> noAudio = fixtures::withoutAudio(ogg);
    const std::string fixtureDir = std::string(STORY_SOURCE_DIR) + "/tests/fixtures/damaged/";
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    const std::string text = "these are words, not sound\n";
    return {
        {"truncated_data.wav", cut(wav, wav.size() - 1000), "truncated"},
        {"truncated_header.wav", cut(wav, 30), "truncated"},
        {"riff_only.wav", cut(wav, 12), "truncated"},
        {"empty.wav", {}, "empty"},
        {"riff_avi.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not WAVE"},
        {"pcm24.wav", fixtures::wavBytes({1, 1, 1, 48000, 24}, tone), "unsupported sample format"},
        {"three_channels.wav",
         fixtures::wavBytes({1, 1, 3, 48000, 16}, fixtures::sine(440, 300, 48000, 1, 3)), "3 channels"},
        // Resampled to the mixer's rate, a 1 kHz file would grow 48-fold.
        {"rate_1000.wav", fixtures::wavBytes({1, 1, 1, 1000, 16}, tone), "a sample rate of 1000 Hz"},
        {"rate_zero.wav", fixtures::wavBytes({1, 1, 1, 0, 16}, tone), "a sample rate of 0 Hz"},
        {"rate_192k.wav", fixtures::wavBytes({1, 1, 1, 192000, 16}, tone), "a sample rate of 192000 Hz"},
        // Eleven minutes at 8 kHz declared by a file of a few bytes: refused before anything else.
        {"eleven_minutes.wav", wavDeclaring(8000, 8000 * 2 * 660, 100), "too long: 660 s"},
        {"four_gigabytes.wav", wavDeclaring(48000, 0xFFFFFFFF, 100), "too long"},
        {"truncated.ogg", cut(ogg, ogg.size() * 2 / 3), "truncated"},
        {"ogg_header_only.ogg", cut(ogg, 20), "truncated"},
        {"opus_in_ogg.ogg", foreignOgg, "not readable Vorbis"},
        {"flipped_bit.ogg", flipped, "fails its checksum"},
        {"page_missing.ogg", pageMissing, "a page is missing"},
        {"chained.ogg", chained, "more than one stream"},
        {"no_audio.ogg", noAudio, "holds no audio"},
        {"ogg_rate_4000.ogg",
         editedOgg(ogg, [](auto& b) { b[kIdent + 12] = 4000 & 0xff, b[kIdent + 13] = 4000 >> 8; }),
         "a sample rate of 4000 Hz"},
        {"ogg_five_channels.ogg", editedOgg(ogg, [](auto& b) { b[kIdent + 11] = 5; }), "5 channels"},
        {"ogg_block_sizes.ogg", editedOgg(ogg, [](auto& b) { b[kIdent + 28] = 0xF6; }),
         "identification header is damaged"},
        // The last page claims a length of an hour.
        {"ogg_an_hour.ogg",
         editedOgg(ogg,
                   [&](auto& b) {
                       const uint64_t frames = 44100ull * 3600;
                       for (int k = 0; k < 8; ++k)
                           b[pages.back() + 6 + k] = static_cast<uint8_t>(frames >> (8 * k));
                   }),
         "too long: 3600 s"},
        // Mutations of the build's own fixture, checksums put right: their setup headers made an
        // earlier decoder write out of bounds and free a pointer it never allocated.
        {"setup_header_overflow.ogg", fixtures::readFile(fixtureDir + "setup_header_overflow.ogg"),
         "not readable Vorbis"},
        {"setup_header_bad_free.ogg", fixtures::readFile(fixtureDir + "setup_header_bad_free.ogg"),
         "not readable Vorbis"},
        {"picture.wav", png, "not a WAV or Ogg Vorbis file"},
        {"words.ogg", std::vector<uint8_t>(text.begin(), text.end()), "not a WAV or Ogg Vorbis file"},
    };
}

TEST(Clip, BadFilesAreClearErrorsNamingTheFile) {
    ASSERT_FALSE(std::string(STORY_OGG_FIXTURE).empty()) << "the Ogg cases need the build's Ogg fixture";
    for (const BadFile& f : badFiles()) {
        SCOPED_TRACE(f.name);
        try {
            decodeAudio(f.bytes, f.name);
            ADD_FAILURE() << "decoded without an error";
        } catch (const AudioError& e) {
            EXPECT_EQ(e.file(), f.name);
            EXPECT_EQ(std::string(e.what()).rfind(std::string(f.name) + ": ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(f.says), std::string::npos) << e.what();
        }
    }
}

TEST(Clip, DamageFoundWhileAClipDecodesIsSaidAndTheRestIsSilent) {
    ASSERT_FALSE(std::string(STORY_OGG_FIXTURE).empty()) << "the case needs the build's Ogg fixture";
    const std::string path = std::string(STORY_BINARY_DIR) + "/tests/audio/no_audio.ogg";
    fixtures::writeFile(path, fixtures::withoutAudio(fixtures::readFile(STORY_OGG_FIXTURE)));
    testing::internal::CaptureStderr();
    AudioClip* clip = AudioClip::load(path);  // what loading checks is all in order
    EXPECT_EQ(clip->samples(), kMixerRate);   // the second its last page declares
    clip->waitUntilDecoded();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path + ": the Vorbis stream holds no audio; the rest of the clip is silent"),
              std::string::npos)
        << said;
    const int16_t* held = clip->pcm()->samples();
    EXPECT_EQ(std::count(held, held + clip->samples(), int16_t{0}), clip->samples());
    destroyNow(clip);
}

TEST(Clip, AMissingFileIsAnError) {
    try {
        AudioClip::load("/nonexistent/none.wav");
        ADD_FAILURE();
    } catch (const AudioError& e) {
        EXPECT_EQ(std::string(e.what()), "/nonexistent/none.wav: cannot be opened");
    }
}

TEST(Clip, AFileTooBigForAnyClipIsRefusedBeforeItIsRead) {
    // Sparse: it takes no room on the disk, and is never read.
    const std::string path = std::string(STORY_BINARY_DIR) + "/tests/audio/too_big.wav";
    fixtures::writeFile(path, fixtures::wavBytes({}, fixtures::sine(440, 480)));
    std::filesystem::resize_file(path, static_cast<uintmax_t>(kMaxClipFileBytes) + 1);
    try {
        decodeAudioFile(path);
        ADD_FAILURE() << "read without an error";
    } catch (const AudioError& e) {
        EXPECT_EQ(e.file(), path);
        EXPECT_NE(std::string(e.what()).find("too big"), std::string::npos) << e.what();
    }
    std::filesystem::remove(path);
}

TEST(Clip, TheHeaderSaysWhatDecodingGives) {
    const std::vector<uint8_t> wav =
        fixtures::wavBytes({3, 3, 2, 22050, 32}, fixtures::sine(220, 11025, 22050, 0.3f, 2));
    ClipHeader w = readClipHeader(wav, "half_second.wav");
    EXPECT_EQ(w.format, ClipHeader::Format::Wav);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.sourceRate, 22050);
    EXPECT_EQ(w.sourceFrames, 11025);
    EXPECT_EQ(w.frames(), decodeAudio(wav, "half_second.wav").pcm.frames);

    ASSERT_FALSE(std::string(STORY_OGG_FIXTURE).empty()) << "the Ogg case needs the build's Ogg fixture";
    ClipHeader o = readClipFileHeader(STORY_OGG_FIXTURE);
    EXPECT_EQ(o.format, ClipHeader::Format::OggVorbis);
    EXPECT_EQ(o.channels, 1);
    EXPECT_EQ(o.sourceRate, 44100);
    EXPECT_EQ(o.sourceFrames, 44100);
    EXPECT_EQ(o.frames(), decodeAudioFile(STORY_OGG_FIXTURE).pcm.frames);
}

}  // namespace
