// Transfer, print and clear instructions: "/", print, clear, register to A, store M, exchange.
#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

class TransferTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Wheel 2 gives the two-decimal masked values below and the overflow limit of 10 to the 20
    // that the exchange cases name.
    StartWithWheel(2);
  }

  // Known register values; ProgramLength decides which of D to F/ hold program steps.
  void Load(int16_t program_length = 0) {
    machine().M() = " 12.5";
    machine().A() = "7";
    machine().R() = "3.14159";
    Reg(kRegB) = "1.5";
    Reg(kRegBSlash) = "-2";
    Reg(kRegC) = ".25";
    Reg(kRegCSlash) = "0";
    Reg(kRegD) = "9";
    Reg(kRegDSlash) = "0";
    machine().RegisterRExtension = "8";
    machine().ProgramLength = program_length;
    // Reset here because error cases leave ErrorState at 1, and every looped case starts with
    // Load.
    machine().ErrorState = 0;
  }

  // Keys run on the known registers, the one line they print, and the register they leave.
  struct OneLineCase {
    std::string keys;
    int16_t length;  // ProgramLength
    std::string line;
    int reg;
    std::string after;
    int16_t error = 0;
    // Defaults to Load's value, so only cases that change the extension have to name it.
    std::string extension = "8";  // RegisterRExtension
  };
  void CheckOneLineCases(const std::vector<OneLineCase>& cases) {
    for (const OneLineCase& c : cases) {
      Load(c.length);
      double added = 0;
      // The length is part of the label because the same keys recur with different lengths, such
      // as R* at 96 and at 97.
      const std::string label = c.keys + " " + std::to_string(c.length);
      EXPECT_EQ(Run(c.keys, added), std::vector<std::string>{Line(c.line)}) << label;
      // Every one-line case costs the same transfer time at wheel 2, whether it stored, cleared or
      // stopped with an error.
      EXPECT_NEAR(added, TransferTime(2), 1e-9) << label;
      EXPECT_EQ(Reg(c.reg), c.after) << label;
      EXPECT_EQ(machine().RegisterRExtension, c.extension) << label;
      EXPECT_EQ(machine().ErrorState, c.error) << label;
    }
  }

  // Runs the keys and returns the tape lines they printed and the time they added.
  std::vector<std::string> Run(const std::string& keys, double& added) {
    // Lines already on the tape are counted first, so only the lines printed by these keys come
    // back.
    const std::size_t lines = TapeLines().size();
    const double before = machine().SimulatedTime;
    Keys(keys);
    added = machine().SimulatedTime - before;
    return TapeLinesFrom(lines);
  }
};

TEST_F(TransferTest, PrintShowsARegisterAndLeavesItAlone) {
  struct Case {
    std::string keys, line;
    double time;
  };
  // Each time is 500 plus a multiple of 31 that differs by register; the bare "/" print costs 500
  // alone and its line holds no text.
  const std::vector<Case> cases = {
      {kPrint, "12.5  " + kPrint, 500 + 31 * 3},
      {"R" + kPrint, "3.14159 R" + kPrint, 500 + 31 * 6},
      {"A" + kPrint, Masked("7.00") + " A" + kPrint, 500 + 31 * 1},
      {"B/" + kPrint, Masked("-2.00") + " b" + kPrint, 500 + 31 * 1},
      {"C" + kPrint, Masked("0.25") + " C" + kPrint, 500 + 31 * 3},
      {"/" + kPrint, "", 500},
  };
  for (const Case& c : cases) {
    Load();
    double added = 0;
    EXPECT_EQ(Run(c.keys, added), std::vector<std::string>{Line(c.line)}) << c.keys;
    EXPECT_NEAR(added, c.time, 1e-9) << c.keys;
    EXPECT_EQ(machine().M(), " 12.5") << c.keys;
    EXPECT_EQ(machine().R(), "3.14159") << c.keys;
    EXPECT_EQ(Reg(kRegBSlash), "-2") << c.keys;
    EXPECT_EQ(Reg(kRegC), ".25") << c.keys;
    // After a print nothing stays pending and the instruction counts as complete.
    EXPECT_TRUE(machine().PendingInstruction.empty()) << c.keys;
    EXPECT_EQ(machine().InstructionComplete, kTrue) << c.keys;
  }
}

TEST_F(TransferTest, PrintOfARegisterHoldingProgramStepsShowsTheInstructionAlone) {
  // Length 100 makes D hold program steps, so the print shows only "D" and its sign, costs the
  // bare 500 and raises no error.
  Load(100);
  double added = 0;
  EXPECT_EQ(Run("D" + kPrint, added), std::vector<std::string>{Line("D" + kPrint)});
  EXPECT_NEAR(added, 500, 1e-9);
  EXPECT_EQ(machine().ErrorState, 0);
}

TEST_F(TransferTest, PrintWhileRunningStillPrints) {
  Load();
  // Place puts the steps in program memory and the click on V starts the run, which prints V's
  // line and then the register as keying it by hand would.
  Place({"AV", "C" + kPrint, "S"});
  Click("V");
  RunToStop();
  EXPECT_EQ(TapeLines(), (std::vector<std::string>{Line("V"), Line(Masked("0.25") + " C" + kPrint)}));
}

TEST_F(TransferTest, ClearPrintsTheOldValueAndClearsTheRegister) {
  CheckOneLineCases({
      {"*", 0, Masked("12.50") + "  *", kRegM, " 12.5"},
      {"A*", 0, Masked("7.00") + " A*", kRegA, "0"},
      {"R*", 96, Masked("3.14") + " R*", kRegR, "3.14159"},
      {"R*", 97, Masked("3.14") + " R*", kRegR, "0", 0, "0"},
      {"R/*", 97, Masked("3.14") + " r*", kRegR, "0", 0, "3.14159"},
      {"R/*", 96, Masked("3.14") + " r*", kRegR, "3.14159"},
      {"B/*", 0, Masked("-2.00") + " b*", kRegBSlash, "0"},
      {"C*", 0, Masked("0.25") + " C*", kRegC, "0"},
      {"D*", 96, Masked("9.00") + " D*", kRegD, "0"},
      {"D*", 100, "D*", kRegD, "9"},
      {"/*", 0, "*", kRegA, "7", 1},
  });
}

TEST_F(TransferTest, RegisterToA) {
  // The bare arrow copies M into A with its leading blank. D at length 100 holds program steps, so
  // A keeps 7. "/" with the arrow sets error 1 and leaves A.
  CheckOneLineCases({
      {kDown, 0, " 12.5  " + kDown, kRegA, " 12.5"},
      {"R" + kDown, 0, "R" + kDown, kRegA, "3.14159"},
      {"A" + kDown, 0, "A" + kDown, kRegA, "7"},
      {"B" + kDown, 0, "B" + kDown, kRegA, "1.5"},
      {"B/" + kDown, 0, " b" + kDown, kRegA, "-2"},
      {"D" + kDown, 0, "D" + kDown, kRegA, "9"},
      {"D" + kDown, 100, "D" + kDown, kRegA, "7"},
      {"/" + kDown, 0, kDown, kRegA, "7", 1},
  });
}

TEST_F(TransferTest, StoreMTestsLengthsAgainstTheOtherHalf) {
  const std::string long_m = "-1234567890.25";  // 14 characters
  struct Case {
    std::string keys;
    int other;  // the register whose value decides the length test
    std::string other_value;
    std::string m;
    int target;
    std::string after;
    int16_t error;
  };
  // With B/ at "0" or empty, B takes the 14-character M. With B/ at "5", B refuses that M (error
  // 1, B keeps "1.5") but takes the 13-character "-123456789.25". B/ refuses when either B or M
  // holds 14 characters, while C/ takes "3" beside a 13-character C.
  const std::vector<Case> cases = {
      {"B" + kUp, kRegBSlash, "0", long_m, kRegB, long_m, 0},
      {"B" + kUp, kRegBSlash, "", long_m, kRegB, long_m, 0},
      {"B" + kUp, kRegBSlash, "5", long_m, kRegB, "1.5", 1},
      {"B" + kUp, kRegBSlash, "5", "-123456789.25", kRegB, "-123456789.25", 0},
      {"D" + kUp, kRegDSlash, "0", long_m, kRegD, long_m, 0},
      {"D" + kUp, kRegDSlash, "5", long_m, kRegD, "9", 1},
      {"B/" + kUp, kRegB, "12345678901.25", "3", kRegBSlash, "-2", 1},
      {"B/" + kUp, kRegB, "1.5", long_m, kRegBSlash, "-2", 1},
      {"C/" + kUp, kRegC, "1234567890.25", "3", kRegCSlash, "3", 0},
  };
  for (const Case& c : cases) {
    Load();
    Reg(c.other) = c.other_value;
    machine().M() = c.m;
    double added = 0;
    const std::vector<std::string> printed = Run(c.keys, added);
    const std::string label = c.keys + " " + c.other_value + " " + c.m;
    EXPECT_EQ(Reg(c.target), c.after) << label;
    EXPECT_EQ(machine().ErrorState, c.error) << label;
    // A refused store still costs the full transfer time.
    EXPECT_NEAR(added, TransferTime(2), 1e-9) << label;
    // A store prints exactly one line when it succeeds and none when it is refused.
    if (c.error == 0) {
      EXPECT_EQ(printed.size(), 1u) << label;
    } else {
      EXPECT_TRUE(printed.empty()) << label;
    }
  }
}

TEST_F(TransferTest, StoreMPrintsWhatItStoresAndWhatItRefuses) {
  Load(100);
  machine().M() = "4";
  double added = 0;
  // D holds program steps: nothing stored, no error, M still printed with the instruction.
  EXPECT_EQ(Run("D" + kUp, added), std::vector<std::string>{Line(Masked("4.00") + " D" + kUp)});
  EXPECT_EQ(Reg(kRegD), "9");
  EXPECT_EQ(machine().ErrorState, 0);

  Load();
  machine().A() = "-3.7";
  machine().M() = "4";
  // With "/", the arrow keeps only the integer part of A, so "-3.7" becomes "-3", and the line
  // shows M.
  EXPECT_EQ(Run("/" + kUp, added), std::vector<std::string>{Line(Masked("4.00") + "  " + kUp)});
  EXPECT_EQ(machine().A(), "-3");

  // These forms print nothing and change neither A nor M, yet they still cost the transfer time.
  for (const std::string& keys : {kUp, "R" + kUp, "A" + kUp, "A/" + kUp}) {
    Load();
    EXPECT_TRUE(Run(keys, added).empty()) << keys;
    EXPECT_NEAR(added, TransferTime(2), 1e-9) << keys;
    EXPECT_EQ(machine().A(), "7") << keys;
    EXPECT_EQ(machine().M(), " 12.5") << keys;
  }
}

TEST_F(TransferTest, StoreOfAKeyedNumberKeepsItsBlankInTheRegister) {
  // A keyed number keeps its leading blank when stored, while the tape shows it masked with two
  // decimals.
  Keys("12.5B" + kUp);
  EXPECT_EQ(Reg(kRegB), " 12.5");
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Line(Masked("12.50") + " B" + kUp)});
}

TEST_F(TransferTest, ExchangeFormsAndTheirTests) {
  struct Case {
    std::string keys;
    int16_t length;
    std::string a_before;
    std::vector<std::string> lines;
    std::string a_after;
    int other;
    std::string other_after;
    int16_t error;
  };
  // A↕ turns "-4.5" into "4.5" and leaves M. R↕ gives A the value of R and leaves R. The bare swap
  // drops the trailing zero of "3.50" in M. "/" leaves A and prints M's "0.25" on a second line. A
  // refused swap prints nothing.
  const std::vector<Case> cases = {
      {kSwap, 0, "3.50", {kSwap}, " 12.5", kRegM, "3.5", 0},
      {"A" + kSwap, 0, "-4.5", {"A" + kSwap}, "4.5", kRegM, " 12.5", 0},
      {"R" + kSwap, 0, "1", {"R" + kSwap}, "3.14159", kRegR, "3.14159", 0},
      {"C" + kSwap, 0, "3.50", {"C" + kSwap}, ".25", kRegC, "3.5", 0},
      {"B/" + kSwap, 0, ".5", {" b" + kSwap}, "-2", kRegBSlash, "0.5", 0},
      {"D" + kSwap, 100, "3.50", {"D" + kSwap}, "3.5", kRegD, "9", 0},
      {"/" + kSwap, 0, "-3.25", {"/" + kSwap, "0.25   "}, "-3.25", kRegM, "0.25", 0},
      // A of 14 characters cannot go into a half.
      {"B/" + kSwap, 0, "12345678901.25", {}, "12345678901.25", kRegBSlash, "-2", 1},
      {"B" + kSwap, 0, "12345678901.25", {"B" + kSwap}, "1.5", kRegB, "12345678901.25", 0},
      // A tenth of the overflow limit (10 to the 20 at wheel 2) may still be exchanged.
      {"A" + kSwap, 0, "-10000000000000000000", {"A" + kSwap}, "10000000000000000000", kRegM, " 12.5", 0},
      {kSwap, 0, "-10000000000000000001.0", {}, "-10000000000000000001", kRegM, " 12.5", 2},
  };
  for (const Case& c : cases) {
    Load(c.length);
    machine().A() = c.a_before;
    double added = 0;
    std::vector<std::string> expected;
    // An empty list of lines means the keys must print nothing.
    for (const std::string& line : c.lines) expected.push_back(Line(line));
    const std::string label = c.keys + " " + c.a_before;
    EXPECT_EQ(Run(c.keys, added), expected) << label;
    EXPECT_NEAR(added, TransferTime(2), 1e-9) << label;
    EXPECT_EQ(machine().A(), c.a_after) << label;
    EXPECT_EQ(Reg(c.other), c.other_after) << label;
    EXPECT_EQ(machine().ErrorState, c.error) << label;
  }
}

TEST_F(TransferTest, FractionalPartInARunKeepsItsCanonicalForm) {
  Load();
  machine().A() = "-3.25";
  Place({"AV", "/" + kSwap, "S"});
  Click("V");
  RunToStop();
  // In a run the fractional part goes to M as ".25" and nothing prints beyond V, unlike the keyed
  // "/" swap, which gives "0.25" and a second line.
  EXPECT_EQ(machine().M(), ".25");
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Line("V")});
}

TEST_F(TransferTest, ErrorStopsARunAndTheLinePrints) {
  Load();
  Place({"AV", "/" + kDown, "+", "S"});
  Click("V");
  RunToStop();
  EXPECT_EQ(machine().ErrorState, 1);
  EXPECT_EQ(machine().Running, kFalse);
  // The pointer stays at 2, so the "+" after the failing step never runs; only V and the failed
  // step's line reach the tape.
  EXPECT_EQ(machine().InstructionPointer, 2);
  EXPECT_EQ(TapeLines(), (std::vector<std::string>{Line("V"), Line(kDown)}));
}

TEST_F(TransferTest, LockedKeyboardIgnoresTheTransferKeys) {
  Load();
  // "k" locks the keyboard. After it, each transfer sequence prints nothing, adds no time and
  // leaves the registers and the pending instruction as they were.
  Click("k");
  for (const std::string& keys :
       std::vector<std::string>{"/" + kPrint, "A*", "R" + kDown, "B" + kUp, "C" + kSwap}) {
    double added = 0;
    EXPECT_TRUE(Run(keys, added).empty()) << keys;
    EXPECT_EQ(added, 0.0) << keys;
  }
  EXPECT_TRUE(machine().PendingInstruction.empty());
  EXPECT_EQ(machine().A(), "7");
  EXPECT_EQ(Reg(kRegB), "1.5");
}

}  // namespace
