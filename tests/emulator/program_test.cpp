// Program memory: recording, the switches, the listing, stop and start, "RS", jumps and references.
#include <filesystem>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "support/file_size_limit.h"

namespace {

TEST_F(ProgramTest, RecordingStoresEachComposedStepAndPrintsItsListingLine) {
  StartWithWheel(2);
  struct Case {
    std::string keys, stored, listed;
  };
  // Each case gives the keys of one step, the text stored in program memory and the text listed on
  // the tape. In the shown cases the listing puts "M" before an operation keyed without a
  // register, shows a single-slash register as its lowercase letter, and keeps "B//+" as keyed.
  const std::vector<Case> cases = {
      {"+", "+", "M+"},
      {"B/+", "B/+", "b+"},
      {"/V", "/V", "/V"},
      {kPrint, "M" + kPrint, "M" + kPrint},
      {"*", "M*", "M*"},
      {kDown, kDown, "M" + kDown},
      {kConstant, kConstant, "a" + kUp},
      {"RS", "RS", "RS"},
      {"AS", "AS", "AS"},
      {"C/V", "C/V", "cV"},
      {"B//+", "B//+", "B//+"},
      {"R/*", "R/*", "r*"},
      {"E/" + kSwap, "E/" + kSwap, "e" + kSwap},
  };
  // A holds a value that any executed step would change, so the later check that it is still "7"
  // shows that recording ran nothing.
  machine().A() = "7";
  std::vector<std::string> keys;
  for (const Case& c : cases) keys.push_back(c.keys);
  Record(keys);

  const std::vector<std::string> tape = TapeLines();
  ASSERT_EQ(tape.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int step = static_cast<int>(i) + 1;
    EXPECT_EQ(machine().ProgramMemory[step], cases[i].stored) << step;
    // Zero-pads the step number to three digits. With 13 cases no step reaches 100, so "00" or "0"
    // is enough.
    const std::string number = (step < 10 ? "00" : "0") + std::to_string(step);
    // Pads the listed text on the left to four characters. For step 1, "M+" becomes "001" + two
    // blanks + "M+". "B//+" is already four characters and gets no blank, so Line then
    // right-aligns "011B//+" in 28.
    const std::size_t blanks = cases[i].listed.size() < 4 ? 4 - cases[i].listed.size() : 0;
    EXPECT_EQ(tape[i], Line(number + std::string(blanks, ' ') + cases[i].listed)) << step;
  }
  // Recording leaves the step after the last one empty, and sets ProgramLength to the count of
  // steps recorded.
  EXPECT_EQ(machine().ProgramMemory[static_cast<int>(cases.size()) + 1], "");
  EXPECT_EQ(machine().ProgramLength, static_cast<int>(cases.size()));
  EXPECT_EQ(machine().RecordProgramSwitch, "OFF");
  // Recording executes nothing.
  EXPECT_EQ(machine().A(), "7");
  EXPECT_EQ(machine().SimulatedTime, 0.0);
  EXPECT_TRUE(machine().PendingInstruction.empty());
}

// With Print Program on at start-up, recording begins at step 73. Step 1 stays empty and
// ProgramLength becomes 74, the last step written.
TEST_F(ProgramTest, RecordingWithPrintProgramOnBeginsAtStep73) {
  WriteConfiguration(" 2 ", "OFF", "ON", "UNLOCK");
  StartReady();
  Record({"+", "B-"});
  EXPECT_EQ(machine().ProgramMemory[73], "+");
  EXPECT_EQ(machine().ProgramMemory[74], "B-");
  EXPECT_EQ(machine().ProgramMemory[1], "");
  EXPECT_EQ(machine().ProgramLength, 74);
  EXPECT_EQ(TapeLines(), (std::vector<std::string>{Line("073  M+"), Line("074  B-")}));
}

TEST_F(ProgramTest, RecordingPastStep120StopsTheRecordingWithoutErrorState) {
  StartWithWheel(2);
  machine().ProgramLength = 33;
  Click("r");
  // Set after Record Program is switched on, so the next recorded step goes into step 120.
  machine().InstructionPointer = 119;
  // "+" fills step 120 and moves the pointer to 121. That switches recording off, so the "-"
  // leaves no listing line; only one tape line is expected.
  Keys("+-");
  EXPECT_EQ(machine().ProgramMemory[120], "+");
  EXPECT_EQ(machine().InstructionPointer, 121);
  EXPECT_EQ(machine().RecordProgramSwitch, "OFF");
  EXPECT_EQ(machine().ErrorState, 0);
  // ProgramLength keeps the value set before recording, because a recording stopped past step 120
  // does not update it.
  EXPECT_EQ(machine().ProgramLength, 33);
  EXPECT_EQ(Attribute(14, 67), 12);       // red lamp
  // The switch field still reads "ON " although the switch is OFF, since the panel is not redrawn.
  EXPECT_EQ(PageText(14, 39, 3), "ON ");  // the panel is not redrawn
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Line("120  M+")});
}

TEST_F(ProgramTest, RecordingAgainOverwritesOnlyTheNewSteps) {
  StartWithWheel(2);
  Place(std::vector<std::string>(50, "+"));
  machine().ProgramLength = 50;
  Record(std::vector<std::string>(10, "-"));
  EXPECT_EQ(machine().ProgramMemory[10], "-");
  EXPECT_EQ(machine().ProgramMemory[11], "+");
  EXPECT_EQ(machine().ProgramMemory[50], "+");
  // Steps 11 to 50 keep their old "+", yet ProgramLength drops to the 10 steps just recorded.
  EXPECT_EQ(machine().ProgramLength, 10);
}

TEST_F(ProgramTest, PrintProgramSwitchTakesTheListingPointerFromTheInstructionPointer) {
  StartWithWheel(2);
  machine().InstructionPointer = 5;
  Click("p");
  EXPECT_EQ(machine().PrintProgramSwitch, "ON");
  EXPECT_EQ(machine().ListingPointer, 5);
  machine().InstructionPointer = 9;
  Click("p");
  EXPECT_EQ(machine().PrintProgramSwitch, "OFF");
  // Only switching ON copies the instruction pointer. Switching OFF leaves the listing pointer at
  // 5 although the instruction pointer is 9.
  EXPECT_EQ(machine().ListingPointer, 5);
  EXPECT_EQ(PageText(14, 45, 3), "OFF");
}

class ListingTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteConfiguration(" 2 ", "OFF", "ON", "UNLOCK");
    StartReady();
    // Step 4 is a stop step and step 8 is empty, so a listing ends at either one. Step 9, "AY", is
    // reachable only through a search. M and A hold values that a stray print or clear would
    // change.
    Place({"AV", "M" + kPrint, "B/+", "S", "C/V", "B//+", "+", "", "AY"});
    machine().M() = " 5";
    machine().A() = "1";
  }
  // In a listing a step stored as "M" + diamond shows only the diamond, padded like the other
  // steps.
  const std::vector<std::string> kFirstPart = {Line("001  AV"), Line("002   " + kPrint), Line("003  b+"),
                                               Line("004   S")};
  // "S " is the end line written on reaching the empty step 8. "006B//+" has no gap because "B//+"
  // fills all four places.
  const std::vector<std::string> kSecondPart = {Line("005  cV"), Line("006B//+"), Line("007   +"),
                                                Line("S ")};
};

TEST_F(ListingTest, PrintListsFromTheListingPointerThroughTheNextStopStep) {
  machine().ListingPointer = 1;
  Click(kPrint);
  EXPECT_EQ(TapeLines(), kFirstPart);
  // The first listing stops after the stop step 4 and leaves the listing pointer on step 5, where
  // the second listing picks up.
  EXPECT_EQ(machine().ListingPointer, 5);
  Click(kPrint);
  std::vector<std::string> both = kFirstPart;
  both.insert(both.end(), kSecondPart.begin(), kSecondPart.end());
  EXPECT_EQ(TapeLines(), both);
  // The second listing stops at the empty step 8 and leaves the pointer there.
  EXPECT_EQ(machine().ListingPointer, 8);
  // A listing neither prints a value nor adds time.
  EXPECT_EQ(machine().SimulatedTime, 0.0);
  EXPECT_EQ(machine().M(), " 5");
}

// The clear key with A lists from step 1 even though the listing pointer is 5. A keeps "1", so
// nothing is cleared, and the key leaves no pending instruction.
TEST_F(ListingTest, ClearListsFromTheFirstStepAndClearsNothing) {
  machine().ListingPointer = 5;
  Keys("A*");
  EXPECT_EQ(TapeLines(), kFirstPart);
  EXPECT_EQ(machine().A(), "1");
  EXPECT_TRUE(machine().PendingInstruction.empty());
}

// The letter before Y does not matter: the listing starts at the one "AY" step, 9. It ends with
// the end line at the empty step 10, and it neither starts a run nor adds time.
TEST_F(ListingTest, JumpKeysListFromTheirLoneReferenceStep) {
  Keys("CY");  // whatever letter comes first, Y lists from AY
  EXPECT_EQ(TapeLines(), (std::vector<std::string>{Line("009  AY"), Line("S ")}));
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_EQ(machine().SimulatedTime, 0.0);
  EXPECT_TRUE(machine().PendingInstruction.empty());

  Click("Z");  // no AZ anywhere: only the end line
  // TapeLinesFrom(2) skips the two lines written by "CY". The search for "AZ" goes past step 120,
  // so only the end line is printed and the listing pointer is left on 121.
  EXPECT_EQ(TapeLinesFrom(2), std::vector<std::string>{Line("S ")});
  EXPECT_EQ(machine().ListingPointer, 121);
}

// With all 120 steps filled, the listing still ends with an end line after step 120.
TEST_F(ListingTest, ListingAFullMemoryEndsAfterStep120) {
  Place(std::vector<std::string>(120, "+"));
  machine().ListingPointer = 119;
  Click(kPrint);
  EXPECT_EQ(TapeLines(), (std::vector<std::string>{Line("119   +"), Line("120   +"), Line("S ")}));
}

// From step 0 nothing is printed and no error state is set. The Print key stays pending as "M" +
// diamond, which is how that key is stored.
TEST_F(ListingTest, ListingFromStepZeroIsAnOutOfRangeFailure) {
  machine().ListingPointer = 0;
  Click(kPrint);
  EXPECT_TRUE(TapeLines().empty());
  EXPECT_EQ(machine().ErrorState, 0);
  // The failure left the key unfinished: the print was never completed.
  EXPECT_EQ(machine().PendingInstruction, "M" + kPrint);
}

class JumpTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    StartWithWheel(2);
  }
};

// Steps 1 to 9 are "+", step 10 is "AV" and step 11 is "-". V finds step 10 and the run begins at
// step 11. A single Pass executes that step, and its trace line starts with " 11 --> -".
TEST_F(JumpTest, ManualJumpStartsTheRunAfterItsReference) {
  std::vector<std::string> program(9, "+");
  program.push_back("AV");
  program.push_back("-");
  Place(program);
  Click("V");
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Line("V")});
  EXPECT_EQ(machine().Running, kTrue);
  EXPECT_EQ(machine().InstructionPointer, 11);
  EXPECT_EQ(machine().StepCharPosition, 1);
  emulator_->Pass();
  ASSERT_FALSE(DebugLines().empty());
  EXPECT_EQ(DebugLines().back().substr(0, 12), " 11 --> -   ");
}

TEST_F(JumpTest, ManualJumpAfterAKeyedNumberPrintsTheNumber) {
  Place({"AV", "S"});
  Keys("5V");
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Line(" 5  V")});
}

// The 32 reference steps sit at steps 1 to 32. Each jump must land on the step after its
// reference. The key prefix chooses the letter: none for A, C for B, D for E, R for F, and a slash
// carries over. For example "RY" finds "FY" at step 20 and lands on 21.
TEST_F(JumpTest, EachJumpLandsAfterItsOwnReferenceStep) {
  const std::vector<std::string> references = {
      "AV", "BV", "EV", "FV", "A/V", "B/V", "E/V", "F/V", "AW", "BW", "EW", "FW", "A/W", "B/W", "E/W", "F/W",
      "AY", "BY", "EY", "FY", "A/Y", "B/Y", "E/Y", "F/Y", "AZ", "BZ", "EZ", "FZ", "A/Z", "B/Z", "E/Z", "F/Z"};
  Place(references);
  const std::vector<std::pair<std::string, std::string>> jumps = {
      {"V", "AV"},    {"CV", "BV"},   {"DV", "EV"}, {"RV", "FV"},   {"/V", "A/V"},  {"C/V", "B/V"},
      {"D/V", "E/V"}, {"R/V", "F/V"}, {"W", "AW"},  {"CW", "BW"},   {"D/W", "E/W"}, {"RY", "FY"},
      {"/Y", "A/Y"},  {"C/Z", "B/Z"}, {"DZ", "EZ"}, {"R/Z", "F/Z"},
  };
  for (const auto& [keys, reference] : jumps) {
    // Each round resets A to 1, so the slashed, conditional jumps are taken. It also stops the run
    // and moves the pointer to 40, so every jump is seen to move it.
    machine().A() = "1";
    machine().Running = kFalse;
    machine().InstructionPointer = 40;
    Keys(keys);
    int expected = 0;
    for (std::size_t i = 0; i < references.size(); ++i) {
      // Index i is step i + 1, so the step after the reference is i + 2. If a reference were
      // missing, expected would stay 0.
      if (references[i] == reference) expected = static_cast<int>(i) + 2;
    }
    EXPECT_EQ(machine().InstructionPointer, expected) << keys;
    EXPECT_EQ(machine().Running, kTrue) << keys;
  }
}

// Memory holds no "AV" at all. Filling 5 steps and then all 120 covers both a short search and one
// over the whole memory.
TEST_F(JumpTest, MissingReferenceLightsTheLampAndKeepsThePointer) {
  for (int filled : {5, 120}) {
    Place(std::vector<std::string>(static_cast<std::size_t>(filled), "+"));
    machine().ErrorState = 0;
    machine().InstructionPointer = 3;
    const double before = machine().SimulatedTime;
    const std::size_t lines = TapeLines().size();
    Click("V");
    EXPECT_EQ(machine().ErrorState, 4) << filled;
    EXPECT_EQ(machine().InstructionPointer, 3) << filled;
    EXPECT_EQ(machine().Running, kFalse) << filled;
    EXPECT_EQ(TapeLines().size(), lines) << filled;
    // A failed search still adds 4.4 simulated ms. It lights the red lamp with error state 4 and
    // leaves the pointer on 3.
    EXPECT_NEAR(machine().SimulatedTime - before, 4.4, 1e-9) << filled;
    EXPECT_EQ(Attribute(14, 67), 12) << filled;
  }
}

TEST_F(JumpTest, ConditionalJumpNeedsAGreaterThanZero) {
  Place({"+", "A/V", "-"});
  struct Case {
    std::string a;
    bool jumps;
    std::string a_after;
  };
  // Each case pairs the A keyed before "/V", whether the jump is taken, and the form A takes
  // afterwards. Only a value above zero jumps: "0", "-0.5" and "-0" do not, and " 0.001" does.
  const std::vector<Case> cases = {
      {"0", false, "0."},       {"-0.5", false, "-.5"}, {"-0", false, "0."},
      {" 0.001", true, ".001"}, {"2.50", true, "2.5"},
  };
  for (const Case& c : cases) {
    machine().A() = c.a;
    machine().Running = kFalse;
    machine().InstructionPointer = 7;
    const std::size_t lines = TapeLines().size();
    Keys("/V");
    EXPECT_EQ(machine().A(), c.a_after) << c.a;
    EXPECT_EQ(machine().StepCharPosition, 1) << c.a;
    if (c.jumps) {
      EXPECT_EQ(machine().InstructionPointer, 3) << c.a;
      EXPECT_EQ(machine().Running, kTrue) << c.a;
      EXPECT_EQ(TapeLinesFrom(lines), std::vector<std::string>{Line("V")}) << c.a;
    } else {
      // A jump not taken moves the pointer by one, from 7 to 8, and prints nothing. A jump taken
      // lands on step 3, after "A/V" at step 2, and prints "V".
      EXPECT_EQ(machine().InstructionPointer, 8) << c.a;
      EXPECT_EQ(machine().Running, kFalse) << c.a;
      EXPECT_EQ(TapeLines().size(), lines) << c.a;
    }
  }
}

// A is 3, so the jump is taken to step 2. The keyed 4 is not printed before "cV", unlike with the
// unconditional jump.
TEST_F(JumpTest, ConditionalJumpNeverPrintsTheKeyedNumber) {
  Place({"B/V", "+"});
  machine().A() = "3";
  Keys("4C/V");
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Line("cV")});
  EXPECT_EQ(machine().InstructionPointer, 2);
}

// A reference step keyed by hand costs 4.4 ms, like a failed search, but moves nothing and prints
// nothing.
TEST_F(JumpTest, ReferenceStepInManualModeOnlyAddsTime) {
  Place({"AV", "+"});
  machine().InstructionPointer = 1;
  Keys("AV");
  EXPECT_EQ(machine().InstructionPointer, 1);
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_TRUE(TapeLines().empty());
  EXPECT_NEAR(machine().SimulatedTime, 4.4, 1e-9);
}

// With two slashes no reference is searched for and no error is set. The pointer moves from 1 to 2
// and the run goes on from there.
TEST_F(JumpTest, JumpWithADoubledSlashSearchesNothingAndGoesOn) {
  Place({"+", "+"});
  machine().A() = "1";
  machine().InstructionPointer = 1;
  Keys("C//V");
  EXPECT_EQ(machine().InstructionPointer, 2);
  EXPECT_EQ(machine().Running, kTrue);
  EXPECT_EQ(machine().ErrorState, 0);
}

class StartStopTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    StartWithWheel(2);
  }
};

// The keyed 12 is printed with "S". The run starts at step 3 without moving the pointer, executes
// step 3, meets the stop step 4 and rests on step 5.
TEST_F(StartStopTest, ManualStartPrintsMAndRunsFromTheCurrentStep) {
  Place({"+", "+", "+", "S", "-"});
  machine().InstructionPointer = 3;
  EXPECT_EQ(machine().StepCharPosition, 0);
  Keys("12S");
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Line(" 12  S")});
  EXPECT_EQ(machine().Running, kTrue);
  EXPECT_EQ(machine().InstructionPointer, 3);
  EXPECT_EQ(machine().StepCharPosition, 1);
  RunToStop();
  EXPECT_EQ(machine().InstructionPointer, 5);
  EXPECT_EQ(machine().StepCharPosition, 1);
  EXPECT_EQ(machine().Running, kFalse);
  // Step 3 added the keyed 12 to A; "S" adds no time.
  EXPECT_EQ(machine().A(), "12.00");
  // The first term uses the wheel-2 factor 2 * 23 / 15, as TransferTime does.
  EXPECT_NEAR(machine().SimulatedTime, (46.0 / 15 + 24) * 2.2 + 8.8 + 2.2, 1e-9);
}

// V lands on step 2, "B+". A right-button press queued on the "S" key is met after the "B" of that
// step has been replayed.
TEST_F(StartStopTest, RightButtonStopInsideAStepResumesAtItsNextCharacter) {
  Place({"AV", "B+", "S"});
  machine().RegisterSet[kRegB] = "5";
  machine().A() = "1";
  Click("V");
  int row = 0;
  int column = 0;
  ASSERT_TRUE(FindCell("S", row, column));
  // The fourth argument is the count of presses.
  host().PushMouse(row, column, 2, 1);
  emulator_->Pass();  // replays "B", then sees the right button on S
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_EQ(machine().InstructionPointer, 2);
  // Character position 2 marks the stop inside "B+", after its "B". Resuming with "S" then runs
  // only the "+", which adds M and not B, so A ends at "1.00" and not 6.
  EXPECT_EQ(machine().StepCharPosition, 2);
  EXPECT_TRUE(machine().PendingInstruction.empty());
  Click("S");
  RunToStop();
  // "+" alone added the current M to A, not B.
  EXPECT_EQ(machine().A(), "1.00");
  EXPECT_EQ(machine().InstructionPointer, 4);
}

// Both lengths check the same swap: R with D, and the R extension with D/. A length of 97 is cut
// to 96 and steps 97 to 120 are emptied; a length of exactly 96 leaves them as they were.
TEST_F(StartStopTest, RSExchangesAndRemovesTheDAreasOfALongProgram) {
  for (int length : {96, 97}) {
    // Memory is refilled each round, because the 97 round empties steps 97 to 120.
    Place(std::vector<std::string>(120, "+"));
    machine().ProgramLength = static_cast<int16_t>(length);
    machine().R() = "1";
    machine().RegisterSet[kRegD] = "2";
    machine().RegisterRExtension = "3";
    machine().RegisterSet[kRegDSlash] = "4";
    const double before = machine().SimulatedTime;
    const std::size_t lines = TapeLines().size();
    Keys("RS");
    EXPECT_EQ(machine().R(), "2") << length;
    EXPECT_EQ(machine().RegisterSet[kRegD], "1") << length;
    EXPECT_EQ(machine().RegisterRExtension, "4") << length;
    EXPECT_EQ(machine().RegisterSet[kRegDSlash], "3") << length;
    EXPECT_EQ(machine().ProgramLength, 96) << length;
    EXPECT_EQ(machine().ProgramMemory[96], "+") << length;
    EXPECT_EQ(machine().ProgramMemory[97], length == 97 ? "" : "+") << length;
    EXPECT_EQ(machine().ProgramMemory[120], length == 97 ? "" : "+") << length;
    EXPECT_EQ(machine().Running, kFalse) << length;
    EXPECT_EQ(TapeLinesFrom(lines), std::vector<std::string>{Line("RS")}) << length;
    EXPECT_NEAR(machine().SimulatedTime - before, TransferTime(2), 1e-9) << length;
  }
}

// In a run, RS still exchanges R and D, so D becomes 7, but it prints nothing. The run goes on to
// the stop step 3 and rests on 4, so the only tape line is the "V".
TEST_F(StartStopTest, RSInARunPrintsNothingAndGoesToTheNextStep) {
  Place({"AV", "RS", "S"});
  machine().R() = "7";
  Click("V");
  RunToStop();
  EXPECT_EQ(machine().RegisterSet[kRegD], "7");
  EXPECT_EQ(machine().InstructionPointer, 4);
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Line("V")});
}

// With the keyboard locked, S, V and RS start nothing, move nothing, add no time and print
// nothing. Record and Print Program still toggle, and after them the pointer reads 0.
TEST_F(StartStopTest, LockedKeyboardStopsStartAndJumpsButNotTheSwitches) {
  Place({"AV", "+", "S"});
  machine().InstructionPointer = 2;
  Click("k");
  Keys("SVRS");
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_EQ(machine().InstructionPointer, 2);
  EXPECT_EQ(machine().SimulatedTime, 0.0);
  EXPECT_TRUE(TapeLines().empty());
  Keys("rp");
  EXPECT_EQ(machine().RecordProgramSwitch, "ON");
  EXPECT_EQ(machine().PrintProgramSwitch, "ON");
  EXPECT_EQ(machine().InstructionPointer, 0);
}

// At start-up the pointer is on step 0, so the first Pass ends the run without tracing a step.
TEST_F(StartStopTest, StartingWithThePointerOnStepZeroStopsAtOnce) {
  Click("S");
  emulator_->Pass();
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_EQ(machine().InstructionPointer, 0);
  EXPECT_TRUE(DebugLines().empty());
}

// A file that fills during an endless run stops the run at the failing step with one failure line,
// instead of meeting the same failure at every pass with the stop keys unread; the keys then act.
TEST_F(ProgramTest, AFileThatFillsDuringARunStopsIt) {
  // Two cases. In one, the run files fill while debug tracing is on, so the trace file fills. In
  // the other, /NODEBUG is given and the program prints A at every loop, so the tape file fills.
  struct Case {
    std::string name, command_line;
    std::vector<std::string> steps;
    std::string file;
  } cases[] = {
      {"the trace", "", {"AV", "+", "V"}, "p101dbg.prn"},
      {"the tape", "/NODEBUG", {"AV", "+", "A" + kPrint, "V"}, "p101tape.prn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing both files lets each case start from fresh files, whose sizes the limit is then
    // based on.
    std::filesystem::remove("p101dbg.prn");
    std::filesystem::remove("p101tape.prn");
    WriteConfiguration(" 2 ", "OFF", "OFF", "UNLOCK");
    StartReady(c.command_line);
    Place(c.steps);
    Keys("1");
    testing::internal::CaptureStderr();
    {
      // The limit allows 1000 more bytes than the file now holds, so the endless run reaches it.
      // It lasts only until the end of this block, so the later keys can write again.
      test_support::FileSizeLimit limit(std::filesystem::file_size(c.file) + 1000);
      Click("V");
      RunToStop();
    }
    // Exactly one failure line, naming the file that filled.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TERVALO: error 61 (Disk full): " + c.file + "\n");
    EXPECT_EQ(machine().Running, kFalse);
    EXPECT_EQ(ReadFile(c.file).substr(ReadFile(c.file).size() - 2), "\r\n") << "whole lines only";

    // After the limit is lifted, keying "2+" changes A and writes its line to the tape, so the
    // keys act and the tape is written again.
    const std::string a = machine().A();
    Keys("2+");
    EXPECT_NE(machine().A(), a) << "keys act again";
    EXPECT_EQ(TapeLines().back(), Line("2  +"));
  }
}

}  // namespace
