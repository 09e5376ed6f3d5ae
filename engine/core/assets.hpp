// Where the story's content is read from: the assets folder the build
// produced, or another one given on the command line (--assets DIR), and
// optionally an overlay folder whose files stand in for the assets' own
// (--overlay DIR: a test's fixture scenes played with the real art and sound).
// Resource names are paths below it without their extension.
#pragma once

#include <string>

namespace engine {

class Assets {
public:
    static const std::string& root() { return root_; }
    static void setRoot(std::string dir) { root_ = std::move(dir); }
    /// The overlay folder, or empty for none.
    static const std::string& overlay() { return overlay_; }
    static void setOverlay(std::string dir) { overlay_ = std::move(dir); }
    /// The full path of a file below the assets folder: the overlay's copy when it has one.
    static std::string path(const std::string& relative);

private:
    static inline std::string root_ = "assets";
    static inline std::string overlay_;
};

}  // namespace engine
