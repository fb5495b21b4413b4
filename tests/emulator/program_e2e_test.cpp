// The real TERVALO under Xvfb, worked with xdotool: a short program recorded with clicks, listed
// with Print Program, started with "S", stopped with the right button; checked on the tape file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "emulator/key_codes.h"
#include "window_test_support.h"

namespace {

using namespace window_test;

std::vector<std::string> TapeFileLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(all.substr(start, end - start));
  }
  return lines;
}

std::string Line(const std::string& text) { return std::string(28 - text.size(), ' ') + text; }

class TervaloProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(P101_DATA_DIR, directory.Path(), std::filesystem::copy_options::recursive);
    std::ofstream(directory.Path() / "p101.inf", std::ios::binary) << " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n";
    std::ifstream map(directory.Path() / "form" / "p101.frm", std::ios::binary);
    for (std::string line; std::getline(map, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      click_map.push_back(line);
    }
    ASSERT_EQ(click_map.size(), 25u);
  }

  // Waits for the keyboard screen: the window has left the picture's 800x600 size and the page
  // shows the red lamp of the power-on state.
  void WaitForKeyboard() {
    window = FindWindow("P101 EMULATOR for KUMBRA");
    ASSERT_TRUE(Eventually([&] {
      auto [width, height] = WindowSize(window);
      if (width == 800 && height == 600) return false;
      const Image image = Screenshot(window);
      const double cell_width = image.width / 80.0;
      const double cell_height = image.height / 25.0;
      return image.At(static_cast<int>(67.5 * cell_width), static_cast<int>(13.5 * cell_height)) ==
             platform::EgaRgb(60);
    })) << "the keyboard was not shown";
  }

  // Presses a mouse button on the key with the code. A key that changes the screen is waited for;
  // any other gets the executor's pause of 0.4 s and some room.
  void Press(char code, bool changes_screen, int button = 1) {
    int row = 0;
    int column = 0;
    for (int r = 1; r <= 25 && row == 0; ++r) {
      const std::size_t at = click_map[static_cast<std::size_t>(r - 1)].find(code);
      if (at != std::string::npos) {
        row = r;
        column = static_cast<int>(at) + 1;
      }
    }
    ASSERT_NE(row, 0) << "no key " << code;
    const Image before = Screenshot(window);
    auto [width, height] = WindowSize(window);
    RunCommand({"xdotool", "mousemove", "--window", std::to_string(window),
                std::to_string(static_cast<int>((column - 0.5) * width / 80.0)),
                std::to_string(static_cast<int>((row - 0.5) * height / 25.0)), "click",
                std::to_string(button)});
    if (changes_screen) {
      ASSERT_TRUE(Eventually([&] {
        const Image now = Screenshot(window);
        return now.pixels != before.pixels;
      })) << "key "
          << code;
    }
    std::this_thread::sleep_for(700ms);
  }

  TempDirectory directory;
  std::vector<std::string> click_map;
  unsigned long window = 0;
};

TEST_F(TervaloProgram, RecordListRunAndStopAProgram) {
  Process tervalo({TERVALO_BINARY}, directory.Path(), {{"ALSOFT_DRIVERS", "null"}});
  WaitForKeyboard();
  Press('t', true);

  // Record AV, +, V: a loop that adds M to A for ever.
  Press('r', true);
  Press('A', false);
  Press('V', true);
  Press('+', true);
  Press('V', true);
  Press('r', true);

  // List it from its first step, then switch Print Program off again.
  Press('p', true);
  Press('*', true);
  Press('p', true);

  // Key 1 and start at the current step, the V, which jumps to AV.
  Press('1', true);
  Press('S', true);
  std::this_thread::sleep_for(1s);
  Press('S', true, 3);  // the right button stops the run: the lock field shows UNLOCK again

  // Stopped: the keys act again, and A holds as many ones as the loop added.
  Press('A', false);
  Press(kDiamond, true);
  Press('O', false);
  EXPECT_EQ(tervalo.Wait(), std::optional<int>(0)) << tervalo.Transcript();

  const std::vector<std::string> tape = TapeFileLines(directory.Path() / "p101tape.prn");
  ASSERT_EQ(tape.size(), 9u);
  const std::vector<std::string> expected = {
      Line("001  AV"), Line("002  M+"), Line("003  MV"), Line("001  AV"),
      Line("002   +"), Line("003   V"), Line("S "),      Line(" 1  S"),
  };
  EXPECT_EQ(std::vector<std::string>(tape.begin(), tape.begin() + 8), expected);
  // The sum of the ones: a whole number laid into the mask of two decimals, then A and the diamond.
  const std::string& sum = tape[8];
  ASSERT_EQ(sum.size(), 28u);
  EXPECT_EQ(sum.substr(22), std::string(".00 A") + kDiamond) << sum;
  const std::size_t digits = sum.find_first_not_of(' ');
  ASSERT_LT(digits, 22u) << sum;
  EXPECT_EQ(sum.find_first_not_of("0123456789", digits), 22u) << sum;
  EXPECT_GT(std::stoll(sum.substr(digits, 22 - digits)), 100) << sum;
}

}  // namespace
