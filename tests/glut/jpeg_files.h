// JPEG data for the picture tests: a small picture, and a picture with another size written in its
// header, as a file made to take memory declares it (its pixels stay the small picture's).
#pragma once

#include <stb_image_write.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace picture_test {

// A width x height JPEG of one grey.
inline std::vector<std::uint8_t> SmallJpeg(int width, int height) {
  const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, 128);
  std::vector<std::uint8_t> jpeg;
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->insert(out->end(), bytes, bytes + size);
      },
      &jpeg, width, height, 3, pixels.data(), 90);
  return jpeg;
}

// The JPEG with width x height written in its frame header.
inline std::vector<std::uint8_t> DeclaringSize(std::vector<std::uint8_t> jpeg, int width, int height) {
  // After the start-of-image marker come segments: 0xFF, the marker, a big-endian length that
  // counts itself and the segment's bytes. A frame header holds the precision, height and width.
  for (std::size_t at = 2; at + 9 <= jpeg.size(); at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3])) {
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[at + 6] = static_cast<std::uint8_t>(height);
      jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[at + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  }
  throw std::runtime_error("no frame header in the JPEG data");
}

}  // namespace picture_test
