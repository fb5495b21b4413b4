// libFuzzer target: any bytes as the start-up picture.
#include <cstddef>
#include <cstdint>

#include "platform/window/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::DecodePicture({data, size});
  return 0;
}
