// A small reader of WAV sound files: PCM samples of 8 or 16 bits, mono or stereo, any rate, in
// the plain or the extensible format header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

struct PcmSound {
  int rate = 0;                       // frames per second
  int channels = 0;                   // 1 or 2
  std::vector<std::int16_t> samples;  // interleaved, channels per frame
};

// The samples of a WAV file's bytes, 8-bit samples widened to 16 bits; nothing when the bytes
// are not such a file. A data chunk that claims more bytes than the file holds is cut to the
// whole frames present.
std::optional<PcmSound> ReadWav(std::span<const std::uint8_t> bytes);

}  // namespace platform
