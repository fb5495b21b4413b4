// What a manual key costs the emulator headless, and how soon after the start-up picture the first
// key is accepted. Runs on ScriptedHost in a temporary copy of data/.
//
// Key costs leave out the pauses: the scripted timer advances a whole second per read, so each busy
// wait ends at its second read. The start-up figure counts the real computing time of start-up and
// the first key plus the waits it makes after the picture (the status panel's 0.3 s), on a timer
// that advances as the real one does, in ticks of 1/18.2 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/key_codes.h"
#include "platform/scripted_host.h"
#include "support/temp_directory.h"

namespace {

constexpr double kPictureSeconds = 5.0;
constexpr double kStartClock = 12 * 3600.0;

// Clicks the keys of `codes` in turn, each as one manual main-loop pass.
void ClickKeys(benchmark::State& state, const std::vector<std::string>& codes, const std::string& a = "0") {
  test_support::DataWorkingDirectory directory("p101-bench");
  platform::ScriptedHost host;
  Emulator emulator(host);
  emulator.StartUp();
  host.SetTimerReadStep(1.0);
  emulator.ExecuteKey("t");
  emulator.machine().A() = a;

  // The cell of each key on the keyboard's click map.
  std::vector<std::pair<int, int>> cells;
  for (const std::string& code : codes) {
    for (int row = 1; row <= 25; ++row) {
      const std::size_t column = emulator.machine().ClickMap[row].find(code);
      if (column != std::string::npos) {
        cells.emplace_back(row, static_cast<int>(column) + 1);
        break;
      }
    }
  }
  if (cells.size() != codes.size()) {
    state.SkipWithError("a key is missing from the click map");
    return;
  }

  std::size_t next = 0;
  for (auto _ : state) {
    host.PushMouse(cells[next].first, cells[next].second, 1);
    emulator.Pass();
    next = (next + 1) % cells.size();
    if (emulator.machine().ErrorState != 0) emulator.ExecuteKey("L");
    host.ClearEvents();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DigitKey(benchmark::State& state) {
  ClickKeys(state, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"});
}
void BM_EntryAndAddition(benchmark::State& state) { ClickKeys(state, {"1", "2", ".", "5", "+"}); }
// A stays 1.5 and 3: twice, then halved.
void BM_MultiplicationAndDivision(benchmark::State& state) {
  ClickKeys(state, {"2", "x", "2", std::string(1, kDivide)}, "1.5");
}
void BM_SquareRoot(benchmark::State& state) { ClickKeys(state, {"2", std::string(1, kRoot)}); }
void BM_RegisterLetter(benchmark::State& state) { ClickKeys(state, {"B", "C"}); }

// Start-up after the picture and the first "t", until the executor has accepted it.
void BM_StartUpToFirstKey(benchmark::State& state) {
  test_support::DataWorkingDirectory directory("p101-bench");
  double waited = 0;
  for (auto _ : state) {
    platform::ScriptedHost host;
    host.SetClock(kStartClock);
    host.SetTimerReadStep(1 / 18.2 / 4);
    Emulator emulator(host);
    emulator.StartUp();
    waited = host.Clock() - kStartClock - kPictureSeconds;
    emulator.ExecuteKey("t");
    if (emulator.machine().ResetPending != kFalse) state.SkipWithError("the first key was not accepted");
  }
  state.counters["waits_after_picture_s"] = waited;
}

BENCHMARK(BM_DigitKey);
BENCHMARK(BM_EntryAndAddition);
BENCHMARK(BM_MultiplicationAndDivision);
BENCHMARK(BM_SquareRoot);
BENCHMARK(BM_RegisterLetter);
BENCHMARK(BM_StartUpToFirstKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
