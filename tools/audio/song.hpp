// Songs: a note list in JSON rendered to a seamless stereo loop by our own small synthesiser.
//   { "tempo": 76, "beatsPerBar": 4, "bars": 16,
//     "reverb": {"room": 0.8, "damp": 0.4, "wet": 0.3}, "loudness": -21,
//     "tracks": [ {"name": "chords", "voice": "pad", "gain": 0.5, "pan": 0, "reverb": 0.5,
//                  "chorus": 0.4, "brightness": 0.6,
//                  "notes": [[0, "F3 A3 C4", 4, 0.6], ...]} ] }
// A note is [start beat, pitches ("C4" is middle C; "#" and "b" alter), length in beats, velocity
// 0..1]. Voices: piano, pad, bell, bass, flute, harp. Whatever rings past the end of the last bar
// (releases, reverb) is wrapped onto the start, so the loop point is clean.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/audio/json_fields.hpp"

namespace synth {

enum class Voice { Piano, Pad, Bell, Bass, Flute, Harp };

struct Note {
    double start = 0;   // beats
    double length = 1;  // beats
    int pitch = 60;     // MIDI note number
    float velocity = 0.7f;
};

struct Track {
    std::string name;
    Voice voice = Voice::Piano;
    float gain = 0.5f;
    float pan = 0;
    float reverb = 0.3f;  // send to the room
    float chorus = 0;
    float brightness = 0.5f;
    std::vector<Note> notes;
};

struct Song {
    double tempo = 80;  // beats per minute
    int beatsPerBar = 4;
    int bars = 16;
    float room = 0.8f, damp = 0.4f, wet = 0.3f;
    float loudness = -21;  // RMS of the loop in dBFS
    std::vector<Track> tracks;

    double secondsPerBeat() const { return 60.0 / tempo; }
    double loopSeconds() const { return bars * beatsPerBar * secondsPerBeat(); }
    int64_t loopFrames() const;
};

/// The MIDI number of a pitch name ("C4" = 60, "F#3", "Bb2"), or -1 when it is not one.
int parsePitch(const std::string& name);

/// Reads a song; throws DescriptionError naming the file and JSON path of a mistake.
Song parseSong(const nlohmann::json& doc, const Fields& fields);
Song loadSong(const std::string& path);

/// The loop, interleaved stereo, loopFrames() frames at 48 kHz, normalised to the song's loudness.
std::vector<float> renderSong(const Song& song);

}  // namespace synth
