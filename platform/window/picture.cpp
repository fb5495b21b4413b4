#include "platform/window/picture.h"

#include <stb_image.h>

#include <climits>
#include <memory>
#include <new>
#include <string_view>

namespace platform {
namespace {

// The start-up picture is a JPEG: its data begin with the start-of-image marker. Only JPEG data
// reach the decoder, so none of its other formats' readers ever sees a file from outside (the PNM
// reader of the system's stb_image crashes on some headers).
bool IsJpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Whether the last decoding failed for want of memory (stb_image's short or long reason).
bool DecoderOutOfMemory() {
  const char* reason = stbi_failure_reason();
  return reason != nullptr &&
         (std::string_view(reason) == "outofmem" || std::string_view(reason) == "Out of memory");
}

}  // namespace

bool PictureFits(int width, int height) {
  return width >= 1 && height >= 1 && width <= kLargestPictureSide && height <= kLargestPictureSide &&
         static_cast<long>(width) * height <= kLargestPicturePixels;
}

std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes) {
  if (!IsJpeg(bytes) || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  auto size = static_cast<int>(bytes.size());
  // The header tells the size: a picture too large is refused before its pixels take the memory.
  if (stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) == 0 ||
      !PictureFits(width, height)) {
    return std::nullopt;
  }
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4), stbi_image_free);
  if (!pixels) {
    if (DecoderOutOfMemory()) throw std::bad_alloc();
    return std::nullopt;
  }
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 4);
  return picture;
}

}  // namespace platform
