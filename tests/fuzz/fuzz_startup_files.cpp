// Start-up readers: any bytes in the configuration, one of the three click maps or the menu file
// give a start-up that completes or stops as the error handler says, and the clicks that follow
// (power on, a sum, the menu open and closed, the card slot) act on whatever the files say. The first
// byte picks the file (its value modulo 5) and how the rest goes over it: with bit 7 set the rest
// replaces its start and the committed bytes after it stay, so most of the file is still well formed;
// otherwise the rest is the whole file.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "emulator_session.h"
#include "support/files.h"

using emulator_fuzz::Click;
using emulator_fuzz::Map;

namespace {

constexpr const char* kFiles[] = {"p101.inf", "form/p101.frm", "form/p101-1.frm", "form/p101-2.frm",
                                  "p101.mnu"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  emulator_fuzz::SetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* file = kFiles[(data[0] & 0x7F) % std::size(kFiles)];
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 0x80) {
    const std::string& committed = emulator_fuzz::Original(file);
    if (bytes.size() < committed.size()) bytes += committed.substr(bytes.size());
  }
  test_support::WriteFile(file, bytes);
  emulator_fuzz::Run({{Map::kCalculator, 't'},
                      {Map::kCalculator, '1'},
                      {Map::kCalculator, '+'},
                      {Map::kCalculator, '='},
                      {Map::kMenu, '&'},
                      {Map::kCalculator, ';'},
                      {Map::kKeypad, '2'},
                      {Map::kKeypad, 'R'}},
                     50);
  return 0;
}
