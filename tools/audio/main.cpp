// The build's sound maker: renders a song or an effect from its JSON, or speaks a quote, into a
// WAV file, and prints the clip's name and length for the build log.
//   story_audio_tool music SONG.json OUT.wav NAME
//   story_audio_tool sfx EFFECT.json OUT.wav NAME
//   story_audio_tool speech QUOTE.txt VOICE.json OUT.wav NAME ESPEAK-NG
#include <cstdio>
#include <exception>
#include <string>

#include "engine/audio/wav_writer.hpp"
#include "tools/audio/dsp.hpp"
#include "tools/audio/sfx.hpp"
#include "tools/audio/song.hpp"
#include "tools/audio/speech.hpp"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: story_audio_tool music SONG.json OUT.wav NAME\n"
                 "       story_audio_tool sfx EFFECT.json OUT.wav NAME\n"
                 "       story_audio_tool speech QUOTE.txt VOICE.json OUT.wav NAME ESPEAK-NG\n");
    return 2;
}

void report(const std::string& name, size_t frames) {
    const double seconds = static_cast<double>(frames) / synth::kRate;
    std::printf(seconds < 10 ? "%s %.2f s\n" : "%s %.1f s\n", name.c_str(), seconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    std::string output;  // removed again when making it fails, so no half-made clip looks finished
    if ((mode == "music" || mode == "sfx") && argc == 5) output = argv[3];
    if (mode == "speech" && argc == 7) output = argv[4];
    try {
        if (mode == "music" && argc == 5) {
            const synth::Song song = synth::loadSong(argv[2]);
            // The story's songs loop under whole chapters: long enough not to tire, short enough to build
            // fast.
            if (song.loopSeconds() < 30 || song.loopSeconds() > 60)
                throw synth::DescriptionError(std::string(argv[2]) + ": the loop lasts " +
                                              std::to_string(song.loopSeconds()) +
                                              " s; songs loop in 30 to 60 s");
            const std::vector<float> out = synth::renderSong(song);
            engine::writeWavFile(argv[3], out, 2, synth::kRate, engine::WavFormat::Int16);
            report(argv[4], out.size() / 2);
        } else if (mode == "sfx" && argc == 5) {
            const std::vector<float> out = synth::renderSfx(synth::loadSfx(argv[2]));
            engine::writeWavFile(argv[3], out, 1, synth::kRate, engine::WavFormat::Int16);
            report(argv[4], out.size());
        } else if (mode == "speech" && argc == 7) {
            synth::readQuote(argv[2]);  // checks the line before speaking it
            const synth::SpeechVoice voice = synth::loadSpeechVoice(argv[3]);
            const std::vector<float> out =
                synth::speak(argv[6], argv[2], voice, std::string(argv[4]) + ".espeak.wav");
            engine::writeWavFile(argv[4], out, 1, synth::kRate, engine::WavFormat::Int16);
            report(argv[5], out.size());
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "story_audio_tool: %s\n", e.what());
        if (!output.empty()) std::remove(output.c_str());
        return 1;
    }
    return 0;
}
