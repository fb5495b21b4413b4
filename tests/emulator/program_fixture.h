// Helpers for the tests of programs: placing or recording steps, starting runs, expected tape lines
// and instruction times.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "emulator_fixture.h"

// Operation codes as one-character texts, for building steps: "B" + kUp is B↑.
inline const std::string kUp(1, kArrowUp);
inline const std::string kDown(1, kArrowDown);
inline const std::string kSwap(1, kArrowUpDown);
inline const std::string kPrint(1, kDiamond);
inline const std::string kSqrt(1, kRoot);
inline const std::string kConstant = "A/" + kUp;

class ProgramTest : public EmulatorTest {
 protected:
  // Start-up with the given decimal wheel, both switches off and the keyboard unlocked, then "t".
  void StartWithWheel(int wheel) {
    WriteConfiguration(" " + std::to_string(wheel) + " ", "OFF", "OFF", "UNLOCK");
    StartReady();
  }

  // Writes the steps into program memory from step `first` on.
  void Place(const std::vector<std::string>& steps, int first = 1) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      machine().ProgramMemory[first + static_cast<int>(i)] = steps[i];
    }
  }

  // Records the steps as a person does: Record Program on, each step's keys, Record Program off.
  void Record(const std::vector<std::string>& steps) {
    Click("r");
    for (const std::string& step : steps) Keys(step);
    Click("r");
  }

  // Keys a number and presses "S" to go on, then runs until the program stops again.
  void Answer(std::string_view number) {
    Keys(number);
    Click("S");
    RunToStop();
  }

  // A tape line as the tape file holds it: the text right-aligned in 28 characters.
  static std::string Line(std::string_view text) {
    return std::string(28 - text.size(), ' ') + std::string(text);
  }

  // A value as the print mask of the wheel lays it out: right-aligned in 25 characters.
  static std::string Masked(std::string_view digits) {
    return std::string(25 - digits.size(), ' ') + std::string(digits);
  }

  // The simulated milliseconds of the transfer and clear instructions at a wheel.
  static double TransferTime(int wheel) { return (wheel * 23.0 / 15.0 + 24.0) * 2.2 + 2.2; }

  // Tape file lines from the given index on.
  static std::vector<std::string> TapeLinesFrom(std::size_t first) {
    std::vector<std::string> lines = TapeLines();
    if (first >= lines.size()) return {};
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
  }
};
