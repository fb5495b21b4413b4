// Decoding the start-up picture (JPEG, PNG, BMP and the other formats stb_image reads).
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

// The picture in the bytes as 32-bit pixels; nothing when they cannot be decoded.
std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes);

}  // namespace platform
