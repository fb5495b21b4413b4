/*
 * Drives a real TERVALO window for the tests. SetUp copies the data and reads the three click
 * maps. Start runs the program and finds its window, and Launch also waits for the keyboard and
 * records page_size. CellPoint scales a map cell to window pixels with that size, so clicks need
 * Launch to have run first. Still and Centre read the screen back to check the result.
 */
#include "tervalo_window.h"

#include <cmath>

#include "support/files.h"

namespace window_test {

void TervaloWindowTest::SetUp() {
  test_support::CopyData(directory.Path());
  // The maps are read in the order of Map's values, which Cell uses as the index into maps.
  for (const char* file : {"p101.frm", "p101-1.frm", "p101-2.frm"}) {
    maps.push_back(test_support::ReadCrLfLines(directory.Path() / "form" / file));
    // Each map needs 25 rows, one for each row of the page.
    ASSERT_EQ(maps.back().size(), 25u) << file;
  }
}

void TervaloWindowTest::Start(const std::map<std::string, std::string>& environment,
                              const std::vector<std::string>& options,
                              const std::vector<std::string>& wrapper) {
  std::map<std::string, std::string> variables = {{"ALSOFT_DRIVERS", "null"}};
  // A range insert skips keys already present, so a caller's ALSOFT_DRIVERS cannot replace the
  // null driver.
  variables.insert(environment.begin(), environment.end());
  std::vector<std::string> arguments = wrapper;
  arguments.push_back(TERVALO_BINARY);
  arguments.insert(arguments.end(), options.begin(), options.end());
  tervalo = std::make_unique<Process>(arguments, directory.Path(), variables, errors);
  window = FindWindow("P101 EMULATOR for KUMBRA", other_window);
}

void TervaloWindowTest::Launch(const std::map<std::string, std::string>& environment,
                               const std::vector<std::string>& options,
                               const std::vector<std::string>& wrapper) {
  Start(environment, options, wrapper);
  ASSERT_TRUE(Eventually([&] {
    auto [width, height] = WindowSize(window);
    // While the window still has its starting 800x600 size the keyboard is not up, whatever colour
    // the cell shows.
    if (width == 800 && height == 600) return false;
    return Centre(Screenshot(window), 14, 68) == platform::EgaRgb(60);  // light red
  })) << "the keyboard was not shown";
  page_size = WindowSize(window);
}

std::string TervaloWindowTest::Errors() const {
  return std::filesystem::exists(errors) ? test_support::ReadFile(errors) : "";
}

std::pair<int, int> TervaloWindowTest::Cell(Map map, char code) const {
  const std::vector<std::string>& lines = maps.at(static_cast<std::size_t>(map));
  for (int row = 1; row <= static_cast<int>(lines.size()); ++row) {
    // The first row holding the code wins, and columns are counted from 1.
    const std::size_t at = lines[static_cast<std::size_t>(row - 1)].find(code);
    if (at != std::string::npos) return {row, static_cast<int>(at) + 1};
  }
  ADD_FAILURE() << "no cell carries " << code;
  return {1, 1};
}

std::pair<int, int> TervaloWindowTest::CellPoint(std::pair<int, int> cell) const {
  auto [width, height] = WindowSize(window);
  // Example: a 640x400 page in a 1200x500 window gives scale 1.25, an 800x500 page with its left
  // edge at 200, and cell (1,1) at (205, 10).
  const double scale =
      std::min(static_cast<double>(width) / page_size.first, static_cast<double>(height) / page_size.second);
  const double left = (width - std::lround(page_size.first * scale)) / 2;
  const double top = (height - std::lround(page_size.second * scale)) / 2;
  return {static_cast<int>(left + (cell.second - 0.5) * page_size.first * scale / 80.0),
          static_cast<int>(top + (cell.first - 0.5) * page_size.second * scale / 25.0)};
}

void TervaloWindowTest::ClickCell(std::pair<int, int> cell, int button) {
  auto [x, y] = CellPoint(cell);
  RunCommand({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
              std::to_string(y), "click", std::to_string(button)});
}

Image TervaloWindowTest::Still() const {
  std::optional<Image> still = StillScreenshot(window);
  // A window that never keeps still fails the test without stopping it, and the latest screenshot
  // is returned instead.
  EXPECT_TRUE(still) << "the window did not keep still";
  return still ? *still : Screenshot(window);
}

platform::Rgb TervaloWindowTest::Centre(const Image& image, int row, int column) {
  return image.At(static_cast<int>((column - 0.5) * image.width / 80.0),
                  static_cast<int>((row - 0.5) * image.height / 25.0));
}

}  // namespace window_test
