// A small reader of WAV sound files: PCM samples of 8 or 16 bits, mono or stereo, at 8,000 to
// 192,000 frames per second and at most five minutes long, in the plain or the extensible format
// header. Nothing else is a sound anyone plays: a rate of 1 Hz would make one key take hours.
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
