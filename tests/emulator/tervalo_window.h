// The fixture of the tests that work the real TERVALO in a window under Xvfb with xdotool: a
// working directory with a copy of data/, the click maps, the program started with its keyboard
// shown, and clicks on the cells the click maps name.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/text_page.h"
#include "window_test_support.h"

namespace window_test {

// The click maps: the calculator, the calculator with the menu open, the card-number keypad.
enum class Map { kCalculator, kMenu, kKeypad };

class TervaloWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Starts TERVALO (sound on OpenAL Soft's null driver, plus the given variables) with the command
  // line options, through the command words of the wrapper (such as prlimit's) when given, its
  // standard error to the file `errors`; returns once its window is there.
  void Start(const std::map<std::string, std::string>& environment = {},
             const std::vector<std::string>& options = {}, const std::vector<std::string>& wrapper = {});
  // Start, then waits until the keyboard is up: the window has left the picture's 800x600 and
  // start-up has lit the red lamp.
  void Launch(const std::map<std::string, std::string>& environment = {},
              const std::vector<std::string>& options = {}, const std::vector<std::string>& wrapper = {});
  // What TERVALO has written to its standard error so far.
  std::string Errors() const;

  // The cell (row, column) of the map that carries the code.
  std::pair<int, int> Cell(Map map, char code) const;
  // The centre of the cell in window pixels, the page scaled to the window with its proportions
  // kept and centred, as TERVALO draws it.
  std::pair<int, int> CellPoint(std::pair<int, int> cell) const;
  // Clicks the mouse button on the centre of the cell.
  void ClickCell(std::pair<int, int> cell, int button = 1);
  // The window's picture once it has kept still: the action on screen has ended.
  Image Still() const;
  // The colour at the centre of a cell of the 80x25 page in a screenshot.
  static platform::Rgb Centre(const Image& image, int row, int column);

  TempDirectory directory{"p101-tervalo"};
  TempDirectory error_directory{"p101-errors"};
  std::filesystem::path errors = error_directory.Path() / "stderr.txt";
  std::vector<std::vector<std::string>> maps;
  std::unique_ptr<Process> tervalo;
  unsigned long window = 0;
  // The window of another TERVALO still running, which Start passes over; 0 when there is none.
  unsigned long other_window = 0;
  std::pair<int, int> page_size;  // the window's size when the keyboard first shows: the page's
};

}  // namespace window_test
