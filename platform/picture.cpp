/*
 * Decodes a picture held in memory with stb_image into RGBA bytes. It returns nothing for empty
 * input, input longer than stb_image's int size, a header it cannot read, or a side longer than
 * 16384 pixels, and it checks the header before any full decode.
 */
#include "platform/picture.h"

#include <stb_image.h>

#include <climits>

namespace platform {
namespace {

// Larger pictures than any screen are refused rather than decoded into gigabytes.
constexpr int kLargestSide = 16384;

}  // namespace

std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  // The INT_MAX check above keeps this conversion in range.
  auto size = static_cast<int>(bytes.size());
  if (stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) == 0 || width > kLargestSide ||
      height > kLargestSide) {
    return std::nullopt;
  }
  // Asking for 4 channels makes the output RGBA whatever the file holds; channels still reports
  // the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  Picture picture;
  picture.width = width;
  picture.height = height;
  // The product is computed in size_t; at the largest allowed sides it is 16384 × 16384 × 4 =
  // 1073741824 bytes.
  picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return picture;
}

}  // namespace platform
