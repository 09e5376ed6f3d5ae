// Screenshots written beside the frame loop: the pixels are read back at once (the frame is
// the one the shot names), and compressing and writing the file happens on a thread of its own
// while the story goes on. A few writes may be in flight; finish() waits for all of them and
// returns what could not be written.
#pragma once

#include <future>
#include <string>
#include <vector>

#include "engine/render/screenshot.hpp"

namespace story {

class ShotWriter {
public:
    ShotWriter() = default;
    ShotWriter(const ShotWriter&) = delete;
    ShotWriter& operator=(const ShotWriter&) = delete;
    ~ShotWriter() { finish(); }

    /// Writes `image` (rows from the top) to `path` as an opaque PNG, soon.
    void write(std::string path, engine::PixelImage image);
    /// Waits for every write; the messages of those that failed.
    std::vector<std::string> finish();

private:
    static constexpr size_t kInFlight = 2;  // pictures held at once, beyond the one being read
    std::vector<std::future<std::string>> pending_;
    std::vector<std::string> failed_;
};

}  // namespace story
