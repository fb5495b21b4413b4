// Decoding the start-up picture, a JPEG, with stb_image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// The largest picture a screen-sized window shows: at most kLargestPictureSide pixels a side and
// kLargestPicturePixels in all, 128 MiB as 32-bit pixels (an 8K UHD screen, 7680 x 4320, fits).
inline constexpr int kLargestPictureSide = 8192;
inline constexpr long kLargestPicturePixels = 1L << 25;

// Whether a picture or graphics page of width x height pixels is within those limits.
bool PictureFits(int width, int height);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width x height pixels row by row from the top
};

// The JPEG picture in the bytes as 32-bit pixels; nothing for any other data, a JPEG that cannot
// be decoded, or one whose header declares a size beyond the limits (refused before decoding).
// Memory that cannot be had for the pixels throws std::bad_alloc.
std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes);

}  // namespace platform
