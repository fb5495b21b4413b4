// The real TERVALO under Xvfb, worked with xdotool: a short program recorded with clicks, listed
// with Print Program, started with "S", stopped with the right button; checked on the tape file.
#include <gtest/gtest.h>

#include <thread>

#include "emulator/key_codes.h"
#include "support/files.h"
#include "tervalo_window.h"

namespace {

using namespace window_test;
using test_support::ReadCrLfLines;
using test_support::WriteFile;

std::string Line(const std::string& text) { return std::string(28 - text.size(), ' ') + text; }

class TervaloProgram : public TervaloWindowTest {
 protected:
  void SetUp() override {
    TervaloWindowTest::SetUp();
    WriteFile(directory.Path() / "p101.inf", " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
  }

  // Presses a mouse button on the key with the code. A key that changes the screen is waited for;
  // any other gets the executor's pause of 0.4 s and some room.
  void Press(char code, bool changes_screen, int button = 1) {
    const Image before = Screenshot(window);
    ClickCell(Cell(Map::kCalculator, code), button);
    if (changes_screen) {
      ASSERT_TRUE(Eventually([&] { return !SameImage(Screenshot(window), before); })) << "key " << code;
    }
    std::this_thread::sleep_for(700ms);
  }
};

TEST_F(TervaloProgram, RecordListRunAndStopAProgram) {
  Launch();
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
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0)) << tervalo->Transcript();

  const std::vector<std::string> tape = ReadCrLfLines(directory.Path() / "p101tape.prn");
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
