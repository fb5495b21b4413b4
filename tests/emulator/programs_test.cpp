// Whole programs, recorded from their keys and run, with every printed tape line checked. The
// expected values are computed here in integer arithmetic.
#include <cstdint>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

// value / 10^decimals written with exactly that many decimals (value >= 0).
std::string Fixed(std::uint64_t value, int decimals) {
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string text = std::to_string(value / scale);
  if (decimals > 0) {
    const std::string fraction = std::to_string(value % scale);
    text += "." + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
  }
  return text;
}

std::uint64_t IntegerSquareRoot(std::uint64_t n) {
  std::uint64_t root = 0;
  while ((root + 1) * (root + 1) <= n) ++root;
  return root;
}

class RecordedProgramTest : public ProgramTest {
 protected:
  // Records the program, then starts it with V; returns the number of listing lines printed.
  std::size_t RecordAndStart(int wheel, const std::vector<std::string>& program) {
    StartWithWheel(wheel);
    Record(program);
    EXPECT_EQ(machine().ProgramLength, static_cast<int>(program.size()));
    const std::size_t listing = TapeLines().size();
    EXPECT_EQ(listing, program.size());
    Click("V");
    RunToStop();
    return listing;
  }
};

TEST_F(RecordedProgramTest, FactorialLoopWithAConditionalJump) {
  const std::size_t listing = RecordAndStart(
      0, {
             "AV",        "S",         "B" + kUp,   kConstant,    "D/" + kDown, "C" + kUp,    "A/W",
             "C" + kDown, "Bx",        "C" + kSwap, "B" + kDown,  kConstant,    "D/" + kDown, "-",
             "B" + kSwap, "B" + kDown, "/W",        "C" + kPrint, "S",
         });
  std::vector<std::string> expected = {Line("V")};
  bool first = true;
  for (std::uint64_t n : {5u, 1u, 10u, 20u}) {
    if (!first) {
      Click("V");
      RunToStop();
      expected.push_back(Line("V"));
    }
    first = false;
    EXPECT_EQ(machine().InstructionPointer, 3);
    Answer(std::to_string(n));
    std::uint64_t factorial = 1;
    for (std::uint64_t k = 2; k <= n; ++k) factorial *= k;
    expected.push_back(Line(" " + std::to_string(n) + "  S"));
    expected.push_back(Line(Masked(std::to_string(factorial)) + " C" + kPrint));
    EXPECT_EQ(machine().InstructionPointer, 20) << n;
    EXPECT_EQ(machine().ErrorState, 0) << n;
  }
  EXPECT_EQ(TapeLinesFrom(listing), expected);
}

TEST_F(RecordedProgramTest, ConstantsWithDecimals) {
  // Area of a circle less one half: A := r, r², times the constant 3.14159, minus the constant 0.5.
  const std::size_t listing =
      RecordAndStart(4, {
                            "AV",        "S",  kDown,       "x",          kConstant,    "R*", "R-",
                            "R" + kDown, "R+", "R" + kDown, "D/" + kSwap, kPrint,       "x",  "A" + kPrint,
                            kConstant,   "F-", "E/S",       "+",          "A" + kPrint, "S",
                        });
  std::vector<std::string> expected = {Line("V")};
  for (std::uint64_t hundredths : {250u, 100u, 1075u}) {
    if (hundredths != 250) {
      Click("V");
      RunToStop();
      expected.push_back(Line("V"));
    }
    const std::string keyed = Fixed(hundredths, 2);
    Answer(keyed);
    // r² has four decimals; the product with 3.14159 is cut to four.
    const std::uint64_t area = hundredths * hundredths * 314159 / 100000;
    expected.push_back(Line(" " + keyed + "  S"));
    expected.push_back(Line("3.14159  " + kPrint));
    expected.push_back(Line(Masked(Fixed(area, 4)) + " A" + kPrint));
    expected.push_back(Line(Masked(Fixed(area - 5000, 4)) + " A" + kPrint));
  }
  EXPECT_EQ(TapeLinesFrom(listing), expected);
}

TEST_F(RecordedProgramTest, SquareRootTable) {
  const std::size_t listing =
      RecordAndStart(3, {
                            "AV",         kConstant,   "D/" + kDown, "B" + kUp,    kConstant,   "D/-",
                            "C" + kUp,    "A/W",       "B" + kSqrt,  "A" + kPrint, "B" + kDown, kConstant,
                            "D/" + kDown, "+",         "B" + kSwap,  "C" + kDown,  kConstant,   "D/" + kDown,
                            "-",          "C" + kSwap, "C" + kDown,  "/W",         "S",
                        });
  std::vector<std::string> expected = {Line("V")};
  for (std::uint64_t n = 1; n <= 5; ++n) {
    expected.push_back(Line(Masked(Fixed(IntegerSquareRoot(n * 1000000), 3)) + " A" + kPrint));
  }
  EXPECT_EQ(TapeLinesFrom(listing), expected);
  EXPECT_EQ(machine().InstructionPointer, 24);
  EXPECT_EQ(Reg(kRegB), "6");
  EXPECT_EQ(Reg(kRegC), "0");
}

TEST_F(RecordedProgramTest, SplitRegistersAndTheRegisterAreasOfALongProgram) {
  std::vector<std::string> program = {
      "AV",          "S",        "B/" + kUp,   "S",  "C/" + kUp,   "B/" + kDown,  "C/x",         "D/" + kSwap,
      "D/" + kPrint, "E/" + kUp, "D" + kPrint, "RS", "D" + kPrint, "D/" + kPrint, "E/" + kPrint, "S",
  };
  // Reference steps that do nothing fill the program up to step 100, into the area of D.
  program.resize(100, "AZ");
  const std::size_t listing = RecordAndStart(2, program);
  Answer("7");
  Answer("2.5");
  // 7 x 2.5 in hundredths.
  const std::string product = Fixed(7 * 250, 2);
  std::vector<std::string> expected = {
      Line("V"),
      Line(" 7  S"),
      Line(" 2.5  S"),
      Line(Masked(product) + " d" + kPrint),
      // D holds program steps: the print shows the instruction alone.
      Line("D" + kPrint),
      // After RS, D holds the old R: the exact product.
      Line(Masked(product) + " D" + kPrint),
      Line(Masked("0.00") + " d" + kPrint),
      Line(" e" + kPrint),
  };
  EXPECT_EQ(TapeLinesFrom(listing), expected);
  EXPECT_EQ(machine().InstructionPointer, 17);
  EXPECT_EQ(machine().ProgramLength, 96);
  EXPECT_EQ(machine().RegisterRExtension, "17.5");
  EXPECT_EQ(Reg(kRegDSlash), "0");
  EXPECT_EQ(Reg(kRegESlash), "0");  // the refused store left E/ alone
  EXPECT_EQ(Reg(kRegBSlash), " 7");
  EXPECT_EQ(Reg(kRegCSlash), " 2.5");
  EXPECT_EQ(machine().ProgramMemory[96], "AZ");
  EXPECT_EQ(machine().ProgramMemory[97], "");

  // Going on, the run ends at the first emptied step.
  Click("S");
  RunToStop();
  EXPECT_EQ(machine().InstructionPointer, 97);
  EXPECT_EQ(machine().ErrorState, 0);
  EXPECT_EQ(TapeLines().back(), Line(" 2.5  S"));
}

}  // namespace
