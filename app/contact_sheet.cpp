/*
 * Builds one overview picture from a folder of PNG files. The paths are gathered and sorted, each
 * picture is decoded and shrunk to a thumbnail before the next is read, and the thumbnails are
 * then copied into a grid on a dark opaque background. Any failure ends the work with a message,
 * and the sheet is written only after every picture has been read.
 */
#include "app/contact_sheet.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/picture_file.hpp"
#include "engine/render/screenshot.hpp"

namespace story {
namespace {

constexpr int kThumbWidth = 270;
constexpr int kColumns = 4;
constexpr int kGap = 8;

struct Thumb {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Box-filter shrink: each thumbnail pixel averages the source pixels it covers.
Thumb shrink(const uint8_t* src, int w, int h) {
    Thumb t;
    t.width = std::min(kThumbWidth, w);
    // Keeps the proportions: 1080x1920 becomes 270x480. A very wide picture would round down to no
    // rows, so at least one is kept.
    t.height = std::max(1, h * t.width / w);
    t.rgba.resize(static_cast<size_t>(t.width) * t.height * 4);
    for (int y = 0; y < t.height; ++y) {
        int y0 = y * h / t.height, y1 = std::max(y0 + 1, (y + 1) * h / t.height);
        for (int x = 0; x < t.width; ++x) {
            int x0 = x * w / t.width, x1 = std::max(x0 + 1, (x + 1) * w / t.width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += src[(static_cast<size_t>(sy) * w + sx) * 4 + c];
            unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c)
                t.rgba[(static_cast<size_t>(y) * t.width + x) * 4 + c] = static_cast<uint8_t>(sum[c] / n);
        }
    }
    return t;
}

}  // namespace

std::optional<std::string> writeContactSheet(const std::string& folder, const std::string& outPng) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    // The output path is skipped so that a sheet from an earlier run in the same folder is not
    // drawn into the new one. If the folder cannot be opened, the loop has no entries and ec holds
    // the reason.
    for (auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".png" &&
            fs::absolute(entry.path()) != fs::absolute(outPng))
            files.push_back(entry.path());
    if (ec) return "cannot read " + folder + ": " + ec.message();
    if (files.empty()) return "no PNG files in " + folder;
    // Directory order is unspecified. Paths compare as text, so 10.png comes before 2.png.
    std::sort(files.begin(), files.end());

    std::vector<Thumb> thumbs;
    for (auto& f : files) {
        engine::DecodedPicture picture;
        std::string error;
        if (!engine::readPictureFile(f.string(), picture, error)) return "cannot read " + error;
        thumbs.push_back(shrink(picture.rgba.get(), picture.width, picture.height));
    }
    int cellH = 0;
    for (auto& t : thumbs) cellH = std::max(cellH, t.height);
    int columns = std::min<int>(kColumns, static_cast<int>(thumbs.size()));
    // Rounds up: 10 thumbnails in 4 columns take (10 + 3) / 4 = 3 rows. The empty-folder return
    // above keeps columns from being zero.
    int rows = (static_cast<int>(thumbs.size()) + columns - 1) / columns;
    engine::PixelImage sheet;
    sheet.width = columns * (kThumbWidth + kGap) + kGap;
    sheet.height = rows * (cellH + kGap) + kGap;
    // Fills all four channels with 40, so the next loop must set alpha to 255.
    sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 40);
    for (size_t i = 3; i < sheet.rgba.size(); i += 4) sheet.rgba[i] = 255;
    for (size_t i = 0; i < thumbs.size(); ++i) {
        const Thumb& t = thumbs[i];
        // Thumbnail 5 of a four-column sheet sits in column 1, row 1, so ox is 8 + 278 = 286.
        int ox = kGap + static_cast<int>(i % columns) * (kThumbWidth + kGap);
        int oy = kGap + static_cast<int>(i / columns) * (cellH + kGap);
        for (int y = 0; y < t.height; ++y)
            std::copy_n(&t.rgba[static_cast<size_t>(y) * t.width * 4], t.width * 4,
                        &sheet.rgba[(static_cast<size_t>(oy + y) * sheet.width + ox) * 4]);
    }
    std::string error;
    if (!engine::Screenshot::writePng(outPng, sheet, &error)) return error;
    return std::nullopt;
}

}  // namespace story
