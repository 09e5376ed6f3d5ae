// Pictures as the story reads them: PNG (png_file.hpp), or JPEG for a picture
// with no transparency, the smaller form a packed build ships. The two are
// told apart by their first bytes, never by the file's name. A JPEG is held to
// the same limits as a PNG: its size read from its frame header before
// anything is decoded (at most kMaxPictureSide a side), and the decoder's
// memory held to what a picture of that size needs.
//   DecodedPicture picture;
//   std::string error;
//   if (!readPictureFile(path, picture, error)) log(error);  // "PATH: why"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/png_file.hpp"

namespace engine {

struct PictureHeader {
    int width = 0;
    int height = 0;
};

/// Reads the size from the start of a PNG or a JPEG; false, with `error` set ("NAME: why"), when
/// `bytes` start neither, are cut off before the size, or declare a picture bigger than
/// kMaxPictureSide.
bool readPictureHeader(const uint8_t* bytes, size_t size, const std::string& name, PictureHeader& out,
                       std::string& error);
/// The same for a file, reading only as much of it as the size needs.
bool readPictureFileHeader(const std::string& path, PictureHeader& out, std::string& error);

/// Decodes a whole PNG or JPEG to RGBA8; false, with `error` set, when it cannot.
bool decodePicture(const uint8_t* bytes, size_t size, const std::string& name, DecodedPicture& out,
                   std::string& error);
bool readPictureFile(const std::string& path, DecodedPicture& out, std::string& error);

}  // namespace engine
