#include "app/shot_writer.hpp"

#include <utility>

#include "engine/render/png_file.hpp"

namespace story {

void ShotWriter::write(std::string path, engine::PixelImage image) {
    // Keep the memory of waiting pictures bounded: the oldest write finishes first.
    while (pending_.size() >= kInFlight) {
        if (std::string error = pending_.front().get(); !error.empty()) failed_.push_back(error);
        pending_.erase(pending_.begin());
    }
    pending_.push_back(std::async(std::launch::async, [path = std::move(path), image = std::move(image)] {
        // The screen is opaque; a camera that kept transparency must not punch holes into the file.
        std::string error;
        if (!engine::writePngFile(path, image.width, image.height, image.rgba.data(), &error,
                                  {.opaque = true}))
            return "cannot write " + path + ": " + error;
        return std::string();
    }));
}

std::vector<std::string> ShotWriter::finish() {
    for (auto& f : pending_)
        if (std::string error = f.get(); !error.empty()) failed_.push_back(error);
    pending_.clear();
    return std::exchange(failed_, {});
}

}  // namespace story
