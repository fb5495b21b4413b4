// Number entry into M, its red echo, register letters, loading registers into M, the register areas of
// a long program and the clear key.
#include "emulator_fixture.h"

namespace {

using EntryTest = EmulatorTest;

// Each case types its keys into a fresh machine and checks M, the EntryContinued flag and the
// echo. The cases show these rules: "3NN" flips the sign twice and is back to " 3". "1..2" ignores
// the second point. "12.b" leaves " 1". "007" keeps its leading zeros. The flag is false after the
// single keys "7", "0", "." and "N", and after "5bb", but true after "N5b" even though both leave
// " ".
TEST_F(EntryTest, KeysBuildMWithItsEcho) {
  struct Case {
    std::string keys;
    std::string m;
    int16_t continued;
  };
  const Case cases[] = {
      {"12.5", " 12.5", kTrue}, {".5", " 0.5", kTrue}, {".", " 0.", kFalse},   {"N", "-", kFalse},
      {"N3", "-3", kTrue},      {"3N", "-3", kTrue},   {"3NN", " 3", kTrue},   {"7", " 7", kFalse},
      {"1..2", " 1.2", kTrue},  {"12.b", " 1", kTrue}, {"b", " ", kFalse},     {"5bb", " ", kFalse},
      {"N5b", " ", kTrue},      {"0", " 0", kFalse},   {"007", " 007", kTrue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    StartReady();
    Keys(c.keys);
    EXPECT_EQ(Reg(kRegM), c.m);
    EXPECT_EQ(machine().EntryContinued, c.continued);
    // The echo fills row 13 from column 7 for 28 columns, as a tape line of M followed by three
    // spaces.
    EXPECT_EQ(PageText(13, 7, 28), Tape(c.m + "   "));
    // Column 34 is the last of those 28 columns (7 + 28 - 1).
    EXPECT_EQ(Attribute(13, 34), 4 + 16 * 7);
    EXPECT_TRUE(TapeLines().empty());  // the entry line never reaches the tape file
    // Dropping the emulator makes the next case's StartReady build a new machine, so no entry
    // carries over between cases.
    emulator_.reset();
  }
}

// Twenty-two digits are taken without a beep, and a 23rd digit beeps and is dropped. A point is
// still taken as the 23rd character, so M is 22 nines and a point. After that, a further digit
// beeps and EntryDigits stays at 23 characters.
TEST_F(EntryTest, TwentyTwoCharactersAndThenAPoint) {
  StartReady();
  Keys(std::string(22, '9'));
  EXPECT_EQ(Count("beep"), 0u);
  Keys("8");
  EXPECT_EQ(Count("beep"), 1u);
  Keys(".");
  EXPECT_EQ(Reg(kRegM), " " + std::string(22, '9') + ".");
  Keys("1");
  EXPECT_EQ(Count("beep"), 2u);
  EXPECT_EQ(machine().EntryDigits.size(), 23u);
}

// The "+" makes the next digit start a new M, yet "b" still shortens the "12" typed before it to "
// 1". The following "5" then replaces that with " 5".
TEST_F(EntryTest, AnInstructionStartsANewEntryButBackSpaceEditsTheOldOne) {
  StartReady();
  Keys("12+");
  Keys("b");
  EXPECT_EQ(Reg(kRegM), " 1");
  Keys("5");
  EXPECT_EQ(Reg(kRegM), " 5");
}

// The next feed moves the echo up one row and adds the instruction: "4  +" on row 12. Row 11 stays
// blank. Row 13 is left alone, and the new row 12 gets a different attribute from the entry line.
TEST_F(EntryTest, TheEchoScrollsIntoTheTapeOnTheNextFeedAndIsBlanked) {
  StartReady();
  Keys("4");
  EXPECT_EQ(PageText(13, 7, 28), Tape("4   "));
  Keys("+");
  EXPECT_EQ(PageText(12, 7, 28), Tape("4  +"));
  EXPECT_EQ(PageText(11, 7, 28), std::string(28, ' '));
  EXPECT_EQ(PageText(13, 7, 28), Tape("4   "));  // the entry line keeps its own text
  EXPECT_EQ(Attribute(12, 34), 0 + 16 * 7);
}

// The first pair records with the keyboard unlocked, and the second locks the keyboard without
// recording. In both, the three keys leave M at "0" and the digits empty, and each key still
// pauses, so more than 1.2 s passes.
TEST_F(EntryTest, RecordProgramAndLockMakeEntryKeysDoNothing) {
  for (const auto& [record, lock] : {std::pair{"ON", "UNLOCK"}, std::pair{"OFF", "LOCK"}}) {
    WriteConfiguration(" 2 ", record, "OFF", lock);
    StartReady();
    const double before = host().Clock();
    Keys("5.N");
    EXPECT_EQ(Reg(kRegM), "0");
    EXPECT_EQ(machine().EntryDigits, "");
    EXPECT_GT(host().Clock() - before, 3 * 0.4);  // each key still pauses
    emulator_.reset();
  }
}

// Each register letter replaces the pending one instead of being appended: "C" then "R" leaves
// just "R".
TEST_F(EntryTest, RegisterLettersComposeTheInstruction) {
  StartReady();
  Keys("B");
  EXPECT_EQ(machine().PendingInstruction, "B");
  Keys("CR");
  EXPECT_EQ(machine().PendingInstruction, "R");
}

// The register named before an arithmetic key is loaded into M first; D, E and F only while their
// area holds no program steps.
TEST_F(EntryTest, TheNamedRegisterIsLoadedIntoMUnlessItHoldsProgramSteps) {
  // The thresholds come in pairs. D loads at length 96 and not at 97, D/ at 107 and not at 108, E
  // at 72 and not at 73, E/ at 83 and not at 84, F at 48 and not at 49, F/ at 59 and not at 60.
  // With ProgramInRegisters true, D and F/ load even at length 120, and no pending letter loads
  // nothing.
  struct Case {
    std::string pending;
    int16_t program_length;
    int16_t program_in_registers;
    std::string m;
  };
  const Case cases[] = {
      {"A", 0, kFalse, "2"},    {"R", 0, kFalse, "3"},    {"B", 0, kFalse, "4"},    {"B/", 0, kFalse, "5"},
      {"C", 0, kFalse, "6"},    {"C/", 120, kFalse, "7"}, {"D", 96, kFalse, "8"},   {"D", 97, kFalse, "1"},
      {"D/", 107, kFalse, "9"}, {"D/", 108, kFalse, "1"}, {"E", 72, kFalse, "10"},  {"E", 73, kFalse, "1"},
      {"E/", 83, kFalse, "11"}, {"E/", 84, kFalse, "1"},  {"F", 48, kFalse, "12"},  {"F", 49, kFalse, "1"},
      {"F/", 59, kFalse, "13"}, {"F/", 60, kFalse, "1"},  {"F/", 120, kTrue, "13"}, {"D", 120, kTrue, "8"},
      {"", 120, kFalse, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending + " at length " + std::to_string(c.program_length));
    StartReady();
    // Register i holds i + 1, so the value found in M tells which register was loaded. When
    // nothing is loaded, M keeps its own "1".
    for (int i = 0; i < kRegisterCount; ++i) Reg(i) = std::to_string(i + 1);
    machine().ProgramLength = c.program_length;
    machine().ProgramInRegisters = c.program_in_registers;
    machine().PendingInstruction = c.pending;
    Click("-");
    EXPECT_EQ(Reg(kRegM), c.m);
    // The expected R is 2 (A's value) minus M. For example, D at length 96 puts 8 in M and -6 in
    // R.
    EXPECT_EQ(Reg(kRegR), std::to_string(2 - std::stoi(c.m)));
    EXPECT_EQ(machine().ErrorState, 0);
    emulator_.reset();
  }
}

// Entering 0 with B pending and then clicking the key coded 0xF6 leaves error 3. The first clear
// resets the error, M, the entry, the pending letter and the echo, and writes one debug line
// naming the error. A second clear with no error writes nothing.
TEST_F(EntryTest, ClearKeyClearsTheEntryAndTheErrorAndLogsIt) {
  StartReady();
  Keys("5");
  machine().PendingInstruction = "B";
  Keys("0");
  Click("\xF6");
  ASSERT_EQ(machine().ErrorState, 3);
  Click("L");
  EXPECT_EQ(machine().ErrorState, 0);
  EXPECT_EQ(Reg(kRegM), "0");
  EXPECT_EQ(machine().EntryDigits, "");
  EXPECT_EQ(machine().PendingInstruction, "");
  EXPECT_EQ(machine().InstructionComplete, kTrue);
  EXPECT_EQ(Attribute(14, 67), 8);
  EXPECT_EQ(PageText(13, 7, 28), std::string(28, ' '));
  EXPECT_EQ(DebugLines(), std::vector<std::string>{"Errore: 3 "});
  Click("L");  // no error: no line
  EXPECT_EQ(DebugLines().size(), 1u);
}

// With /NODEBUG the clear still resets the error, and the debug file is never created.
TEST_F(EntryTest, ClearKeyWithoutDebugFileLogsNothing) {
  StartReady("/NODEBUG");
  Keys("0");
  Click("\xF6");
  Click("L");
  EXPECT_EQ(machine().ErrorState, 0);
  EXPECT_FALSE(std::filesystem::exists("p101dbg.prn"));
}

// While recording, the clear empties only the step at the pointer and steps the pointer back by
// one. ProgramLength and ErrorState are left as they were, and a tape line shows the step number.
// After the pointer reaches 0, a further clear prints nothing, so the tape keeps 2 lines.
TEST_F(EntryTest, ClearKeyWhileRecordingDeletesTheLastStepOnly) {
  WriteConfiguration(" 2 ", "ON", "OFF", "UNLOCK");
  StartReady();
  machine().ProgramMemory[1] = "+";
  machine().ProgramMemory[2] = "B-";
  machine().InstructionPointer = 2;
  machine().ProgramLength = 2;
  machine().ErrorState = 1;
  Click("L");
  EXPECT_EQ(machine().ProgramMemory[2], "");
  EXPECT_EQ(machine().ProgramMemory[1], "+");
  EXPECT_EQ(machine().InstructionPointer, 1);
  EXPECT_EQ(machine().ProgramLength, 2);
  EXPECT_EQ(machine().ErrorState, 1);
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Tape("002    ")});
  Keys("LL");
  EXPECT_EQ(machine().InstructionPointer, 0);
  EXPECT_EQ(TapeLines().size(), 2u);  // nothing at step 0
}

// Under lock, a clear in error state behaves like any locked key: it plays the key sound and
// pauses, makes no beep, and leaves error 2.
TEST_F(EntryTest, ClearKeyIsLockedLikeTheOthersEvenInErrorState) {
  WriteConfiguration(" 2 ", "OFF", "OFF", "LOCK");
  StartReady("/SOUND");
  machine().ErrorState = 2;
  const double before = host().Clock();
  Click("L");
  EXPECT_EQ(machine().ErrorState, 2);
  EXPECT_EQ(Heard(), std::vector<std::string>{"play keyboardKey.wav"});
  EXPECT_EQ(Count("beep"), 0u);
  EXPECT_GT(host().Clock() - before, 0.4);
}

}  // namespace
