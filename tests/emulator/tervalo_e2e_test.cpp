// The real TERVALO in a window under Xvfb, worked with xdotool as a person works it: the reset key,
// 12.5 +, 3 x, the square root, power-off.
#include <gtest/gtest.h>

#include "emulator/key_codes.h"
#include "platform/text_page.h"
#include "support/files.h"
#include "tervalo_window.h"

namespace {

using namespace window_test;
using platform::Rgb;
using test_support::ReadCrLfLines;
using test_support::ReadFile;
using test_support::WriteFile;

std::string Tape(const std::string& text) { return std::string(28 - text.size(), ' ') + text; }

class Tervalo : public TervaloWindowTest {
 protected:
  void SetUp() override {
    TervaloWindowTest::SetUp();
    WriteFile(directory.Path() / "p101.inf", "2\r\nOFF\r\nOFF\r\nUNLOCK\r\n");
  }

  // Clicks the cell that carries the code on the keyboard's click map, then waits until the window
  // shows the key's effect.
  void Click(char code) {
    const Image before = Screenshot(window);
    ClickCell(Cell(Map::kCalculator, code));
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
};

TEST_F(Tervalo, ArithmeticOnTheTapeAndPowerOff) {
  Launch();
  for (char code : std::string("t12.5+3x") + kRoot) Click(code);

  // The root's result is the fifth line; it is on the paper once it is in the tape file.
  const std::filesystem::path tape = directory.Path() / "p101tape.prn";
  ASSERT_TRUE(Eventually([&] { return ReadCrLfLines(tape).size() == 5; }));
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
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0)) << tervalo->Transcript();

  const std::string blanks(21, ' ');
  const std::vector<std::string> expected = {
      Tape("12.5  +"),
      Tape("3  x"),
      std::string(20, ' ') + "37.50 A" + kDiamond,
      Tape(std::string(1, kRoot)),
      blanks + "1.73 A" + kDiamond,
  };
  EXPECT_EQ(ReadCrLfLines(directory.Path() / "p101tape.prn"), expected);
  EXPECT_EQ(ReadFile(directory.Path() / "p101.inf"), " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
}

}  // namespace
