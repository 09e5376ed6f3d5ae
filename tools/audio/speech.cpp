/*
 * Makes a spoken clip by running espeak-ng as a child process and polishing the WAV it writes.
 * loadSpeechVoice and readQuote check the voice description and the text; speak does not repeat
 * those checks, so callers run them first. speak waits for the child, decodes its file to mono,
 * trims it, filters it, adds the room, levels it and fades the ends. The order matters, as each
 * step works on the samples the one before has left.
 */
#include "tools/audio/speech.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/audio/audio_clip.hpp"
#include "tools/audio/dsp.hpp"
#include "tools/audio/json_fields.hpp"

// POSIX leaves this declaration to the program; it passes our environment on to the child.
extern char** environ;

namespace synth {

SpeechVoice loadSpeechVoice(const std::string& path) {
    Fields f(path);
    const nlohmann::json doc = f.load();
    if (!doc.is_object()) f.fail("", "expected an object");
    SpeechVoice v;
    v.voice = f.string(doc, "", "voice", v.voice);
    // Only a plain voice name, never something espeak-ng could read as an option.
    if (v.voice.empty() || v.voice[0] == '-' || !std::all_of(v.voice.begin(), v.voice.end(), [](char c) {
            // isalnum is undefined for negative values, and a plain char may be negative, hence
            // the cast.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '_';
        }))
        f.fail("/voice", "expected a voice name such as \"en-us+f2\"");
    v.speed = static_cast<int>(f.number(doc, "", "speed", v.speed, 80, 450));
    v.pitch = static_cast<int>(f.number(doc, "", "pitch", v.pitch, 0, 99));
    v.gap = static_cast<int>(f.number(doc, "", "gap", v.gap, 0, 50));
    v.room = static_cast<float>(f.number(doc, "", "room", v.room, 0, 1));
    v.wet = static_cast<float>(f.number(doc, "", "wet", v.wet, 0, 1));
    v.loudness = static_cast<float>(f.number(doc, "", "loudness", v.loudness, -40, -6));
    return v;
}

// Trailing white space goes first, so the newline that ends most text files does not count as a
// second line.
std::string readQuote(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DescriptionError(path + ": cannot be opened");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (text.find('\n') != std::string::npos) throw DescriptionError(path + ": a quote is one line");
    // Characters, not bytes: UTF-8 continuation bytes do not count.
    const size_t length = std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    // Both limits are allowed. An "é" takes two bytes in UTF-8 but counts once here.
    if (length < 40 || length > 110)
        throw DescriptionError(path + ": a quote has 40 to 110 characters, this one " +
                               std::to_string(length));
    return text;
}

std::vector<float> speak(const std::string& espeak, const std::string& textFile, const SpeechVoice& voice,
                         const std::string& scratch) {
    std::vector<std::string> args = {espeak,
                                     "-v",
                                     voice.voice,
                                     "-s",
                                     std::to_string(voice.speed),
                                     "-p",
                                     std::to_string(voice.pitch),
                                     "-g",
                                     std::to_string(voice.gap),
                                     "-f",
                                     textFile,
                                     "-w",
                                     scratch};
    std::vector<char*> argv;
    // argv points into the strings in args, so args must stay unchanged until the child has been
    // started.
    for (std::string& a : args) argv.push_back(a.data());
    // The null pointer marks the end of the list.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so espeak has to be a path. It returns an error number
    // rather than setting errno.
    if (posix_spawn(&pid, espeak.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error(espeak + ": cannot be started");
    int status = 0;
    // The exit status means something only after a normal exit, so WIFEXITED is asked first. A
    // child killed by a signal counts as a failure as well.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(espeak + " failed on " + textFile);

    engine::DecodedAudio d = engine::decodeAudioFile(scratch);  // resampled to 48 kHz on the way in
    std::remove(scratch.c_str());
    std::vector<float> mono(static_cast<size_t>(d.pcm.frames));
    for (size_t i = 0; i < mono.size(); ++i) {
        float s = 0;
        for (int c = 0; c < d.pcm.channels; ++c) s += d.pcm.samples[i * d.pcm.channels + c];
        // The mean of the channels, so a full-scale stereo file does not clip as mono.
        mono[i] = s / static_cast<float>(d.pcm.channels);
    }
    // Trim the silence around the words, keeping a breath before and a short rest after.
    size_t first = 0, last = mono.size();
    while (first < mono.size() && std::fabs(mono[first]) < 0.01f) ++first;
    while (last > first && std::fabs(mono[last - 1]) < 0.01f) --last;
    // Must come before the step back below, which would turn pure silence into a short, seemingly
    // valid clip.
    if (first >= last) throw std::runtime_error(espeak + " made only silence for " + textFile);
    // Keeps 50 ms before the first sample that reaches 0.01. The test stops the unsigned value
    // from wrapping when the words start sooner than that.
    first = first > kRate / 20 ? first - kRate / 20 : 0;
    std::vector<float> words(mono.begin() + static_cast<long>(first), mono.begin() + static_cast<long>(last));
    // A quarter second of silence gives the room's tail somewhere to ring.
    words.resize(words.size() + kRate / 4, 0.0f);

    // Softer: the synthetic voice's buzz rounded off, and a little air around it.
    Svf soft;
    soft.set(6500, 0.6);
    for (float& s : words) s = soft.lowpass(s);
    if (voice.wet > 0) {
        std::vector<float> stereo(words.size() * 2), wet(words.size() * 2, 0.0f);
        // The reverb works on interleaved stereo, so the mono signal goes to both sides and the
        // two wet sides are averaged back.
        for (size_t i = 0; i < words.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = words[i];
        Reverb room(voice.room, 0.5f);
        room.process(stereo, wet, voice.wet);
        for (size_t i = 0; i < words.size(); ++i) words[i] += 0.5f * (wet[2 * i] + wet[2 * i + 1]);
    }
    // After the filter and the room, since both change the level; the fades below can only lower
    // it.
    normalise(words, voice.loudness, -3.0f);
    const size_t fadeIn = kRate / 100, fadeOut = kRate / 10;
    // Starts at exactly zero and takes 10 ms. The fade-out takes 100 ms and lies within the added
    // rest, so it does not touch the last word.
    for (size_t i = 0; i < fadeIn && i < words.size(); ++i) words[i] *= static_cast<float>(i) / fadeIn;
    for (size_t i = 0; i < fadeOut && i < words.size(); ++i)
        words[words.size() - 1 - i] *= static_cast<float>(i) / fadeOut;
    return words;
}

}  // namespace synth
