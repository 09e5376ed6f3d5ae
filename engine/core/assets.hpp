// Where the story's content is read from: the assets folder the build
// produced, or another one given on the command line (--assets DIR).
// Resource names are paths below it without their extension.
#pragma once

#include <string>

namespace engine {

class Assets {
public:
    static const std::string& root() { return root_; }
    static void setRoot(std::string dir) { root_ = std::move(dir); }
    /// The full path of a file below the assets folder.
    static std::string path(const std::string& relative) { return root_ + "/" + relative; }

private:
    static inline std::string root_ = "assets";
};

}  // namespace engine
