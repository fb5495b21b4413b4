// The real TERVALO in a window under Xvfb, worked with xdotool as a person works it: the reset key,
// 12.5 +, 3 x, the square root, power-off.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "emulator/key_codes.h"
#include "platform/text_page.h"
#include "window_test_support.h"

namespace {

using namespace window_test;
using platform::Rgb;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string Tape(const std::string& text) { return std::string(28 - text.size(), ' ') + text; }

bool SameImage(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

class Tervalo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(P101_DATA_DIR, directory.Path(), std::filesystem::copy_options::recursive);
    std::ofstream(directory.Path() / "p101.inf", std::ios::binary) << "2\r\nOFF\r\nOFF\r\nUNLOCK\r\n";
    click_map = Lines(ReadFile(directory.Path() / "form" / "p101.frm"));
    ASSERT_EQ(click_map.size(), 25u);
  }

  // Waits until the text page is up: the window no longer has the picture's 800x600 and start-up has
  // lit the red lamp.
  void WaitForKeyboard() {
    window = FindWindow("P101 EMULATOR for KUMBRA");
    const bool shown = Eventually([&] {
      auto [width, height] = WindowSize(window);
      if (width == 800 && height == 600) return false;
      const Image image = Screenshot(window);
      return Centre(image, 14, 68) == platform::EgaRgb(60);  // light red
    });
    ASSERT_TRUE(shown) << "the keyboard was not shown";
  }

  Rgb Centre(const Image& image, int row, int column) const {
    const double cell_width = image.width / 80.0;
    const double cell_height = image.height / 25.0;
    return image.At(static_cast<int>((column - 0.5) * cell_width),
                    static_cast<int>((row - 0.5) * cell_height));
  }

  // Clicks the cell that carries the code on the keyboard's click map, then waits until the window
  // shows the key's effect.
  void Click(char code) {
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
    const int x = static_cast<int>((column - 0.5) * width / 80.0);
    const int y = static_cast<int>((row - 0.5) * height / 25.0);
    RunCommand({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                std::to_string(y), "click", "1"});
    if (code == 'O') return;
    ASSERT_TRUE(Eventually([&] { return !SameImage(Screenshot(window), before); })) << "key " << code;
  }

  // Whether a cell of the paper holds ink (black) or is blank paper (light grey).
  bool Inked(const Image& image, int row, int column) const {
    const double cell_width = image.width / 80.0;
    const double cell_height = image.height / 25.0;
    for (int y = static_cast<int>((row - 1) * cell_height); y < static_cast<int>(row * cell_height); ++y) {
      for (int x = static_cast<int>((column - 1) * cell_width); x < static_cast<int>(column * cell_width);
           ++x) {
        const Rgb& pixel = image.At(x, y);
        if (pixel.red < 64 && pixel.green < 64 && pixel.blue < 64) return true;
      }
    }
    return false;
  }

  TempDirectory directory;
  std::vector<std::string> click_map;
  unsigned long window = 0;
};

TEST_F(Tervalo, ArithmeticOnTheTapeAndPowerOff) {
  Process tervalo({TERVALO_BINARY}, directory.Path(), {{"ALSOFT_DRIVERS", "null"}});
  WaitForKeyboard();
  for (char code : std::string("t12.5+3x") + kRoot) Click(code);

  // The root's result is the fifth line; it is on the paper once it is in the tape file.
  const std::filesystem::path tape = directory.Path() / "p101tape.prn";
  ASSERT_TRUE(Eventually([&] { return Lines(ReadFile(tape)).size() == 5; }));
  Image paper;
  ASSERT_TRUE(Eventually([&] {
    paper = Screenshot(window);
    return Inked(paper, 12, 28);
  })) << "the result line did not show";
  SavePng(paper, TERVALO_SHOT_PNG);
  EXPECT_TRUE(Inked(paper, 12, 33));   // A of "1.73 A"
  EXPECT_TRUE(Inked(paper, 11, 34));   // the root sign
  EXPECT_TRUE(Inked(paper, 9, 34));    // x
  EXPECT_TRUE(Inked(paper, 8, 28));    // 1 of 12.5
  EXPECT_FALSE(Inked(paper, 12, 10));  // blank paper
  EXPECT_FALSE(Inked(paper, 11, 33));
  EXPECT_EQ(Centre(paper, 12, 8), platform::EgaRgb(7));

  Click('O');
  EXPECT_EQ(tervalo.Wait(), std::optional<int>(0)) << tervalo.Transcript();

  const std::string blanks(21, ' ');
  const std::vector<std::string> expected = {
      Tape("12.5  +"),
      Tape("3  x"),
      std::string(20, ' ') + "37.50 A" + kDiamond,
      Tape(std::string(1, kRoot)),
      blanks + "1.73 A" + kDiamond,
  };
  EXPECT_EQ(Lines(ReadFile(directory.Path() / "p101tape.prn")), expected);
  EXPECT_EQ(ReadFile(directory.Path() / "p101.inf"), " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
}

}  // namespace
