// Ogg Vorbis files for the story's long clips (music and speech), encoded with libvorbisenc: a
// song is 16 times smaller than as 16-bit WAV at the quality the build uses. Variable bit rate at
// a quality of -0.1 (smallest) to 1 (best); the stream keeps the clip's channels and rate, and
// the file decodes to exactly as many frames as it was given. The same samples always make the
// same bytes (the stream's serial number is fixed), so a rebuild changes nothing it need not.
#pragma once

#include <string>
#include <vector>

namespace synth {

/// Encodes interleaved samples (nominally -1..1) into a new Ogg Vorbis file at `path`, replacing
/// it. Throws std::runtime_error naming the file when the encoder refuses the format or the file
/// cannot be written.
void writeOggVorbisFile(const std::string& path, const std::vector<float>& interleaved, int channels,
                        int sampleRate, float quality);

}  // namespace synth
