#include "app/shot_writer.hpp"

#include <utility>

namespace story {

void ShotWriter::write(std::string path, engine::PixelImage image) {
    // Keep the memory of waiting pictures bounded: the oldest write finishes first.
    while (pending_.size() >= kInFlight) {
        if (std::string error = pending_.front().get(); !error.empty()) failed_.push_back(error);
        pending_.erase(pending_.begin());
    }
    pending_.push_back(
        std::async(std::launch::async, [path = std::move(path), image = std::move(image)]() mutable {
            // The screen is opaque; a camera that kept transparency must not punch holes into the file.
            for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
            std::string error;
            if (!engine::Screenshot::writePng(path, image, &error))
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
