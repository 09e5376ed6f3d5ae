// The one error type of the audio layer: a clip or mixer file that cannot be read.
// Its message starts with the file's name and says what is wrong ("x.wav: truncated data chunk").
// Loaders throw it; nothing in the audio layer crashes or plays garbage on bad input.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class AudioError : public std::runtime_error {
public:
    AudioError(const std::string& file, const std::string& what)
        : std::runtime_error(file + ": " + what), file_(file) {}
    /// The file (or the name given for data in memory) that could not be read.
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

}  // namespace engine
