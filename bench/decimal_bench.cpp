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

// Each benchmark hands its operands to one decimal operation through this loop. The copies are
// made once, outside the timed loop, and the operation may rewrite them. These constants are
// canonical, and a canonical operand comes back from each call as it went in, so every iteration
// works on the same values.
void Run(benchmark::State& state, Operation operation, const std::string& a_text, const std::string& b_text) {
  std::string a = a_text, b = b_text, c;
  for (auto _ : state) {
    operation(a, b, c);
    // Keeps the result observable so the optimiser cannot drop the call.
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

// The long loops, timed from their start values; the constants are computed
// afresh each time (cache cleared).
void BM_Root(benchmark::State& state, const std::string& x_text) {
  std::string x, n, r;
  for (auto _ : state) {
    // Both inputs are set afresh on each pass, so every iteration starts from the same text
    // whatever DecimalRoot leaves behind; an n of "2" makes it a square root.
    x = x_text;
    n.assign(1, '2');
    DecimalRoot(x, n, r);
    benchmark::DoNotOptimize(r.data());
  }
}

void BM_Series(benchmark::State& state, void (*series)(std::string&, std::string&),
               const std::string& x_text) {
  std::string x, r;
  for (auto _ : state) {
    // Empties all 15 slots, so Exp_1 and Ln_2 compute e and ln 2 instead of taking them from the
    // cache.
    for (std::string& slot : DecimalConstants) slot.clear();
    x = x_text;
    series(x, r);
    benchmark::DoNotOptimize(r.data());
  }
}

BENCHMARK(BM_Add);
BENCHMARK(BM_Subtract);
BENCHMARK(BM_Multiply_30x8);
BENCHMARK(BM_Multiply_30x9);
BENCHMARK(BM_Multiply_30x30);
BENCHMARK(BM_Divide_30by8);
BENCHMARK(BM_Divide_30by9);
BENCHMARK(BM_Divide_30by30);
BENCHMARK_CAPTURE(BM_Root, 2, std::string("2"));
// A 23-character integer, ten to the power 22, whose square root is ten to the power 11.
BENCHMARK_CAPTURE(BM_Root, 1e22, std::string("10000000000000000000000"));
BENCHMARK_CAPTURE(BM_Series, Exp_1, DecimalExp, std::string("1"));
BENCHMARK_CAPTURE(BM_Series, Ln_2, DecimalLn, std::string("2"));
// ln 1000 has no cache slot, so its series runs in full; it is reported in milliseconds.
BENCHMARK_CAPTURE(BM_Series, Ln_1000, DecimalLn, std::string("1000"))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
