// How fast a running program goes: a counting loop of about 100,000 executed steps, run headless
// on ScriptedHost with the debug trace on and off, or (argument "window") in the real window.
// Prints the executed steps and steps per second; the last line of each run is
// "steps_per_second <mode> <figure>" for the script that compares the two.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/key_codes.h"
#include "platform/scripted_host.h"
#include "support/temp_directory.h"
#ifdef P101_WINDOW_BENCH
#include "platform/window/glut_host.h"
#endif

namespace {

// C counts down from 16667; each turn of the loop executes six steps (C↓, the constant 1, "-", C↨,
// C↓, /W). With the constant, C↑ and the first A/W the run executes 100,005 steps; it ends on the
// empty step after /W, which makes no closing pause (an "S" step would wait 0.4 s).
const std::string kUp(1, kArrowUp);
const std::string kDown(1, kArrowDown);
const std::vector<std::string> kProgram = {
    "AV",  "A/" + kUp,  "R/\xF6",   "Rx",         "Rx", "Rx",    "D" + kDown, "C" + kUp,
    "A/W", "C" + kDown, "A/" + kUp, "D/" + kDown, "-",  "C\x17", "C" + kDown, "/W",
};
constexpr long kExecutedSteps = 3 + 6 * 16667L;

// Starts the machine, places the program and runs it to its stop; returns the seconds it ran.
double RunProgram(Emulator& emulator) {
  emulator.StartUp();
  emulator.ExecuteKey("t");
  Machine& machine = emulator.machine();
  for (std::size_t i = 0; i < kProgram.size(); ++i)
    machine.ProgramMemory[static_cast<int>(i) + 1] = kProgram[i];
  const auto start = std::chrono::steady_clock::now();
  emulator.ExecuteKey("V");
  while (machine.Running != kFalse && emulator.Pass()) {
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  if (machine.ErrorState != 0 || machine.InstructionPointer != static_cast<int>(kProgram.size()) + 1) {
    throw std::runtime_error("the program did not run to its stop");
  }
  return seconds.count();
}

void Report(std::string_view mode, double seconds) {
  const double speed = static_cast<double>(kExecutedSteps) / seconds;
  std::printf("%-16s %ld steps in %.3f s: %.0f steps/s\n", std::string(mode).c_str(), kExecutedSteps, seconds,
              speed);
  std::printf("steps_per_second %s %.0f\n", std::string(mode).c_str(), speed);
}

void Headless(bool trace) {
  test_support::DataWorkingDirectory directory("p101-run-speed");
  platform::ScriptedHost host;
  host.SetCommandLine(trace ? "" : "/NODEBUG");
  Emulator emulator(host);
  const double seconds = RunProgram(emulator);
  if (trace) {
    long lines = 0;
    std::FILE* debug = std::fopen("p101dbg.prn", "rb");
    for (int c; debug != nullptr && (c = std::fgetc(debug)) != EOF;) lines += c == '\n';
    if (debug != nullptr) std::fclose(debug);
    if (lines != kExecutedSteps) throw std::runtime_error("the trace does not hold one line per step");
  }
  Report(trace ? "headless-trace" : "headless-notrace", seconds);
}

#ifdef P101_WINDOW_BENCH
int Window(int argc, char** argv) {
  test_support::DataWorkingDirectory directory("p101-run-speed");
  platform::GlutHost host(argc, argv);
  Emulator emulator(host);
  Report("window-trace", RunProgram(emulator));
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc > 1 && std::string_view(argv[1]) == "window") {
#ifdef P101_WINDOW_BENCH
      return Window(argc - 1, argv + 1);
#else
      std::fprintf(stderr, "run_speed: built without the window host\n");
      return 2;
#endif
    }
    std::printf("goal: at least 300000 steps/s headless with the trace on\n");
    Headless(true);
    Headless(false);
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "run_speed: %s\n", failure.what());
    return 1;
  }
}
