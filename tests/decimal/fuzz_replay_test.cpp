// Replays generated inputs through the fuzz entry point, so that every build
// (the sanitizer build included) runs it; clang builds run the real fuzzer
// through run_fuzz.sh.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "decimal/decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(FuzzReplay, EveryOperationSurvivesArbitraryTexts) {
  std::mt19937 random(101);
  const std::string alphabet = "0123456789012345678900000.....---   |||||";
  std::uniform_int_distribution<int> length(0, 48);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::vector<uint8_t> input;
  for (int round = 0; round < 20000; ++round) {
    input.clear();
    input.push_back(static_cast<uint8_t>(round % 44));
    for (int k = 0; k < 4; ++k) input.push_back(static_cast<uint8_t>(byte(random)));
    const int n = length(random);
    for (int k = 0; k < n; ++k) {
      // Mostly number characters, now and then any byte.
      input.push_back(random() % 16 == 0 ? static_cast<uint8_t>(byte(random))
                                         : static_cast<uint8_t>(alphabet[pick(random)]));
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ASSERT_EQ(DecimalPrecision, 30) << "round " << round;
  }
}

}  // namespace
