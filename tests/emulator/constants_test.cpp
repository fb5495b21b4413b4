// Program constants: the decoder in a run, planted jump references, and the encoder's printed steps.
#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

class ConstantTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    StartWithWheel(2);
  }

  // Runs AV, A/↑, the digit steps and S from step 1; returns M when the run has stopped.
  std::string RunConstant(const std::vector<std::string>& digits) {
    std::vector<std::string> program = {"AV", kConstant};
    program.insert(program.end(), digits.begin(), digits.end());
    program.push_back("S");
    Place(program);
    Click("V");
    RunToStop();
    return machine().M();
  }
};

TEST_F(ConstantTest, DecoderPutsTheNumberIntoMAndGoesOnAfterIt) {
  struct Case {
    std::vector<std::string> digits;
    std::string m;
  };
  const std::vector<Case> cases = {
      {{"R-", "R/" + kUp, "D" + kDown}, "12.5"},
      {{"R/" + kSwap, "R" + kUp, "D" + kDown}, "123."},
      {{"E/" + kSwap}, "-3."},
      {{"RS", "D/S"}, "0.0"},
      {{"R/S", "D/S"}, "0.0."},
      {{"F" + kUp, "R/" + kUp, "D" + kDown}, "12.2"},
      {{"F/x", "F" + kPrint, "F*", "E\xF6"}, "-7986."},
      {{"R/*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "D*"}, "99999999999."},
  };
  for (const Case& c : cases) {
    machine().Running = kFalse;
    const double before = machine().SimulatedTime;
    EXPECT_EQ(RunConstant(c.digits), c.m) << c.m;
    // Stopped by the S step right after the constant.
    EXPECT_EQ(machine().InstructionPointer, static_cast<int>(c.digits.size()) + 4) << c.m;
    EXPECT_EQ(machine().ErrorState, 0) << c.m;
    // The jump V and the one store instruction A/↑.
    EXPECT_NEAR(machine().SimulatedTime - before, 4.4 + TransferTime(2), 1e-9) << c.m;
  }
}

TEST_F(ConstantTest, TheTraceShowsOnlyTheStartOfAConstant) {
  RunConstant({"R-", "R/" + kUp, "D" + kDown});
  const std::vector<std::string> trace = DebugLines();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].substr(0, 12), "  2 --> A/" + kUp + " ");
  EXPECT_EQ(trace[1].substr(0, 12), "  6 --> S   ");
}

TEST_F(ConstantTest, DigitsWithoutACodeKeepThoseOfTheLastConstant) {
  EXPECT_EQ(RunConstant({"R-", "R/" + kUp, "D" + kDown}), "12.5");
  machine().Running = kFalse;
  EXPECT_EQ(RunConstant({"RV", "R/W", "D" + kSwap}), "32.5");
}

TEST_F(ConstantTest, ATwelfthDigitStepIsAnOutOfRangeFailure) {
  machine().M() = "4";
  RunConstant(std::vector<std::string>(12, "R" + kUp));
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_EQ(machine().M(), "4");
  EXPECT_EQ(machine().InstructionPointer, 14);  // on the twelfth digit step
  EXPECT_EQ(machine().PendingInstruction, kConstant);
  EXPECT_EQ(machine().ErrorState, 0);
}

TEST_F(ConstantTest, ASequenceRunningPastStep120IsAnOutOfRangeFailure) {
  Place({"AV", "S"});
  Place({kConstant, "R-", "R-"}, 118);
  machine().M() = "4";
  machine().InstructionPointer = 118;
  Click("S");
  RunToStop();
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_EQ(machine().M(), "4");
  EXPECT_EQ(machine().InstructionPointer, 121);
}

TEST_F(ConstantTest, ConstantStartOutsideARunAndAStoreOfAInARunDoNothing) {
  Keys("5" + kConstant);
  EXPECT_EQ(machine().M(), " 5");
  EXPECT_NEAR(machine().SimulatedTime, TransferTime(2), 1e-9);
  Place({"AV", "A" + kUp, "S"});
  Click("V");
  RunToStop();
  EXPECT_EQ(machine().M(), " 5");
  EXPECT_EQ(machine().InstructionPointer, 4);
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Line("V")});
}

class PlantTest : public ConstantTest {
 protected:
  // Runs from step 10: A/↑, the jump step and the store step, then S at step 13.
  void RunPlant(const std::string& jump, const std::string& store) {
    std::vector<std::string> program(9, "AZ");
    program[0] = "AV";
    program.insert(program.end(), {kConstant, jump, store, "S"});
    Place(program);
    machine().ErrorState = 0;
    machine().Running = kFalse;
    Click("V");
    RunToStop();
  }
};

TEST_F(PlantTest, PlantsAJumpIntoTheFirstStepOfTheRegisterArea) {
  struct Case {
    std::string jump, store;
    int step;
    std::string planted;
    char marker;
  };
  const std::vector<Case> cases = {
      {"DV", "D" + kUp, 97, "RV", '\xC2'}, {"DW", "D/" + kUp, 108, "RW", '\xC3'},
      {"DY", "E" + kUp, 73, "RY", '\xC4'}, {"DZ", "E/" + kUp, 84, "RZ", '\xC5'},
      {"DW", "F" + kUp, 49, "RW", '\xC3'}, {"DV", "F/" + kUp, 60, "RV", '\xC2'},
  };
  for (const Case& c : cases) {
    Reg(kRegE) = "5";
    Reg(kRegESlash) = "6";
    RunPlant(c.jump, c.store);
    const std::string label = c.jump + " " + c.store;
    EXPECT_EQ(machine().ProgramMemory[c.step], c.planted) << label;
    EXPECT_EQ(machine().M(), std::string(1, c.marker)) << label;
    EXPECT_EQ(machine().ErrorState, 0) << label;
    // The store step is passed over, not executed; the run stopped at the S of step 13.
    EXPECT_EQ(Reg(kRegE), "5") << label;
    EXPECT_EQ(Reg(kRegESlash), "6") << label;
    EXPECT_EQ(machine().InstructionPointer, 14) << label;
  }
}

TEST_F(PlantTest, AStepOtherThanARegisterStoreStopsTheRun) {
  machine().M() = "4";
  RunPlant("DW", "R+");
  EXPECT_EQ(machine().ErrorState, 5);
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_EQ(machine().InstructionPointer, 13);
  EXPECT_EQ(machine().M(), "4");
  EXPECT_EQ(machine().ProgramMemory[84], "");
  EXPECT_EQ(Attribute(14, 67), 12);
}

TEST_F(PlantTest, OtherStepsAfterTheStartAreReadAsAConstant) {
  RunPlant("CV", "D/" + kUp);  // "CV" has a code that is no digit: one digit step, then D/↑
  EXPECT_EQ(machine().ProgramMemory[108], "");
  EXPECT_EQ(machine().M(), "2.");
}

TEST_F(PlantTest, APlantedJumpGoesToTheFReferenceStep) {
  // 10-12 plant RW at step 49, which later jumps to FW; the program is long enough to reach it.
  std::vector<std::string> program(60, "AZ");
  program[0] = "AV";
  program[9] = kConstant;
  program[10] = "DW";
  program[11] = "F" + kUp;
  program[12] = "FW";
  program[13] = "S";
  program[47] = "B" + kPrint;
  program[49] = "C" + kPrint;
  program[50] = "S";
  Place(program);
  Reg(kRegB) = "1";
  Reg(kRegC) = "2";
  Click("V");
  RunToStop();
  EXPECT_EQ(machine().InstructionPointer, 15);
  machine().InstructionPointer = 48;
  Click("S");
  RunToStop();
  // Step 48 prints B, step 49 jumps to FW at step 13 and stops at step 14.
  EXPECT_EQ(machine().ProgramMemory[49], "RW");
  EXPECT_EQ(machine().InstructionPointer, 15);
  EXPECT_EQ(TapeLinesFrom(1),
            (std::vector<std::string>{Line("\xC3  S"), Line(Masked("1.00") + " B" + kPrint)}));
}

TEST_F(PlantTest, APlantNeedingAStepPast120IsAnOutOfRangeFailure) {
  Place({"AV", "S"});
  Place({kConstant, "DV"}, 119);
  machine().M() = "4";
  machine().InstructionPointer = 119;
  Click("S");
  RunToStop();
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_EQ(machine().InstructionPointer, 119);
  EXPECT_EQ(machine().M(), "4");
}

class EncoderTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteConfiguration(" 2 ", "OFF", "ON", "UNLOCK");
    StartReady();
  }
};

TEST_F(EncoderTest, PrintsMAndTheStepsThatCodeIt) {
  struct Case {
    std::string m;  // set directly, as a register load leaves it
    std::string m_line;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {" 12.5", " 12.5   ", {"R-", " r" + kUp, "D" + kDown}},
      {" 123", " 123.   ", {" r" + kSwap, "R" + kUp, "D" + kDown}},
      {"-3", "-3.   ", {" e" + kSwap}},
      {"-12.05", "-12.05   ", {"F-", "FS", " f" + kUp, "E" + kDown}},
      {"0", "0.   ", {" dS"}},
      {"7.", "7.   ", {" d\xF6"}},
      // Below one: the leading zero digit carries the point.
      {".25", ".25   ", {"R-", "R" + kUp, " dS"}},
      {"-.5", "-.5   ", {"F-", " eS"}},
  };
  for (const Case& c : cases) {
    machine().M() = c.m;
    machine().EntryContinued = kFalse;
    const std::size_t lines = TapeLines().size();
    Keys("A" + kUp);
    std::vector<std::string> expected = {Line(c.m_line)};
    for (const std::string& step : c.steps) expected.push_back(Line(step));
    EXPECT_EQ(TapeLinesFrom(lines), expected) << c.m;
  }
}

TEST_F(EncoderTest, SixteenDigitsAreTheMost) {
  machine().M() = "1234567890123456";
  Keys("A" + kUp);
  EXPECT_EQ(TapeLines().size(), 17u);
  EXPECT_EQ(TapeLines().back(), Line("D" + kDown));

  machine().M() = "12345678901234567";
  const std::size_t lines = TapeLines().size();
  Keys("A" + kUp);
  EXPECT_EQ(TapeLines().size(), lines);
  EXPECT_EQ(machine().M(), "12345678901234567.");
}

TEST_F(EncoderTest, TheMLineOfALongerEntryPrintsOverTheLastLine) {
  const auto paper_shows = [this](const std::string& line) {
    for (int row = 1; row <= 12; ++row) {
      if (PageText(row, 7, 28) == line) return row;
    }
    return 0;
  };
  // After an entry of several keys the M line replaces the newest line on the paper; the tape
  // file still receives both.
  Keys("RS12A" + kUp);
  EXPECT_EQ(paper_shows(Line("RS")), 0);
  EXPECT_EQ(paper_shows(Line(" 12.   ")), 10);
  EXPECT_EQ(TapeLines(),
            (std::vector<std::string>{Line("RS"), Line(" 12.   "), Line(" r" + kUp), Line("D" + kDown)}));
  // After a single positive digit the paper advances as usual.
  Keys("RS7A" + kUp);
  EXPECT_EQ(paper_shows(Line("RS")), 10);
  EXPECT_EQ(paper_shows(Line(" 7.   ")), 11);
}

}  // namespace
