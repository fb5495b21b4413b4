// The real TERVALO in a window under Xvfb, worked with xdotool as a person works it: the reset key,
// 12.5 +, 3 x, the square root, power-off; clicks faster than the keys' pause, clicks beside the
// page of a resized window, and a window destroyed from outside.
#include <gtest/gtest.h>

#include "emulator/key_codes.h"
#include "platform/text/text_page.h"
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

// Six digits 0.12 s apart and "+": most arrive while the machine pauses 0.4 s after a key, and
// each counts, in order.
TEST_F(Tervalo, EveryClickCountsInOrderEvenDuringThePauseAfterAKey) {
  Launch();
  Click('t');
  std::vector<std::string> clicks = {"xdotool"};
  for (char code : std::string("123456+")) {
    auto [x, y] = CellPoint(Cell(Map::kCalculator, code));
    clicks.insert(clicks.end(), {"mousemove", "--window", std::to_string(window), std::to_string(x),
                                 std::to_string(y), "click", "1", "sleep", "0.12"});
  }
  RunCommand(clicks);
  const std::filesystem::path tape = directory.Path() / "p101tape.prn";
  ASSERT_TRUE(Eventually([&] { return !ReadCrLfLines(tape).empty(); }));
  Still();  // a click counted twice would act after the pause and show
  EXPECT_EQ(ReadCrLfLines(tape), std::vector<std::string>{Tape("123456  +")});
}

// In a window whose proportions differ from the page's, a click in the black band beside the page
// at the rows of the reset and power-off keys, or above it over the menu arrow, does nothing.
TEST_F(Tervalo, ClicksInTheBandsBesideOrAboveThePageAreNoClicks) {
  WriteFile(directory.Path() / "p101.inf", " 2 \r\nON\r\nON\r\nUNLOCK\r\n");
  Launch();
  Click('t');
  struct Band {
    int width;
    int height;
    char code;    // the key whose row or column the click shares
    bool beside;  // else above
  };
  for (const Band& band :
       {Band{1200, 500, 't', true}, Band{1200, 500, 'O', true}, Band{960, 1000, '=', false}}) {
    SCOPED_TRACE(std::string(1, band.code));
    RunCommand({"xdotool", "windowsize", "--sync", std::to_string(window), std::to_string(band.width),
                std::to_string(band.height)});
    const Image before = Still();
    auto [x, y] = CellPoint(Cell(Map::kCalculator, band.code));
    if (band.beside) {
      x = band.width - 50;
    } else {
      y = 50;
    }
    RunCommand({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                std::to_string(y), "click", "1"});
    // A counted click would show at once: the program was waiting for one.
    const Image after = Still();
    ASSERT_FALSE(tervalo->Wait(0ms)) << "the program ended";
    EXPECT_TRUE(SameImage(after, before));
  }
  ClickCell(Cell(Map::kCalculator, 'O'));
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0)) << tervalo->Transcript();
  EXPECT_EQ(ReadFile(directory.Path() / "p101.inf"), " 2 \r\nON\r\nON\r\nUNLOCK\r\n");
}

TEST_F(Tervalo, AWindowDestroyedByAnotherProgramEndsItAsAClosedOne) {
  Launch();
  for (char code : std::string("t1+")) Click(code);
  const std::filesystem::path tape = directory.Path() / "p101tape.prn";
  ASSERT_TRUE(Eventually([&] { return ReadCrLfLines(tape).size() == 1; }));
  DestroyWindow(window);
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0)) << tervalo->Transcript();
  EXPECT_EQ(ReadCrLfLines(tape), std::vector<std::string>{Tape("1  +")});
  EXPECT_EQ(ReadFile(directory.Path() / "p101.inf"), "2\r\nOFF\r\nOFF\r\nUNLOCK\r\n");  // not written
}

}  // namespace
