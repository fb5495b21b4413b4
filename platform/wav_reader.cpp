/*
 * Decodes a RIFF WAVE byte buffer into 16-bit interleaved samples. ReadWav walks the chunks after
 * the 12-byte header, takes the first format chunk, checked by ReadFormat, and the first data
 * chunk, then converts whole frames. A missing chunk, an unplayable format or more than
 * kLongestSeconds of frames at the sound's rate yields nothing.
 */
#include "platform/wav_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kLowestRate = 8000;
constexpr std::uint32_t kHighestRate = 192000;
constexpr std::size_t kLongestSeconds = 300;

std::uint16_t Read16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

std::uint32_t Read32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

struct Format {
  int channels = 0;
  int rate = 0;
  int bits = 0;
};

// The format chunk's contents, when they describe PCM we can play.
std::optional<Format> ReadFormat(std::span<const std::uint8_t> chunk) {
  // The 16-byte minimum covers tag, channels, rate, byte rate, block align and bits per sample,
  // the last read at offset 14.
  if (chunk.size() < 16) return std::nullopt;
  std::uint16_t tag = Read16(&chunk[0]);
  if (tag == kFormatExtensible) {
    // cbSize, valid bits, channel mask, then the sub-format GUID whose first two bytes are the tag.
    if (chunk.size() < 40) return std::nullopt;
    // The extensible header's 16 base bytes, cbSize, valid bits and channel mask take 24 bytes, so
    // the real tag starts there.
    tag = Read16(&chunk[24]);
  }
  if (tag != kFormatPcm) return std::nullopt;
  Format format;
  format.channels = Read16(&chunk[2]);
  std::uint32_t rate = Read32(&chunk[4]);
  format.bits = Read16(&chunk[14]);
  if (format.channels < 1 || format.channels > 2) return std::nullopt;
  if (format.bits != 8 && format.bits != 16) return std::nullopt;
  // The rate is checked while still unsigned, so the cast to int below cannot overflow.
  if (rate < kLowestRate || rate > kHighestRate) return std::nullopt;
  format.rate = static_cast<int>(rate);
  return format;
}

}  // namespace

std::optional<PcmSound> ReadWav(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  std::optional<Format> format;
  std::span<const std::uint8_t> data;
  bool have_data = false;
  std::size_t position = 12;
  while (position + 8 <= bytes.size()) {
    const std::uint8_t* header = bytes.data() + position;
    // A body is cut to the bytes that remain, so a truncated data chunk keeps what is present.
    std::size_t declared = Read32(header + 4);
    std::size_t available = bytes.size() - position - 8;
    std::span<const std::uint8_t> body = bytes.subspan(position + 8, std::min(declared, available));
    // Only the first format and data chunks count; a later duplicate is skipped, and an unplayable
    // format ends the read at once.
    if (std::memcmp(header, "fmt ", 4) == 0 && !format) {
      format = ReadFormat(body);
      if (!format) return std::nullopt;
    } else if (std::memcmp(header, "data", 4) == 0 && !have_data) {
      data = body;
      have_data = true;
    }
    // A chunk that reaches or passes the end is the last one; otherwise the next header follows
    // after an odd body's pad byte, and the loop condition stops a pad that runs past the end.
    if (declared >= available) break;
    position += 8 + declared + (declared & 1);
  }
  if (!format || !have_data) return std::nullopt;

  PcmSound sound;
  sound.rate = format->rate;
  sound.channels = format->channels;
  std::size_t sample_bytes = static_cast<std::size_t>(format->bits / 8);
  std::size_t frame_bytes = sample_bytes * static_cast<std::size_t>(format->channels);
  // A partial frame is dropped: 1001 bytes of 16-bit stereo, 4 bytes a frame, give 250 frames and
  // 500 samples.
  std::size_t frames = data.size() / frame_bytes;
  if (frames > kLongestSeconds * static_cast<std::size_t>(format->rate)) return std::nullopt;
  std::size_t count = frames * static_cast<std::size_t>(format->channels);
  sound.samples.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    if (sample_bytes == 1) {
      // 8-bit samples are unsigned around 128.
      sound.samples[k] = static_cast<std::int16_t>((data[k] - 128) * 256);
    } else {
      // The unsigned little-endian value cast to int16_t reads as a two's-complement sample.
      sound.samples[k] = static_cast<std::int16_t>(Read16(&data[2 * k]));
    }
  }
  return sound;
}

}  // namespace platform
