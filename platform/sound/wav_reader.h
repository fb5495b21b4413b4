// A small reader of WAV sound files: PCM samples of 8 or 16 bits, mono or stereo, at 8,000 to
// 192,000 frames per second, in the plain or the extensible format header. Nothing else is a sound
// anyone plays: a rate of 1 Hz would make one key take hours.
//
// The sounds are key, printer and card noises, opened when they are played: a sound whose
// samples would take more than kLargestSoundBytes is refused as well, so that no sound holds up a
// key or fills the memory. Its size counts 16-bit samples at its own rate or at the rate it is
// played at, whichever is higher, as it is held at both on its way to the sound output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// 2 MiB: about 11 seconds of stereo, or 22 of mono, at 48,000 Hz; the data's longest sound lasts
// 0.85 s. Reading, converting and loading a sound this large takes about a tenth of a second.
inline constexpr std::size_t kLargestSoundBytes = std::size_t{2} << 20;

struct PcmSound {
  int rate = 0;                       // frames per second
  int channels = 0;                   // 1 or 2
  std::vector<std::int16_t> samples;  // interleaved, channels per frame
};

// The samples of a WAV file's bytes, 8-bit samples widened to 16 bits, for playing at
// `play_rate` (0: at the sound's own rate); nothing when the bytes are not such a file or its
// samples are too large. A data chunk that claims more bytes than the file holds is cut to the
// whole frames present.
std::optional<PcmSound> ReadWav(std::span<const std::uint8_t> bytes, int play_rate);

// The same for a regular file. Its chunk headers are read first, and its samples only when the
// headers describe a sound that is not refused.
std::optional<PcmSound> ReadWavFile(const std::string& path, int play_rate);

}  // namespace platform
