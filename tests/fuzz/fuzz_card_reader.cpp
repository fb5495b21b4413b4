// Card reader: any bytes in a card file are read through the card slot, or fail as the reader's own
// failures do, and the program they load then runs for a while. The first byte sets the
// configuration: bit 0 Print Program (the card goes to steps 72 to 120), bits 1 to 4 the decimal
// wheel; the rest is the card, read as card 1.
#include <cstddef>
#include <cstdint>
#include <string>

#include "emulator_session.h"
#include "support/files.h"

using emulator_fuzz::Click;
using emulator_fuzz::Map;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  emulator_fuzz::SetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int print_program = data[0] & 1;
  const int wheel = (data[0] >> 1) & 15;
  test_support::WriteFile("p101.inf", " " + std::to_string(wheel) + " \r\nOFF\r\n" +
                                          (print_program ? "ON" : "OFF") + "\r\nUNLOCK\r\n");
  test_support::WriteFile("schede/p101card.001",
                          std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  // Power on, the card slot, card number 1 and OK, then a start at the step the card left.
  emulator_fuzz::Run({{Map::kCalculator, 't'},
                      {Map::kCalculator, ';'},
                      {Map::kKeypad, '1'},
                      {Map::kKeypad, 'R'},
                      {Map::kCalculator, 'S'}},
                     200);
  return 0;
}
