// Decoding the start-up picture, a JPEG, with stb_image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width x height pixels row by row from the top
};

// The JPEG picture in the bytes as 32-bit pixels; nothing for any other data or a JPEG that cannot
// be decoded.
std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes);

}  // namespace platform
