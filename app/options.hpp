// The command line of `story`. parseOptions() reads it strictly: an unknown
// option or a malformed value is an error with a message, not a guess.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace story {

struct Options {
    bool headless = false;
    bool check = false;
    bool fullscreen = false;
    bool help = false;
    std::optional<int> width, height;  // --size WxH
    std::string script;                // --script FILE (headless, or played in the window)
    std::string shotsDir;              // --shots DIR
    std::string dataDir;               // --data-dir DIR
    std::string assetsDir;             // --assets DIR (main: else assets/ beside the program, if any)
    std::string overlayDir;            // --overlay DIR
    std::string audioOut;              // --audio-out FILE.wav
    std::optional<unsigned long long> seed;
    std::optional<int> year;                // --year N: the calendar's year instead of the clock's
    std::string startScene;                 // --scene NAME (start somewhere other than build index 0)
    bool noImageEffects = false;            // --no-image-effects: play a device without them
    bool drawEveryFrame = false;            // --draw-every-frame: headless, draw frames nobody reads too
    bool monkey = false;                    // --monkey: the script's monkey steps play random input
    bool timings = false;                   // --timings: say how soon frames and scenes come (timings.hpp)
    std::vector<std::string> contactSheet;  // --contact-sheet DIR OUT.png
};

struct OptionsResult {
    Options options;
    std::optional<std::string> error;
};

OptionsResult parseOptions(const std::vector<std::string>& args);
std::string usage();

}  // namespace story
