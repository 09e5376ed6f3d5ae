// The build's sound maker: renders a song or an effect from its JSON, or speaks a quote, into a
// clip file, and prints the clip's name and length for the build log. OUT.ogg is Ogg Vorbis (the
// long clips: music and speech), OUT.wav 16-bit WAV (short effects, ready to play at once).
//   story_audio_tool music SONG.json OUT.ogg NAME
//   story_audio_tool sfx EFFECT.json OUT.wav NAME
//   story_audio_tool speech QUOTE.txt VOICE.json OUT.ogg NAME ESPEAK-NG
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/wav_writer.hpp"
#include "tools/audio/dsp.hpp"
#include "tools/audio/sfx.hpp"
#include "tools/audio/song.hpp"
#include "tools/audio/speech.hpp"
#include "tools/audio/vorbis_encode.hpp"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: story_audio_tool music SONG.json OUT.ogg|OUT.wav NAME\n"
                 "       story_audio_tool sfx EFFECT.json OUT.ogg|OUT.wav NAME\n"
                 "       story_audio_tool speech QUOTE.txt VOICE.json OUT.ogg|OUT.wav NAME ESPEAK-NG\n");
    return 2;
}

// The Vorbis quality of every Ogg clip (about 85 kb/s for a song). Decoded and compared with the
// 16-bit WAV, what it changes is 30 dB under the music and lies in the bands the notes fill; at
// 0.4 a spectrogram shows a faint smear ahead of the piano's attacks, and 0.6 is a tenth bigger
// for a difference only 2 dB lower.
constexpr float kVorbisQuality = 0.5f;

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Ogg Vorbis or WAV by the file's extension.
void writeClip(const std::string& path, const std::vector<float>& samples, int channels) {
    if (endsWith(path, ".ogg"))
        synth::writeOggVorbisFile(path, samples, channels, synth::kRate, kVorbisQuality);
    else if (endsWith(path, ".wav"))
        engine::writeWavFile(path, samples, channels, synth::kRate, engine::WavFormat::Int16);
    else
        throw std::runtime_error(path + ": clips are written as .ogg or .wav");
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
            writeClip(argv[3], out, 2);
            report(argv[4], out.size() / 2);
        } else if (mode == "sfx" && argc == 5) {
            const std::vector<float> out = synth::renderSfx(synth::loadSfx(argv[2]));
            writeClip(argv[3], out, 1);
            report(argv[4], out.size());
        } else if (mode == "speech" && argc == 7) {
            synth::readQuote(argv[2]);  // checks the line before speaking it
            const synth::SpeechVoice voice = synth::loadSpeechVoice(argv[3]);
            const std::vector<float> out =
                synth::speak(argv[6], argv[2], voice, std::string(argv[4]) + ".espeak.wav");
            writeClip(argv[4], out, 1);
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
