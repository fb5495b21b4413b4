#include "platform/window/picture.h"

#include <stb_image.h>

#include <climits>

namespace platform {
namespace {

// Larger pictures than any screen are refused rather than decoded into gigabytes.
constexpr int kLargestSide = 16384;

// The start-up picture is a JPEG: its data begin with the start-of-image marker. Only JPEG data
// reach the decoder, so none of its other formats' readers ever sees a file from outside (the PNM
// reader of the system's stb_image crashes on some headers).
bool IsJpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes) {
  if (!IsJpeg(bytes) || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  auto size = static_cast<int>(bytes.size());
  if (stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) == 0 || width > kLargestSide ||
      height > kLargestSide) {
    return std::nullopt;
  }
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return picture;
}

}  // namespace platform
