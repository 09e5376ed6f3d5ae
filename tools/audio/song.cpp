/*
 * Turns a JSON song description into a finished stereo loop. parseSong checks the document and
 * fills a Song, splitting chords into single notes. renderSong wraps each note in a NoteJob and
 * hands it to the function for the track's voice, which adds its sound to a per-track buffer. That
 * buffer passes through the chorus and is then summed into a dry mix and a reverb send. The room
 * runs once over the send, and the whole mix, tail included, is folded onto the loop length before
 * it is levelled.
 */
#include "tools/audio/song.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "tools/audio/dsp.hpp"

namespace synth {

// Rounded to whole frames because the wrap in renderSong works in whole frames. At tempo 76, 16
// bars of 4 beats last 64 * 60 / 76 = 50.526 s, which is 2425263 frames.
int64_t Song::loopFrames() const { return static_cast<int64_t>(std::llround(loopSeconds() * kRate)); }

// The number is 12 * (octave + 1) plus the semitone above C: "C4" is 12 * 5 + 0 = 60 and "Bb2" is
// 12 * 3 + 11 - 1 = 46. An alteration may cross the octave: "Cb4" gives 59, the same as "B3".
int parsePitch(const std::string& name) {
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // The length check also makes name[1] readable below.
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int note = semitone[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++note;
        ++i;
    } else if (name[i] == 'b') {
        --note;
        ++i;
    }
    // Stops names such as "C#", where nothing is left for the octave.
    if (i >= name.size()) return -1;
    int octave = 0;
    try {
        size_t used = 0;
        octave = std::stoi(name.substr(i), &used);
        // stoi stops quietly at the first character that is no digit, so without this "C4x" would
        // pass as "C4".
        if (used != name.size() - i) return -1;
    } catch (const std::exception&) {
        return -1;
    }
    const int midi = 12 * (octave + 1) + note;
    // The range runs from C0 = 12 to G9 = 127, so "C-1", which works out as 0, is refused.
    return midi >= 12 && midi <= 127 ? midi : -1;
}

Song parseSong(const nlohmann::json& doc, const Fields& f) {
    if (!doc.is_object()) f.fail("", "expected an object");
    Song s;
    s.tempo = f.requiredNumber(doc, "", "tempo", 30, 240);
    s.beatsPerBar = static_cast<int>(f.number(doc, "", "beatsPerBar", 4, 1, 16));
    s.bars = static_cast<int>(f.requiredNumber(doc, "", "bars", 1, 512));
    s.loudness = static_cast<float>(f.number(doc, "", "loudness", -21, -40, -6));
    // operator[] on a const json needs the key to exist, so contains() is asked first. A field
    // left out keeps the Song's own default, which is passed in as the fallback.
    if (doc.contains("reverb")) {
        const auto& r = doc["reverb"];
        if (!r.is_object()) f.fail("/reverb", "expected an object");
        s.room = static_cast<float>(f.number(r, "/reverb", "room", s.room, 0, 1));
        s.damp = static_cast<float>(f.number(r, "/reverb", "damp", s.damp, 0, 1));
        s.wet = static_cast<float>(f.number(r, "/reverb", "wet", s.wet, 0, 2));
    }
    const double loopBeats = s.bars * s.beatsPerBar;
    static const std::map<std::string, Voice> voices = {{"piano", Voice::Piano}, {"pad", Voice::Pad},
                                                        {"bell", Voice::Bell},   {"bass", Voice::Bass},
                                                        {"flute", Voice::Flute}, {"harp", Voice::Harp}};
    const auto& tracks = f.array(doc, "", "tracks");
    for (size_t t = 0; t < tracks.size(); ++t) {
        const std::string path = "/tracks/" + std::to_string(t);
        const auto& j = tracks[t];
        if (!j.is_object()) f.fail(path, "expected an object");
        Track tr;
        tr.name = f.string(j, path, "name", "track " + std::to_string(t));
        const std::string voice = f.string(j, path, "voice", "");
        auto v = voices.find(voice);
        if (v == voices.end())
            f.fail(path + "/voice", "unknown voice \"" + voice + "\" (piano, pad, bell, bass, flute, harp)");
        tr.voice = v->second;
        tr.gain = static_cast<float>(f.number(j, path, "gain", 0.5, 0, 4));
        tr.pan = static_cast<float>(f.number(j, path, "pan", 0, -1, 1));
        tr.reverb = static_cast<float>(f.number(j, path, "reverb", 0.3, 0, 2));
        tr.chorus = static_cast<float>(f.number(j, path, "chorus", 0, 0, 1));
        tr.brightness = static_cast<float>(f.number(j, path, "brightness", 0.5, 0, 1));
        const auto& notes = f.array(j, path, "notes");
        for (size_t n = 0; n < notes.size(); ++n) {
            const std::string np = path + "/notes/" + std::to_string(n);
            const auto& e = notes[n];
            // The types are checked before any get(), so a mistake is reported with its JSON path
            // instead of as a bare conversion error. e[3] is touched only when the size is 4,
            // because the velocity is optional.
            if (!e.is_array() || e.size() < 3 || e.size() > 4 || !e[0].is_number() || !e[1].is_string() ||
                !e[2].is_number() || (e.size() == 4 && !e[3].is_number()))
                f.fail(np, "expected [start beat, \"pitches\", length in beats, velocity]");
            Note note;
            note.start = e[0].get<double>();
            note.length = e[2].get<double>();
            note.velocity = e.size() == 4 ? e[3].get<float>() : 0.7f;
            // A start equal to loopBeats is refused too, as it would belong to the next pass.
            if (note.start < 0 || note.start >= loopBeats)
                f.fail(np + "/0",
                       "starts outside the song's " + std::to_string(static_cast<int>(loopBeats)) + " beats");
            // A note may be as long as the whole loop and so sound past its end, which renderSong
            // allows for. The negated form also refuses NaN.
            if (!(note.length > 0 && note.length <= loopBeats))
                f.fail(np + "/2", "the length must be above 0");
            if (!(note.velocity >= 0 && note.velocity <= 1)) f.fail(np + "/3", "the velocity must be 0 .. 1");
            // Each pitch in the string becomes a Note of its own with the same start, length and
            // velocity: "F3 A3 C4" adds the pitches 53, 57 and 60.
            std::istringstream pitches(e[1].get<std::string>());
            std::string name;
            bool any = false;
            while (pitches >> name) {
                note.pitch = parsePitch(name);
                if (note.pitch < 0) f.fail(np + "/1", "unknown pitch \"" + name + "\"");
                tr.notes.push_back(note);
                any = true;
            }
            // A blank string never enters the loop above, and the note would vanish without a
            // word.
            if (!any) f.fail(np + "/1", "no pitch");
        }
        s.tracks.push_back(std::move(tr));
    }
    return s;
}

Song loadSong(const std::string& path) {
    Fields f(path);
    return parseSong(f.load(), f);
}

namespace {

// What one note adds to its track, at `at` frames into `out` (interleaved stereo).
struct NoteJob {
    // A reference, so a job must not outlive its track; renderSong builds and uses it within one
    // step of its loop.
    const Track& track;
    double hz;
    float velocity;
    double held;  // seconds
    int64_t at;
    // Voices that need chance build their own Random from this, so the number of draws in one note
    // never shifts those of another.
    uint64_t seed;
};

// Mixes into what is already there, so overlapping notes sum. Frames past the end of the buffer
// are dropped, which lets the voices run their full length without checking.
void add(std::vector<float>& out, int64_t frame, float l, float r) {
    const size_t i = static_cast<size_t>(frame) * 2;
    if (i + 1 >= out.size()) return;
    out[i] += l;
    out[i + 1] += r;
}

// A soft piano: struck partials that beat gently between two strings and fade, highs first.
void piano(const NoteJob& j, std::vector<float>& out) {
    // The fundamental's decay time falls as the pitch rises: 3.5 s at 220 Hz, about 2.6 s at 440
    // Hz, held within 0.5 to 7 s.
    const double tau0 = std::clamp(3.5 * std::pow(220.0 / j.hz, 0.45), 0.5, 7.0);
    // Stops one second after the release, or after 8 decay times, when the fundamental is down to
    // about 0.0003 of its level.
    const double soundFor = std::min(j.held + 1.0, 8 * tau0);
    SineBank partials;
    Random rnd(j.seed);
    for (int k = 1; k <= 10 && k * j.hz < 12000; ++k) {
        // Partials are stretched a little sharp, as on a stiff string: the tenth lies at 10 *
        // sqrt(1.015), about 0.75 % above the exact harmonic.
        const double fk = k * j.hz * std::sqrt(1 + 0.00015 * k * k);
        // Harder and brighter notes keep more of their upper partials: the fall per partial goes
        // from 0.38 at velocity or brightness 0 to 0.10 when both are 1.
        const double amp =
            std::pow(k, -1.2) * std::exp(-(k - 1) * (0.38 - 0.28 * j.velocity * j.track.brightness));
        // The level only falls with k, so the first partial below the limit ends the series. At
        // brightness 0 the ninth is 0.0716 * 0.0478 = 0.0034, which leaves at most eight.
        if (amp < 0.004) break;
        const double tau = tau0 / (1 + 0.45 * (k - 1));
        const double phase = (rnd.noise() + 1) * kPi;
        // The pair lies 0.0008 * fk apart, so at 440 Hz it beats about once in 2.8 s. Each half
        // gets half the level, so together they reach amp.
        partials.add(fk * 1.0004, phase, amp * 0.5, tau);  // two strings a little apart, beating gently
        partials.add(fk * 0.9996, phase + 0.3, amp * 0.5, tau);
    }
    float pl, pr;
    panGains(j.track.pan, pl, pr);
    const int64_t frames = static_cast<int64_t>(soundFor * kRate);
    const int64_t heldFrames = static_cast<int64_t>(j.held * kRate);
    // The factor per sample for a 0.15 s fade. Over the last second after the release it comes
    // down to about e^-6.7 = 0.0013, so cutting the note there makes no click.
    const double damper = std::exp(-1.0 / (0.15 * kRate));
    const int attack = kRate * 4 / 1000;
    double release = 1;
    for (int64_t i = 0; i < frames; ++i) {
        double v = partials.next();
        // The partials start at random phases and so rarely sum to zero; a raised cosine over 4 ms
        // keeps the first sample from jumping.
        if (i < attack) v *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / attack);
        if (i > heldFrames) release *= damper;
        const float s = static_cast<float>(v * release * j.velocity);
        add(out, j.at + i, s * pl, s * pr);
    }
}

// Tables are built once per harmonic count and brightness step of 0.01, and kept until the program
// ends. The returned reference therefore stays valid while further tables are added.
const Wavetable& padTable(int harmonics, float brightness) {
    static std::map<std::pair<int, int>, std::unique_ptr<Wavetable>> cache;
    const int b = static_cast<int>(brightness * 100);
    auto& slot = cache[{harmonics, b}];
    if (!slot) {
        std::vector<float> amps;
        for (int k = 1; k <= harmonics; ++k)
            amps.push_back(static_cast<float>(std::exp(-(k - 1) / (1.0 + 3.0 * brightness)) / k));
        slot = std::make_unique<Wavetable>(amps);
    }
    return *slot;
}

// A warm pad: three detuned band-limited saws spread across the stereo field, through a low-pass
// that opens with the envelope.
void pad(const NoteJob& j, std::vector<float>& out) {
    const Adsr env{0.9f, 1.2f, 0.75f, 1.8f};
    // Keeps the highest harmonic at or below 16 kHz where there is more than one: up to 1333 Hz
    // the pad has 12, at 2000 Hz it has 8.
    const int harmonics = std::max(1, std::min(12, static_cast<int>(16000 / j.hz)));
    const Wavetable& table = padTable(harmonics, j.track.brightness);
    Random rnd(j.seed);
    // Seven cents down, in tune, and seven cents up.
    const double detune[3] = {std::pow(2.0, -7 / 1200.0), 1.0, std::pow(2.0, 7 / 1200.0)};
    double phase[3];
    // Random starting phases, so the three oscillators do not begin lined up as one loud edge.
    for (double& p : phase) p = (rnd.noise() + 1) / 2;
    Svf left, right;
    float pl, pr;
    panGains(j.track.pan, pl, pr);
    const int64_t frames = static_cast<int64_t>(env.end(j.held) * kRate);
    float e = 0;
    for (int64_t i = 0; i < frames; ++i) {
        // Envelope and filter are updated every 32 samples, which spares work and is quick enough
        // for such slow changes. At 220 Hz and brightness 0.5 the cutoff is 330 Hz when e is 0 and
        // 742.5 Hz when e is 0.75.
        if (i % 32 == 0) {
            e = env.at(static_cast<double>(i) / kRate, j.held);
            const double cutoff = std::clamp(j.hz * (1.5 + 5.0 * j.track.brightness * e), 200.0, 9000.0);
            left.set(cutoff, 0.7);
            right.set(cutoff, 0.7);
        }
        float o[3];
        for (int k = 0; k < 3; ++k) {
            o[k] = table.at(phase[k]);
            phase[k] += j.hz * detune[k] / kRate;
            if (phase[k] >= 1) phase[k] -= 1;
        }
        // The flat oscillator is heard on the left only, the sharp one on the right only, and the
        // one in tune on both.
        const float l = left.lowpass(o[0] * 0.8f + o[1] * 0.55f);
        const float r = right.lowpass(o[2] * 0.8f + o[1] * 0.55f);
        const float g = e * j.velocity * 0.5f;
        add(out, j.at + i, l * g * pl, r * g * pr);
    }
}

// A soft glassy bell: a few bright partials that ring and fade, the higher ones sooner.
void bell(const NoteJob& j, std::vector<float>& out) {
    static const double ratios[] = {1, 2.0, 3.0, 4.2, 5.4, 6.8};
    static const double levels[] = {1, 0.4, 0.22, 0.1, 0.06, 0.03};
    // The fundamental's decay time, 2.2 s at 523 Hz. A partial's own time is this over ratio^0.7,
    // so the one at 4.2 rings for about 0.8 s there.
    const double tau1 = 2.2 * std::pow(523.0 / j.hz, 0.3);
    SineBank partials;
    Random rnd(j.seed);
    for (int k = 0; k < 6 && ratios[k] * j.hz < 16000; ++k) {
        // Brightness leaves the fundamental alone and scales the others between half and full
        // level.
        partials.add(ratios[k] * j.hz, (rnd.noise() + 1) * kPi,
                     levels[k] * (k == 0 ? 1.0 : 0.5 + 0.5 * j.track.brightness),
                     tau1 / std::pow(ratios[k], 0.7));
    }
    float pl, pr;
    panGains(j.track.pan, pl, pr);
    // Ends 1.5 s after the release, or after 7 decay times if the bell has died away before that.
    const int64_t frames = static_cast<int64_t>(std::min(j.held + 1.5, 7 * tau1) * kRate);
    const int64_t heldFrames = static_cast<int64_t>(j.held * kRate);
    const double damper = std::exp(-1.0 / (0.4 * kRate));
    const int attack = kRate * 2 / 1000;
    double release = 1;
    for (int64_t i = 0; i < frames; ++i) {
        double v = partials.next();
        if (i < attack) v *= static_cast<double>(i) / attack;
        if (i > heldFrames) release *= damper;
        const float s = static_cast<float>(v * release * j.velocity * 0.9);
        add(out, j.at + i, s * pl, s * pr);
    }
}

// A round bass: a sine with a little of its second and third harmonics.
void bass(const NoteJob& j, std::vector<float>& out) {
    const Adsr env{0.02f, 0.6f, 0.6f, 0.3f};
    Rotator h1(j.hz), h2(2 * j.hz), h3(3 * j.hz);
    // At brightness 0.5 the second harmonic has level 0.3 and the third 0.09.
    const float bright = 0.15f + 0.3f * j.track.brightness;
    float pl, pr;
    panGains(j.track.pan, pl, pr);
    const int64_t frames = static_cast<int64_t>(env.end(j.held) * kRate);
    float e = 0;
    for (int64_t i = 0; i < frames; ++i) {
        if (i % 16 == 0) e = env.at(static_cast<double>(i) / kRate, j.held);
        const float s = (h1.next() + bright * h2.next() + 0.3f * bright * h3.next()) * e * j.velocity * 0.6f;
        add(out, j.at + i, s * pl, s * pr);
    }
}

// A breathy flute: a near-sine with a slow, late vibrato and a little band-passed breath.
void flute(const NoteJob& j, std::vector<float>& out) {
    static const Wavetable table({1.0f, 0.22f, 0.09f, 0.03f});
    const Adsr env{0.12f, 0.3f, 0.85f, 0.35f};
    Random rnd(j.seed);
    Svf breath;
    // The breath band sits an octave above the note, held to 9 kHz for high ones.
    breath.set(std::min(2 * j.hz, 9000.0), 2.5);
    Rotator vibrato(5.0, 0);
    float pl, pr;
    panGains(j.track.pan, pl, pr);
    const int64_t frames = static_cast<int64_t>(env.end(j.held) * kRate);
    double phase = 0;
    float e = 0;
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (i % 16 == 0) e = env.at(t, j.held);
        // No vibrato for the first 0.25 s, then a rise to the full 0.3 % at 0.75 s, which is 1.32
        // Hz either way on a 440 Hz note.
        const double depth = 0.003 * std::min(1.0, std::max(0.0, (t - 0.25) / 0.5));
        phase += j.hz * (1 + depth * vibrato.next()) / kRate;
        if (phase >= 1) phase -= 1;
        const float tone = table.at(phase);
        // Darker flutes are breathier: the noise gain goes from 0.12 at brightness 1 to 0.32 at 0.
        const float air = breath.bandpass(rnd.noise()) * (0.12f + 0.2f * (1 - j.track.brightness));
        const float s = (tone + air) * e * j.velocity * 0.45f;
        add(out, j.at + i, s * pl, s * pr);
    }
}

// A plucked harp string: a burst of soft noise circulating in a tuned, slightly lossy loop.
void harp(const NoteJob& j, std::vector<float>& out) {
    // The loop must last exactly one period: whole samples in the line, half a sample from the
    // two-point average and the rest from the all-pass. At 440 Hz the period is 109.09 samples, so
    // delay is 108, frac 0.59 and c 0.257. Rounding to whole samples instead would put high notes
    // audibly out of tune.
    const double period = kRate / j.hz;
    const int delay = std::max(2, static_cast<int>(std::floor(period - 0.5)));
    const double frac = period - 0.5 - delay;
    const double c = (1 - frac) / (1 + frac);  // all-pass for the fractional part of the period
    const double tau = std::clamp(2.5 * std::pow(262.0 / j.hz, 0.5), 0.6, 5.0);
    // The loss for one trip round the loop, so that the string fades with time constant tau at any
    // pitch: at 262 Hz and 2.5 s it is about 0.9985.
    const double loss = std::pow(std::exp(-1.0 / (tau * kRate)), period);
    std::vector<double> line(delay, 0.0);
    Random rnd(j.seed);
    Svf soft;
    soft.set(std::min(j.hz * (3 + 6 * j.track.brightness), 12000.0), 0.6);
    // The pluck is one period of noise; a brighter track lets more high frequencies into it.
    for (int i = 0; i < delay; ++i) line[i] = soft.lowpass(rnd.noise());
    double previous = 0, apIn = 0, apOut = 0;
    float pl, pr;
    panGains(j.track.pan, pl, pr);
    const double soundFor = std::min(j.held + 0.6, 6 * tau);
    const int64_t frames = static_cast<int64_t>(soundFor * kRate);
    const int64_t heldFrames = static_cast<int64_t>(j.held * kRate);
    const double damper = std::exp(-1.0 / (0.25 * kRate));
    double release = 1;
    int at = 0;
    for (int64_t i = 0; i < frames; ++i) {
        const double x = line[at];
        // Averaging neighbouring samples dulls high partials more than low ones on each trip, so
        // they die first.
        const double avg = 0.5 * (x + previous) * loss;
        previous = x;
        // This needs the input and output of the step before, so apIn is updated only afterwards.
        apOut = c * avg + apIn - c * apOut;
        apIn = avg;
        // Overwrites the sample just read, which comes round again after delay steps.
        line[at] = apOut;
        if (++at == delay) at = 0;
        if (i > heldFrames) release *= damper;
        const float s = static_cast<float>(x * release * j.velocity * 2.0);
        add(out, j.at + i, s * pl, s * pr);
    }
}

}  // namespace

std::vector<float> renderSong(const Song& song) {
    // At least 12000 frames for a parsed song, a single beat at tempo 240, so the modulo below
    // never divides by zero.
    const int64_t loop = song.loopFrames();
    // Everything that rings past the end: the longest release plus the room's tail.
    double last = 0;
    for (const Track& t : song.tracks)
        for (const Note& n : t.notes) last = std::max(last, (n.start + n.length) * song.secondsPerBeat());
    const int64_t total = static_cast<int64_t>((std::max(last, song.loopSeconds()) + 9.0) * kRate);
    std::vector<float> master(static_cast<size_t>(total) * 2, 0.0f);
    std::vector<float> send(master.size(), 0.0f);
    // One buffer serves the tracks in turn and is cleared before each.
    std::vector<float> track(master.size());
    for (size_t ti = 0; ti < song.tracks.size(); ++ti) {
        const Track& t = song.tracks[ti];
        std::fill(track.begin(), track.end(), 0.0f);
        for (const Note& n : t.notes) {
            // A little human unevenness, seeded by the track and pitch only (not by time), so moving
            // or repeating a passage plays it the same way.
            Random rnd(ti * 1000003ull + static_cast<uint64_t>(n.pitch) * 7919ull);
            // With noise() in -1 .. 1 the note comes 0 to 4 ms late and never early, so `at`
            // cannot fall before the buffer.
            const double shift = (rnd.noise() + 1) * 0.002;
            // Up to 6 % either way, so 0.7 becomes 0.658 to 0.742. The clamp keeps the range that
            // the voices' formulas count on.
            const float velocity = std::clamp(n.velocity * (1 + rnd.noise() * 0.06f), 0.0f, 1.0f);
            const int64_t at = std::llround((n.start * song.secondsPerBeat() + shift) * kRate);
            // rnd.next() is the third draw; changing the order of the draws changes the sound of
            // existing songs.
            const NoteJob job{t,  midiToHz(n.pitch), velocity, n.length * song.secondsPerBeat(),
                              at, rnd.next()};
            switch (t.voice) {
                case Voice::Piano:
                    piano(job, track);
                    break;
                case Voice::Pad:
                    pad(job, track);
                    break;
                case Voice::Bell:
                    bell(job, track);
                    break;
                case Voice::Bass:
                    bass(job, track);
                    break;
                case Voice::Flute:
                    flute(job, track);
                    break;
                case Voice::Harp:
                    harp(job, track);
                    break;
            }
        }
        // Runs on the whole track before the split, so the dry sound and the send both carry it.
        chorus(track, t.chorus, loop);
        for (size_t i = 0; i < track.size(); ++i) {
            master[i] += track[i] * t.gain;
            // The send is taken after the gain, so turning a track down turns its reverb down as
            // well.
            send[i] += track[i] * t.gain * t.reverb;
        }
    }
    // One room for the summed sends. It must run before the wrap, so that its tail is folded in
    // too.
    Reverb room(song.room, song.damp);
    room.process(send, master, song.wet);
    // The loop as it sounds on every pass after the first: the tail wrapped onto the head.
    std::vector<float> out(static_cast<size_t>(loop) * 2, 0.0f);
    // A short loop is folded several times over: with 2 s of loop and 11 s of sound, the first
    // frame sums the frames at 0, 2, 4, 6, 8 and 10 s.
    for (int64_t i = 0; i < total; ++i) {
        const size_t o = static_cast<size_t>(i % loop) * 2;
        out[o] += master[2 * i];
        out[o + 1] += master[2 * i + 1];
    }
    // Levelled last, because folding the tail in changes the loudness.
    normalise(out, song.loudness, -1.0f);
    return out;
}

}  // namespace synth
