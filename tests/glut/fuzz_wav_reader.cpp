// libFuzzer target: any bytes as a WAV file, and what it holds resampled to the device rate.
#include <cstddef>
#include <cstdint>

#include "platform/sound/audio_output.h"
#include "platform/sound/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<platform::PcmSound> sound = platform::ReadWav({data, size}, 44100);
  if (sound && sound->samples.size() < 100000) platform::Resample(*sound, 44100);
  return 0;
}
