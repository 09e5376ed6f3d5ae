/*
 * Reads the arguments from left to right into one Options value and stops at the first one it
 * cannot accept. An option that takes a value consumes the next argument, so the loop index moves
 * inside the branches too. Rules about which options go together are checked after the loop, which
 * lets them come in any order. The error must be tested before the options are used, because a
 * failed result still carries whatever was read up to then.
 */
#include "app/options.hpp"

#include <cstdlib>

namespace story {
namespace {

// Reads "1080x1920" by finding the 'x' at 4, then requiring the first number to end exactly there
// and the second to end the string. w and h are written only on success.
bool parseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
    char* end = nullptr;
    long a = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + x) return false;
    long b = std::strtol(s.c_str() + x + 1, &end, 10);
    if (*end != '\0') return false;
    // Also catches numbers too long for a long, since strtol clamps those to the type's limits.
    // Both 16 and 8192 are accepted.
    if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

std::string usage() {
    return "usage: story [--size WxH] [--fullscreen] [--data-dir DIR] [--assets DIR] [--timings]\n"
           "             [--script FILE [--shots DIR]]\n"
           "       story --headless --script FILE [--shots DIR] [--size WxH] [--data-dir DIR]\n"
           "             [--seed N] [--year N] [--assets DIR] [--overlay DIR] [--scene NAME] [--audio-out "
           "FILE.wav]\n"
           "             [--no-image-effects] [--draw-every-frame] [--monkey] [--timings]\n"
           "       story --check [--assets DIR]\n"
           "       story --contact-sheet DIR OUT.png\n"
           "The assets are read from --assets DIR, else from assets/ beside the program when there is\n"
           "one (a package), else from the build's folder.\n";
}

OptionsResult parseOptions(const std::vector<std::string>& args) {
    OptionsResult r;
    Options& o = r.options;
    // Returns a copy of the result, so a branch can set the error and leave parseOptions() in one
    // statement.
    auto fail = [&](const std::string& why) {
        r.error = why;
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands, even if it begins with dashes, and moves i onto it
        // so that the loop does not read it again as an option. At the end of the list it returns
        // false and leaves out alone.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--no-image-effects") {
            o.noImageEffects = true;
        } else if (a == "--draw-every-frame") {
            o.drawEveryFrame = true;
        } else if (a == "--timings") {
            o.timings = true;
        } else if (a == "--monkey") {
            o.monkey = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--size") {
            int w, h;
            if (!value(v) || !parseSize(v, w, h)) return fail("--size takes WxH, e.g. 1080x1920");
            o.width = w;
            o.height = h;
        } else if (a == "--script") {
            if (!value(o.script)) return fail("--script takes a file");
        } else if (a == "--shots") {
            if (!value(o.shotsDir)) return fail("--shots takes a folder");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return fail("--data-dir takes a folder");
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return fail("--assets takes a folder");
        } else if (a == "--overlay") {
            if (!value(o.overlayDir)) return fail("--overlay takes a folder");
        } else if (a == "--audio-out") {
            if (!value(o.audioOut)) return fail("--audio-out takes a .wav file");
        } else if (a == "--scene") {
            if (!value(o.startScene)) return fail("--scene takes a scene name");
        } else if (a == "--year") {
            std::string v;
            if (!value(v) || v.empty()) return fail("--year takes a year, e.g. 2026");
            char* end = nullptr;
            long y = std::strtol(v.c_str(), &end, 10);
            // The end check refuses "2026a", and the range makes the cast to int lossless.
            if (*end != '\0' || y < 1 || y > 9999) return fail("--year takes a year, e.g. 2026");
            o.year = static_cast<int>(y);
        } else if (a == "--seed") {
            char* end = nullptr;
            // strtoull accepts a minus sign and wraps the result, so "-1" would become the largest
            // seed; the sign is refused before the conversion.
            if (!value(v) || v.empty() || v[0] == '-') return fail("--seed takes a whole number");
            unsigned long long s = std::strtoull(v.c_str(), &end, 10);
            if (*end != '\0') return fail("--seed takes a whole number");
            o.seed = s;
        } else if (a == "--contact-sheet") {
            std::string dir, out;
            if (!value(dir) || !value(out)) return fail("--contact-sheet takes a folder and an output .png");
            // Both values are read before this is set, so the list is either empty or holds
            // exactly the folder and the output, in that order.
            o.contactSheet = {dir, out};
        } else {
            return fail("unknown option " + a);
        }
    }
    // An empty string stands for "not given" here, so an empty file name after --script counts as
    // no script.
    if (o.headless && o.script.empty()) return fail("--headless needs --script FILE");
    if (!o.headless && (!o.audioOut.empty() || o.drawEveryFrame || o.monkey))
        return fail("--audio-out, --draw-every-frame and --monkey go with --headless");
    // Shots also work for a script played in the window, so this asks for a script and not for
    // --headless.
    if (o.script.empty() && !o.shotsDir.empty()) return fail("--shots goes with --script");
    return r;
}

}  // namespace story
