#include "tervalo_window.h"

#include "support/files.h"

namespace window_test {

void TervaloWindowTest::SetUp() {
  test_support::CopyData(directory.Path());
  for (const char* file : {"p101.frm", "p101-1.frm", "p101-2.frm"}) {
    maps.push_back(test_support::ReadCrLfLines(directory.Path() / "form" / file));
    ASSERT_EQ(maps.back().size(), 25u) << file;
  }
}

void TervaloWindowTest::Launch(const std::map<std::string, std::string>& environment) {
  std::map<std::string, std::string> variables = {{"ALSOFT_DRIVERS", "null"}};
  variables.insert(environment.begin(), environment.end());
  tervalo = std::make_unique<Process>(std::vector<std::string>{TERVALO_BINARY}, directory.Path(), variables);
  window = FindWindow("P101 EMULATOR for KUMBRA");
  ASSERT_TRUE(Eventually([&] {
    auto [width, height] = WindowSize(window);
    if (width == 800 && height == 600) return false;
    return Centre(Screenshot(window), 14, 68) == platform::EgaRgb(60);  // light red
  })) << "the keyboard was not shown";
}

std::pair<int, int> TervaloWindowTest::Cell(Map map, char code) const {
  const std::vector<std::string>& lines = maps.at(static_cast<std::size_t>(map));
  for (int row = 1; row <= static_cast<int>(lines.size()); ++row) {
    const std::size_t at = lines[static_cast<std::size_t>(row - 1)].find(code);
    if (at != std::string::npos) return {row, static_cast<int>(at) + 1};
  }
  ADD_FAILURE() << "no cell carries " << code;
  return {1, 1};
}

void TervaloWindowTest::ClickCell(std::pair<int, int> cell, int button) {
  auto [width, height] = WindowSize(window);
  const int x = static_cast<int>((cell.second - 0.5) * width / 80.0);
  const int y = static_cast<int>((cell.first - 0.5) * height / 25.0);
  RunCommand({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
              std::to_string(y), "click", std::to_string(button)});
}

platform::Rgb TervaloWindowTest::Centre(const Image& image, int row, int column) {
  return image.At(static_cast<int>((column - 0.5) * image.width / 80.0),
                  static_cast<int>((row - 0.5) * image.height / 25.0));
}

}  // namespace window_test
