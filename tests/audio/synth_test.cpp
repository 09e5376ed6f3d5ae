// The build's sound makers: a song renders as a seamless loop (equal to what a longer run of the
// same music plays on its second pass), effects come out at their length and level, and
// mistakes in a description are reported with the file and the JSON path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/audio/audio_fixtures.hpp"
#include "tools/audio/dsp.hpp"
#include "tools/audio/sfx.hpp"
#include "tools/audio/song.hpp"
#include "tools/audio/speech.hpp"

namespace {

synth::Song parse(const std::string& json) {
    synth::Fields f("test.json");
    return synth::parseSong(f.parse(json), f);
}

// Ten seconds, every voice, notes ringing over the end of the last bar and a chorus on the pad.
const char* kLoopSong = R"({
  "tempo": 120, "beatsPerBar": 4, "bars": 5, "reverb": {"room": 0.8, "wet": 0.4},
  "tracks": [
    {"voice": "pad", "chorus": 0.6, "notes": [[0, "C3 G3", 4, 0.6], [16, "A2 E3 C4", 4, 0.6]]},
    {"voice": "piano", "pan": -0.4, "notes": [[1, "E4", 1], [19, "G4 C5", 1, 0.8]]},
    {"voice": "bell", "notes": [[18.5, "C6", 1.5]]},
    {"voice": "harp", "pan": 0.5, "notes": [[2, "C4", 2], [19.5, "E4", 0.5]]},
    {"voice": "bass", "notes": [[0, "C2", 3.5], [17, "A1", 3]]},
    {"voice": "flute", "notes": [[8, "G5", 3]]}
  ]})";

TEST(Synth, ASongLoopsSeamlessly) {
    const synth::Song once = parse(kLoopSong);
    synth::Song twice = once;  // the same music played two times over, without wrapping in between
    twice.bars *= 2;
    for (synth::Track& t : twice.tracks) {
        const size_t n = t.notes.size();
        for (size_t i = 0; i < n; ++i) {
            synth::Note copy = t.notes[i];
            copy.start += once.bars * once.beatsPerBar;
            t.notes.push_back(copy);
        }
    }
    const std::vector<float> loop = synth::renderSong(once);
    const std::vector<float> longer = synth::renderSong(twice);
    const int64_t frames = once.loopFrames();
    ASSERT_EQ(static_cast<int64_t>(loop.size()), frames * 2);
    ASSERT_EQ(static_cast<int64_t>(longer.size()), frames * 4);
    // The second pass of the longer run has heard the end of the first: so must the loop's head.
    for (int64_t i = 0; i < frames * 2; ++i) ASSERT_NEAR(loop[i], longer[frames * 2 + i], 2e-4) << i / 2;
    // And something sounds across the seam, so the comparison means something there.
    const std::vector<float> head(loop.begin(), loop.begin() + 4800);
    EXPECT_GT(fixtures::rms(head), 0.01);
}

TEST(Synth, PitchNames) {
    struct Case {
        const char* name;
        int midi;
    } cases[] = {{"C4", 60}, {"A4", 69},  {"F#3", 54}, {"Bb2", 46}, {"C0", 12},  {"G9", 127}, {"H4", -1},
                 {"C", -1},  {"C4x", -1}, {"c4", -1},  {"C-1", -1}, {"G#9", -1}, {"", -1}};
    for (const Case& c : cases) EXPECT_EQ(synth::parsePitch(c.name), c.midi) << c.name;
}

TEST(Synth, MistakesInASongNameThePath) {
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {R"({"bars": 4, "tracks": []})", ": missing \"tempo\""},
        {R"({"tempo": 500, "bars": 4, "tracks": []})", "/tempo: 500"},
        {R"({"tempo": 80, "bars": 4, "tracks": [{"voice": "kazoo", "notes": []}]})",
         "/tracks/0/voice: unknown voice"},
        {R"({"tempo": 80, "bars": 4, "tracks": [{"voice": "pad", "notes": [[0, "C4 H4", 1]]}]})",
         "/tracks/0/notes/0/1: unknown pitch \"H4\""},
        {R"({"tempo": 80, "bars": 1, "tracks": [{"voice": "pad", "notes": [[4, "C4", 1]]}]})",
         "/tracks/0/notes/0/0: starts outside"},
        {R"({"tempo": 80, "bars": 1, "tracks": [{"voice": "pad", "notes": [[0, "C4", 0]]}]})", "/notes/0/2:"},
        {R"({"tempo": 80, "bars": 1, "tracks": [{"voice": "pad", "notes": [[0, 60, 1]]}]})",
         "/notes/0: expected ["},
        {R"({"tempo": 80, "bars": 1, "tracks": [{"voice": "pad"}]})",
         "/tracks/0: expected an array \"notes\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            parse(c.json);
            ADD_FAILURE() << "accepted";
        } catch (const synth::DescriptionError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("test.json: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(Synth, AnEffectHasItsLengthPitchAndLevelAndEndsInSilence) {
    synth::Fields f("tone.json");
    const synth::Sfx sfx = synth::parseSfx(f.parse(R"({"length": 0.5, "peak": -6,
                    "layers": [{"type": "tone", "freq": 1000, "attack": 0.01, "hold": 0.3, "decay": 0.2}]})"),
                                           f);
    const std::vector<float> out = synth::renderSfx(sfx);
    ASSERT_EQ(out.size(), 24000u);
    float peak = 0;
    int crossings = 0;
    for (size_t i = 1; i < out.size(); ++i) {
        peak = std::max(peak, std::fabs(out[i]));
        if (i >= 4800 && i < 14400 && out[i - 1] < 0 && out[i] >= 0) ++crossings;
    }
    EXPECT_NEAR(peak, std::pow(10.0f, -6.0f / 20), 1e-4);
    EXPECT_NEAR(crossings, 200, 1);  // 0.2 s of 1000 Hz
    EXPECT_EQ(out.back(), 0.0f);
    EXPECT_THROW(synth::parseSfx(f.parse(R"({"length": 1, "layers": [{"type": "buzz", "freq": 1}]})"), f),
                 synth::DescriptionError);
}

TEST(Synth, AQuoteIsOneLineOfFortyToAHundredAndTenCharacters) {
    const std::string path = std::string(STORY_BINARY_DIR) + "/tests/audio/quote.txt";
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {{std::string(40, 'a') + "\n", true},
                 {std::string(110, 'a'), true},
                 {std::string(39, 'a'), false},
                 {std::string(111, 'a'), false},
                 {"first half, of a line\nand the second half?", false},
                 {std::string(38, 'a') + "\xc3\xa9\xc3\xa9", true}};  // characters, not bytes
    for (const Case& c : cases) {
        fixtures::writeFile(path, std::vector<uint8_t>(c.text.begin(), c.text.end()));
        if (c.ok) {
            EXPECT_NO_THROW(synth::readQuote(path)) << c.text;
        } else {
            EXPECT_THROW(synth::readQuote(path), synth::DescriptionError) << c.text;
        }
    }
}

}  // namespace
