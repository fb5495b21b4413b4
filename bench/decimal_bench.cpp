// Times the decimal library's operations; bench/decimal_compare sets the
// figures beside CPython's decimal module and beside one 30-digit division.
#include <benchmark/benchmark.h>

#include <string>

#include "decimal/decimal.h"

namespace {

// 30-digit operands, and divisors/multipliers around the 8/9-digit threshold.
const std::string kA = "123456789012345.678901234567891";
const std::string kB = "987654321098765.432109876543211";
const std::string kEight = "98765.432";
const std::string kNine = "987654.321";

using Operation = void (*)(std::string&, std::string&, std::string&);

void Run(benchmark::State& state, Operation operation, const std::string& a_text, const std::string& b_text) {
  std::string a = a_text, b = b_text, c;
  for (auto _ : state) {
    operation(a, b, c);
    benchmark::DoNotOptimize(c.data());
  }
}

void BM_Add(benchmark::State& state) { Run(state, DecimalAdd, kA, kB); }
void BM_Subtract(benchmark::State& state) { Run(state, DecimalSubtract, kA, kB); }
void BM_Multiply_30x8(benchmark::State& state) { Run(state, DecimalMultiply, kA, kEight); }
void BM_Multiply_30x9(benchmark::State& state) { Run(state, DecimalMultiply, kA, kNine); }
void BM_Multiply_30x30(benchmark::State& state) { Run(state, DecimalMultiply, kA, kB); }
void BM_Divide_30by8(benchmark::State& state) { Run(state, DecimalDivide, kA, kEight); }
void BM_Divide_30by9(benchmark::State& state) { Run(state, DecimalDivide, kA, kNine); }
void BM_Divide_30by30(benchmark::State& state) { Run(state, DecimalDivide, kA, kB); }

BENCHMARK(BM_Add);
BENCHMARK(BM_Subtract);
BENCHMARK(BM_Multiply_30x8);
BENCHMARK(BM_Multiply_30x9);
BENCHMARK(BM_Multiply_30x30);
BENCHMARK(BM_Divide_30by8);
BENCHMARK(BM_Divide_30by9);
BENCHMARK(BM_Divide_30by30);

}  // namespace

BENCHMARK_MAIN();
