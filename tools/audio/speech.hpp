// Spoken quotes: a line of text read aloud by espeak-ng, then trimmed, softened with a gentle
// low-pass and a little room, levelled and resampled to 48 kHz. espeak-ng is started directly
// with an argument list and reads the text from its file (-f), so no text ever passes a shell.
// The voice is described in JSON: {"voice": "en-us+f2", "speed": 140, "pitch": 40, "gap": 1}.
#pragma once

#include <string>
#include <vector>

namespace synth {

struct SpeechVoice {
    std::string voice = "en-us+f2";
    int speed = 140;  // words per minute (espeak's default is 175)
    int pitch = 40;   // 0..99, 50 is espeak's default
    int gap = 1;      // extra pause between words, in 10 ms units
    float room = 0.35f, wet = 0.12f;
    float loudness = -19;  // RMS in dBFS
};

SpeechVoice loadSpeechVoice(const std::string& path);
/// The quote in a text file: one line of 40 to 110 characters; throws DescriptionError otherwise.
std::string readQuote(const std::string& path);
/// Speaks the file's text; `scratch` is where espeak-ng's own WAV goes (removed afterwards).
/// Returns mono samples at 48 kHz. Throws std::runtime_error when espeak-ng fails.
std::vector<float> speak(const std::string& espeak, const std::string& textFile, const SpeechVoice& voice,
                         const std::string& scratch);

}  // namespace synth
