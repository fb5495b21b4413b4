// Line and field reader: every read either consumes input or fails with error 62 at the end, and
// what it returns obeys the reading rules.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/files/files.h"
#include "platform/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses line or field reads, one bit per read.
  unsigned choices = data[0];
  platform::TextReader reader(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  for (std::size_t reads = 0; reads <= size; ++reads) {
    bool was_at_end = reader.AtEnd();
    bool by_line = (choices >> (reads % 8)) & 1;
    std::string text;
    try {
      text = by_line ? reader.ReadLine() : reader.ReadField();
    } catch (const platform::RuntimeError& error) {
      if (error.number != platform::kInputPastEnd) std::abort();
      return 0;
    }
    if (was_at_end) std::abort();  // a read at the end must fail
    if (by_line && text.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  std::abort();  // every read consumes at least one byte, so the data must have run out
}
