// story_picture_diff A B [--limit MEAN]: how far two pictures, or two folders of them, are apart.
// For folders, every PNG or JPEG below A is paired with the picture of the same name below B,
// whatever its kind (art/x.png with art/x.jpg), so a build's assets compare with its package's and
// one play's shots with another's. Each pair's line gives the mean difference of the colour
// channels (0 to 255; colours weighted by their opacity, so what is invisible does not count), the
// largest, and the share of pixels whose colour is more than 8 apart; the last line the mean over
// every pair and the worst. Exit 1 when a pair cannot be read, sizes differ, a picture of A has
// no partner, or a pair's mean is above --limit; 2 for a wrong command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Difference {
    double mean = 0;      // of |a - b| over every pixel's R, G and B
    int largest = 0;      // the largest |a - b| of a channel
    double farShare = 0;  // pixels with a channel more than 8 apart, of all
    bool ok = false;
    std::string error;
};

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba{nullptr, stbi_image_free};
};

bool load(const fs::path& path, Picture& out, std::string& error) {
    int channels = 0;
    out.rgba.reset(stbi_load(path.c_str(), &out.width, &out.height, &channels, 4));
    if (!out.rgba) error = "cannot read " + path.string() + ": " + stbi_failure_reason();
    return out.rgba != nullptr;
}

Difference compare(const fs::path& a, const fs::path& b) {
    Difference d;
    Picture pa, pb;
    if (!load(a, pa, d.error) || !load(b, pb, d.error)) return d;
    if (pa.width != pb.width || pa.height != pb.height) {
        d.error = a.string() + " is " + std::to_string(pa.width) + " x " + std::to_string(pa.height) + ", " +
                  b.string() + " " + std::to_string(pb.width) + " x " + std::to_string(pb.height);
        return d;
    }
    const size_t pixels = static_cast<size_t>(pa.width) * static_cast<size_t>(pa.height);
    const stbi_uc* x = pa.rgba.get();
    const stbi_uc* y = pb.rgba.get();
    double sum = 0;
    size_t far = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            // Premultiplied, rounded: a colour under alpha 0 is no colour at all.
            int u = (x[i * 4 + c] * x[i * 4 + 3] + 127) / 255;
            int v = (y[i * 4 + c] * y[i * 4 + 3] + 127) / 255;
            int delta = std::abs(u - v);
            sum += delta;
            worst = std::max(worst, delta);
        }
        d.largest = std::max(d.largest, worst);
        if (worst > 8) ++far;
    }
    d.mean = pixels ? sum / (3.0 * static_cast<double>(pixels)) : 0;
    d.farShare = pixels ? static_cast<double>(far) / static_cast<double>(pixels) : 0;
    d.ok = true;
    return d;
}

bool isPicture(const fs::path& p) { return p.extension() == ".png" || p.extension() == ".jpg"; }

// The picture below `folder` named `rel` whatever its kind, or empty.
fs::path partner(const fs::path& folder, fs::path rel) {
    for (const char* ext : {".png", ".jpg"}) {
        fs::path candidate = folder / rel.replace_extension(ext);
        if (fs::is_regular_file(candidate)) return candidate;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    double limit = -1;
    if (args.size() == 4 && args[2] == "--limit") {
        char* end = nullptr;
        limit = std::strtod(args[3].c_str(), &end);
        if (*end != '\0' || limit < 0)
            args.clear();
        else
            args.resize(2);
    }
    if (args.size() != 2) {
        std::cerr
            << "usage: story_picture_diff A B [--limit MEAN]   (two pictures, or two folders of them)\n";
        return 2;
    }
    const fs::path a = args[0], b = args[1];
    std::map<std::string, std::pair<fs::path, fs::path>> pairs;  // by name below A, sorted
    std::error_code ec;
    int status = 0;
    if (fs::is_directory(a, ec)) {
        for (fs::recursive_directory_iterator it(a, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file() || !isPicture(it->path())) continue;
            fs::path rel = it->path().lexically_relative(a);
            fs::path other = partner(b, rel);
            if (other.empty()) {
                std::cerr << "story_picture_diff: no picture " << (b / rel).replace_extension().string()
                          << ".png or .jpg\n";
                status = 1;
                continue;
            }
            pairs[rel.generic_string()] = {it->path(), other};
        }
        if (ec) {
            std::cerr << "story_picture_diff: cannot read " << a.string() << ": " << ec.message() << "\n";
            return 1;
        }
    } else {
        pairs[a.filename().string()] = {a, b};
    }
    if (pairs.empty()) {
        std::cerr << "story_picture_diff: no pictures in " << a.string() << "\n";
        return 1;
    }
    double total = 0;
    size_t compared = 0;
    std::string worstName;
    double worstMean = -1;
    for (auto& [name, files] : pairs) {
        Difference d = compare(files.first, files.second);
        if (!d.ok) {
            std::cerr << "story_picture_diff: " << d.error << "\n";
            status = 1;
            continue;
        }
        bool over = limit >= 0 && d.mean > limit;
        std::printf("%s: mean %.2f, largest %d, %.2f %% of pixels more than 8 apart%s\n", name.c_str(),
                    d.mean, d.largest, 100 * d.farShare, over ? "  (above the limit)" : "");
        if (over) status = 1;
        total += d.mean;
        ++compared;
        if (d.mean > worstMean) {
            worstMean = d.mean;
            worstName = name;
        }
    }
    if (compared > 0)
        std::printf("story_picture_diff: %zu pairs, mean %.2f of 255, the worst %s at %.2f\n", compared,
                    total / static_cast<double>(compared), worstName.c_str(), worstMean);
    return status;
}
