// The five arithmetic keys, the overflow limit and the simulated time. Expected values are worked out
// by hand.
#include <cmath>

#include "emulator_fixture.h"

namespace {

using ArithmeticTest = EmulatorTest;

// Twenty-two nines sit one unit below 10^22, which the cases show is the overflow limit at wheel
// 0. So a small M added to A lands right on the limit, or just past it.
const std::string kNines(22, '9');
// The divide and root keys are single characters, so these one-character strings let them sit in
// the same key column as "+", "-" and "x".
const std::string kDivideKey(1, kDivide);
const std::string kRootKey(1, kRoot);
// A printed result ends in a blank, the register letter A and the diamond, three characters in
// all. Blanks(24) + "6" + kResultMark is therefore 28 wide, the same width as each RightAlign(...,
// 28) line.
const std::string kResultMark = std::string(" A") + kDiamond;

// One click of one arithmetic key: the starting A and M, the wheel text, and the A, M and R
// registers, error state and tape lines expected after the click.
struct Case {
  std::string name;
  std::string wheel;
  std::string a;
  std::string m;  // set directly, unless keyed
  // When not empty, these characters are typed on the keyboard, and they land in M. The ".25" case
  // shows M as ".25", and "0N" leaves M as "-0".
  std::string keyed;
  std::string key;
  std::string expected_a;
  std::string expected_m;
  std::string expected_r;
  // 0 means no error. The cases use 2 for a sum or product over the limit and 3 for division by
  // zero.
  int16_t error;
  std::vector<std::string> tape;
};

// Pads a result line on the left. For example, Blanks(21) + "1.38" + kResultMark is 21 + 4 + 3 =
// 28 characters.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST_F(ArithmeticTest, Instructions) {
  // Worked values: at wheel 2, 100 / 30 leaves A = 3.33 and R = 100 - 99.90 = " 0.1". 1.255 x 1.1
  // = 1.3805 is cut to 1.38 in A, while R keeps 22 decimals. In the root cases M ends as twice the
  // root: 2.82 for 1.41 and 8 for 4.
  const Case cases[] = {
      {"keyed point value",
       " 2 ",
       "1",
       "",
       ".25",
       "+",
       "1.25",
       ".25",
       "1.25",
       0,
       {RightAlign("0.25  +", 28)}},
      {"sum keeps the wheel's zeros",
       " 2 ",
       ".25",
       ".25",
       "",
       "+",
       "0.50",
       ".25",
       ".5",
       0,
       {RightAlign("0.25  +", 28)}},
      {"sum equal to the limit",
       " 0 ",
       kNines,
       "1",
       "",
       "+",
       "10000000000000000000000",
       "1",
       "10000000000000000000000",
       0,
       {RightAlign("1  +", 28)}},
      {"sum one above the limit is not seen",
       " 0 ",
       kNines,
       "2",
       "",
       "+",
       "10000000000000000000001",
       "2",
       "10000000000000000000001",
       0,
       {RightAlign("2  +", 28)}},
      {"half a unit above ties to the limit",
       " 0 ",
       kNines,
       "513",
       "",
       "+",
       "10000000000000000000512",
       "513",
       "10000000000000000000512",
       0,
       {RightAlign("513  +", 28)}},
      {"more than half a unit above overflows",
       " 0 ",
       kNines,
       "514",
       "",
       "+",
       kNines,
       "514",
       "10000000000000000000513",
       2,
       {}},
      {"negative sum is tested by magnitude",
       " 0 ",
       "-" + kNines,
       "-514",
       "",
       "+",
       "-" + kNines,
       "-514",
       "-10000000000000000000513",
       2,
       {}},
      {"difference", " 2 ", "5", "3", "", "-", "2.00", "3", "2", 0, {RightAlign("3  -", 28)}},
      {"difference has no overflow test",
       " 0 ",
       "-" + kNines,
       kNines,
       "",
       "-",
       "-19999999999999999999998",
       kNines,
       "-19999999999999999999998",
       0,
       {RightAlign(kNines + "  -", 28)}},
      {"product",
       " 0 ",
       "2",
       "3",
       "",
       "x",
       "6",
       "3",
       "6." + std::string(22, '0'),
       0,
       {RightAlign("3  x", 28), Blanks(24) + "6" + kResultMark}},
      {"negative product is never refused",
       " 0 ",
       "-2",
       kNines,
       "",
       "x",
       "-19999999999999999999998",
       kNines,
       "-19999999999999999999998.",
       0,
       {RightAlign(kNines + "  x", 28), Blanks(1) + "-19999999999999999999998" + kResultMark}},
      {"positive product above the limit", " 0 ", "3", kNines, "", "x", "3", kNines, "0", 2, {}},
      {"product cut to the wheel",
       " 2 ",
       "1.255",
       "1.1",
       "",
       "x",
       "1.38",
       "1.1",
       "1.3805" + std::string(18, '0'),
       0,
       {RightAlign("1.1  x", 28), Blanks(21) + "1.38" + kResultMark}},
      {"quotient and remainder",
       " 0 ",
       "100",
       "30",
       "",
       kDivideKey,
       "3",
       "30",
       "10",
       0,
       {RightAlign("30  " + kDivideKey, 28), Blanks(24) + "3" + kResultMark}},
      {"remainder at two decimals",
       " 2 ",
       "100",
       "30",
       "",
       kDivideKey,
       "3.33",
       "30",
       " 0.1",
       0,
       {RightAlign("30  " + kDivideKey, 28), Blanks(21) + "3.33" + kResultMark}},
      {"quotient below one",
       " 0 ",
       "1",
       "3",
       "",
       kDivideKey,
       "0",
       "3",
       " 1",
       0,
       {RightAlign("3  " + kDivideKey, 28), Blanks(24) + "0" + kResultMark}},
      {"quotient left canonical",
       " 2 ",
       "1",
       "2",
       "",
       kDivideKey,
       ".5",
       "2",
       "0",
       0,
       {RightAlign("2  " + kDivideKey, 28), Blanks(21) + "0.50" + kResultMark}},
      {"keyed divisor",
       " 2 ",
       "7",
       "",
       "2",
       kDivideKey,
       "3.5",
       " 2",
       "0",
       0,
       {RightAlign("2  " + kDivideKey, 28), Blanks(21) + "3.50" + kResultMark}},
      // A keyed number's blank moves with the point of a product by a power of ten only while it
      // stays in front; after the point or the sign it is the digit 0.
      {"keyed number times a constant 0.01",
       " 4 ",
       " 5",
       ".01",
       "",
       "x",
       "0.0500",
       ".01",
       ".05" + std::string(20, '0'),
       0,
       {RightAlign("0.01  x", 28), Blanks(19) + "0.0500" + kResultMark}},
      {"keyed number times a constant -10",
       " 4 ",
       " 5",
       "-10",
       "",
       "x",
       "-50.0000",
       "-10",
       "-50." + std::string(20, '0'),
       0,
       {RightAlign("-10  x", 28), Blanks(17) + "-50.0000" + kResultMark}},
      {"division by zero", " 2 ", "7", "0", "", kDivideKey, "7", "0", "0", 3, {}},
      {"division by minus zero", " 2 ", "7", "", "0N", kDivideKey, "7", "-0", "0", 3, {}},
      {"square root",
       " 2 ",
       "0",
       "2",
       "",
       kRootKey,
       "1.41",
       "2.82",
       "11.9",
       0,
       {RightAlign(kRootKey, 28), Blanks(21) + "1.41" + kResultMark}},
      {"square root of the magnitude",
       " 2 ",
       "0",
       "-2",
       "",
       kRootKey,
       "1.41",
       "2.82",
       "11.9",
       0,
       {RightAlign(kRootKey, 28), Blanks(21) + "1.41" + kResultMark}},
      {"exact square root",
       " 0 ",
       "0",
       "",
       "16",
       kRootKey,
       "4",
       "8",
       "0",
       0,
       {RightAlign(kRootKey, 28), Blanks(24) + "4" + kResultMark}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The wheel is taken from the table. The next two switches are off, with Record Program first,
    // so the key executes rather than being stored. The keyboard is unlocked so the key is not
    // ignored.
    WriteConfiguration(c.wheel, "OFF", "OFF", "UNLOCK");
    StartReady();
    Reg(kRegA) = c.a;
    // An empty keyed field means M is written as text directly. Otherwise M must come from typing,
    // which is the only way to get a keyed blank or a keyed "-0".
    if (c.keyed.empty()) {
      Reg(kRegM) = c.m;
    } else {
      Keys(c.keyed);
    }
    Click(c.key);
    EXPECT_EQ(Reg(kRegA), c.expected_a);
    EXPECT_EQ(Reg(kRegM), c.expected_m);
    EXPECT_EQ(Reg(kRegR), c.expected_r);
    EXPECT_EQ(machine().ErrorState, c.error);
    // The cell at row 14, column 67 is the lamp. Attribute 8 means it is off, and 12 means it is
    // red after an error.
    EXPECT_EQ(Attribute(14, 67), c.error == 0 ? 8 : 12);
    EXPECT_EQ(TapeLines(), c.tape);
    EXPECT_EQ(machine().PendingInstruction, "");
    EXPECT_EQ(machine().InstructionComplete, kTrue);
    // A failed instruction must add no time. A successful one adds its table time, which the
    // EachInstructionAddsItsTime test checks.
    if (c.error != 0) {
      EXPECT_EQ(machine().SimulatedTime, 0.0);
    }
    // Each case needs a fresh machine and an empty tape file. Without this, TapeLines would still
    // hold the previous case's lines and the comparison would fail.
    emulator_.reset();
    std::filesystem::remove("p101tape.prn");
  }
}

TEST_F(ArithmeticTest, RunningProgramsPrintNothing) {
  StartReady();
  machine().ProgramMemory[1] = "+";
  machine().ProgramMemory[2] = "x";
  machine().ProgramMemory[3] = std::string(1, kDivide);
  machine().ProgramMemory[4] = std::string(1, kRoot);
  // The program starts at step 1, character 1. Setting Running by hand lets RunToStop execute the
  // four steps without a start key.
  machine().InstructionPointer = 1;
  machine().StepCharPosition = 1;
  Reg(kRegA) = "1";
  Reg(kRegM) = "3";
  machine().Running = kTrue;
  RunToStop();
  // 1 + 3 = 4; 4 x 3 = 12; 12 / 3 = 4; root of 3 at two decimals.
  EXPECT_EQ(Reg(kRegA), "1.73");
  EXPECT_EQ(Reg(kRegM), "3.46");
  EXPECT_TRUE(TapeLines().empty());
  // The pointer ends one past the last executed step: 4 + 1 = 5.
  EXPECT_EQ(machine().InstructionPointer, 5);
}

// With Record Program on, keys are stored as steps instead of executed.
TEST_F(ArithmeticTest, RecordProgramStoresTheStepInstead) {
  WriteConfiguration(" 2 ", "ON", "OFF", "UNLOCK");
  StartReady();
  Reg(kRegA) = "1";
  Reg(kRegM) = "2";
  // "+" becomes step 1. "B" stays pending, and the "/" added next joins it, so the "x" click
  // completes step 2 as "B/x".
  Keys("+B");
  machine().PendingInstruction += "/";
  Click("x");
  EXPECT_EQ(Reg(kRegA), "1");
  EXPECT_EQ(Reg(kRegM), "2");
  EXPECT_EQ(Reg(kRegR), "0");
  // Nothing executed, so the registers and the simulated time stay at their start values.
  EXPECT_EQ(machine().SimulatedTime, 0.0);
  EXPECT_EQ(machine().ProgramMemory[1], "+");
  EXPECT_EQ(machine().ProgramMemory[2], "B/x");
  EXPECT_EQ(machine().InstructionPointer, 2);
  EXPECT_EQ(machine().PendingInstruction, "");
  EXPECT_EQ(TapeLines(), (std::vector<std::string>{Tape("001  M+"), Tape("002  bx")}));
}

TEST_F(ArithmeticTest, LockedKeysDoNothing) {
  WriteConfiguration(" 2 ", "OFF", "OFF", "LOCK");
  StartReady();
  Reg(kRegA) = "1";
  Reg(kRegM) = "2";
  // The five arithmetic keys are clicked in turn. While the keyboard is LOCK none of them may act,
  // although the card key still does (see CardKeyIsRefusedInErrorStateAndActsWhenLocked).
  for (const std::string& key :
       {std::string("+"), std::string("-"), std::string("x"), kDivideKey, kRootKey}) {
    Click(key);
  }
  EXPECT_EQ(Reg(kRegA), "1");
  EXPECT_EQ(Reg(kRegR), "0");
  EXPECT_TRUE(TapeLines().empty());
  EXPECT_EQ(machine().SimulatedTime, 0.0);
}

TEST_F(ArithmeticTest, EachInstructionAddsItsTime) {
  WriteConfiguration(" 0 ", "OFF", "OFF", "UNLOCK");
  StartReady();
  Reg(kRegA) = "2";
  Reg(kRegM) = "3";
  Click("+");
  // An addition at wheel 0 costs 63.8 ms, the same as the first row of the InstructionTime table.
  EXPECT_NEAR(machine().SimulatedTime, 63.8, 1e-9);
  Click("x");  // A = 5 before the multiplication: n 1, s 5
  // The time accumulates: the addition's 63.8 stays, and the multiplication's own cost is added on
  // top.
  EXPECT_NEAR(machine().SimulatedTime, 63.8 + 52.8 + 6 * 8.8 + 2.2, 1e-9);
  EXPECT_EQ(PageText(25, 60, 20), "Timer         0.000 ");  // arithmetic does not redraw it
  UseMenuClickMap();
  // The kIntegral key, clicked through the menu map, sets the simulated time back to zero.
  Click(std::string(1, kIntegral));
  EXPECT_EQ(machine().SimulatedTime, 0.0);
  EXPECT_EQ(PageText(25, 60, 20), "Timer         0.000 ");
  EXPECT_EQ(Attribute(8, 61), 113);
}

TEST_F(ArithmeticTest, TheTimerShowsSecondsAndStaysInItsField) {
  StartReady();
  const std::string row24 = PageText(24, 1, 80);
  struct Case {
    double milliseconds;
    std::string shown;
  };
  // Milliseconds are shown as seconds with three decimals and thousands separators in a
  // 20-character field. 63.8 ms shows as 0.064. 9,999,999.999 fills the field exactly.
  // 123,456,789.012 s is too wide, so it starts with "%" and keeps one decimal.
  const Case cases[] = {
      {63.8, "Timer         0.064 "},
      {1234567.8, "Timer     1,234.568 "},
      {9999999999.0, "Timer 9,999,999.999 "},
      {123456789012.0, "Timer %123,456,789.0"},
  };
  for (const Case& c : cases) {
    machine().SimulatedTime = c.milliseconds;
    // A one-step program "M" makes the pass take the running path, which is the path that draws
    // the timer.
    machine().ProgramMemory[1] = "M";
    machine().InstructionPointer = 1;
    machine().StepCharPosition = 1;
    machine().Running = kTrue;
    emulator_->Pass();  // a running pass shows the timer
    EXPECT_EQ(PageText(25, 60, 20), c.shown);
    // The timer is shown as colour 15 on background 4, with the background in the high nibble.
    EXPECT_EQ(Attribute(25, 60), 15 + 16 * 4);
    EXPECT_EQ(PageText(24, 1, 80), row24);  // nothing scrolled
    // The program is run to its end so the next case starts stopped and at step 1 again.
    RunToStop();
  }
}

TEST(InstructionTimeTest, FollowsTheTable) {
  struct Case {
    int operation;
    std::string value;
    int wheel;
    double expected;
  };
  // Each row gives operation, value text and wheel, and the expected milliseconds. Rows with an
  // empty value expect a time that takes no value. Operations 14 and 0 cost nothing.
  const Case cases[] = {
      {1, "12", 0, 63.8},
      {2, "-0.5", 15, 103.4 + 8.8 + 2.2},
      {3, "12.5", 2, (46.0 / 15 + 24) * 2.2 + 11 * 8.8 + 2.2},
      {4, "-0.50", 0, 52.8 + 8 * 8.8 + 2.2},
      {5, "1.41", 2, (46.0 / 15 + 24) * 2.2 + 7.5 * 17.6 + 2.2},
      {6, "", 0, 55.0},
      {7, "", 15, 105.6},
      {8, "-0.50", 7, 593},
      {9, "", 3, 500},
      {10, "", 0, 55.0},
      {11, "", 9, 4.4},
      {12, "", 0, 55.0},
      {13, "", 0, 55.0},
      {14, "", 0, 0},
      {0, "5", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(InstructionTime(c.operation, c.value, c.wheel), c.expected, 1e-9)
        << c.operation << " " << c.value;
  }
}

TEST_F(ArithmeticTest, TheWheelSetsTheOverflowLimit) {
  WriteConfiguration(" 14 ", "OFF", "OFF", "UNLOCK");
  StartReady();
  // The "u" key moves the wheel from 14 up to 15. The ASSERT makes sure of this before the limit
  // is tested.
  Click("u");
  ASSERT_EQ(machine().DecimalWheel, 15);
  // The limit at wheel 15 is 10^(22-15) = 10^7. 9999999 + 1 equals the limit and is accepted. A
  // second + 1 gives 10000001, which is over the limit: error 2, and A keeps 10000000.
  Reg(kRegA) = "9999999";
  Reg(kRegM) = "1";
  Click("+");
  EXPECT_EQ(machine().ErrorState, 0);
  Reg(kRegM) = "1";
  Click("+");
  EXPECT_EQ(machine().ErrorState, 2);
  EXPECT_EQ(Reg(kRegA), "10000000");
}

TEST_F(ArithmeticTest, ANegativeWheelIsCappedAtTenToTheTwentyTwo) {
  // A wheel of -3 would give 10^25, but the limit stays at 10^22. kNines + 1 reaches 10^22 with no
  // error, and a further 1000 overflows.
  WriteConfiguration("-3", "OFF", "OFF", "UNLOCK");
  StartReady();
  Reg(kRegA) = kNines;
  Reg(kRegM) = "1";
  Click("+");
  EXPECT_EQ(machine().ErrorState, 0);
  Reg(kRegM) = "1000";
  Click("+");
  EXPECT_EQ(machine().ErrorState, 2);
}

TEST_F(ArithmeticTest, AWheelWhoseLimitCannotBeWrittenStopsStartUp) {
  // The limit for wheel -20000 cannot be written. Start stops after reading the wheel, so no reset
  // is pending and the Record Program switch is never read.
  WriteConfiguration("-20000", "OFF", "OFF", "UNLOCK");
  Start();
  EXPECT_EQ(machine().DecimalWheel, -20000);
  EXPECT_EQ(machine().ResetPending, kFalse);
  EXPECT_EQ(machine().RecordProgramSwitch, "");
}

}  // namespace
