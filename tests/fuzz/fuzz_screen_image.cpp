// Screen-image loader: any bytes either load or fail with error 54, and never change the page size.
#include <cstdint>
#include <cstdlib>

#include "platform/runtime_error.h"
#include "platform/text/text_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::TextPage page;
  try {
    page.LoadImageData({data, size});
  } catch (const platform::RuntimeError& error) {
    if (error.number != platform::kBadFileMode) std::abort();
  }
  if (page.Bytes().size() != 4000) std::abort();
  return 0;
}
