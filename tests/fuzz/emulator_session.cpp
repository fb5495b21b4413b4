/*
 * Runs the emulator under a scripted host for the fuzz targets and puts the working directory back
 * after each run. SetUp reads the three committed click maps and records every regular file under
 * the current directory into one shared State. Run turns each click into the cell that carries its
 * code, queues the presses and an idle stretch, and drives main-loop passes until the host reports
 * the window closed or the pass limit is reached. Restore then deletes new files and rewrites
 * changed or missing ones. SetUp must run before Original or Run.
 */
#include "emulator_session.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "emulator/emulator.h"
#include "platform/host.h"
#include "platform/scripted_host.h"
#include "support/files.h"
#include "support/temp_directory.h"

namespace emulator_fuzz {
namespace {

// Caps the main loop, so a program that never ends or never goes idle still lets the run finish.
constexpr int kPassLimit = 2000;
// Busy waits end after a few timer reads.
constexpr double kTimerReadStep = 0.05;

struct State {
  test_support::DataWorkingDirectory directory{"p101-fuzz-emulator"};
  std::vector<std::vector<std::string>> maps;
  std::map<std::filesystem::path, std::string> originals;
};

std::optional<State> state;

// Finds the first row holding the code and returns 1-based coordinates: the code at index 7 of
// line index 2 gives (3, 8). It throws when no line carries it.
std::pair<int, int> CellOf(Map map, char code) {
  const std::vector<std::string>& lines = state->maps.at(static_cast<std::size_t>(map));
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const std::size_t column = lines[row].find(code);
    if (column != std::string::npos) return {static_cast<int>(row) + 1, static_cast<int>(column) + 1};
  }
  throw std::logic_error(std::string("no cell carries ") + code);
}

// Removes the files the run made and writes back the ones it changed or removed.
void Restore() {
  // New files are collected first and removed after the walk, so nothing is deleted while the
  // directory iterator is still running.
  std::vector<std::filesystem::path> made;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (entry.is_regular_file() && !state->originals.contains(entry.path())) made.push_back(entry.path());
  }
  for (const std::filesystem::path& file : made) std::filesystem::remove(file);
  for (const auto& [file, bytes] : state->originals) {
    // Only missing or differing files are rewritten.
    if (!std::filesystem::exists(file) || test_support::ReadFile(file) != bytes) {
      test_support::WriteFile(file, bytes);
    }
  }
}

}  // namespace

void SetUp() {
  // Replaces any earlier State, so the snapshot below reflects the files as they are now.
  state.emplace();
  for (const char* map : {"form/p101.frm", "form/p101-1.frm", "form/p101-2.frm"}) {
    state->maps.push_back(test_support::ReadCrLfLines(map));
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (entry.is_regular_file()) state->originals[entry.path()] = test_support::ReadFile(entry.path());
  }
}

const std::string& Original(const std::string& name) {
  return state->originals.at(std::filesystem::path(".") / name);
}

void Run(const std::vector<Click>& clicks, int idle_reads) {
  {
    // The inner scope destroys the host and the emulator before Restore touches the files.
    platform::ScriptedHost host;
    host.SetTimerReadStep(kTimerReadStep);
    Emulator emulator(host);
    try {
      emulator.StartUp();
      for (const Click& click : clicks) {
        const auto [row, column] = CellOf(click.map, click.code);
        host.PushMouse(row, column, 1);
      }
      // One press-free read at cell (1, 1), repeated idle_reads times, after the clicks.
      host.PushMouse(1, 1, 0, idle_reads);
      host.SetCloseWhenIdle(true);
      // The loop stops as soon as Pass returns false.
      for (int pass = 0; pass < kPassLimit && emulator.Pass(); ++pass) {
      }
    } catch (const platform::WindowClosed&) {
    }
  }
  Restore();
}

}  // namespace emulator_fuzz
