// The key executor's gates, sounds and common exit, and the main loop's run mode.
#include "emulator_fixture.h"

namespace {

using KeyExecutorTest = EmulatorTest;

// Each case clicks one key on a new machine with sounds on. Digits, the clear key and register
// letters play the key sound, "k" plays the reset sound, "d" and "u" are silent, and "a" plays
// only the new-line sound.
TEST_F(KeyExecutorTest, KeySoundsByCode) {
  struct Case {
    std::string code;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"5", {"play keyboardKey.wav"}},
      {"L", {"play keyboardKey.wav"}},
      {"B", {"play keyboardKey.wav"}},
      {"k", {"play resetKey.wav"}},
      {"d", {}},
      {"u", {}},
      {"a", {"play newLine.wav"}},  // no key sound; the blank tape line has its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    StartReady("/SOUND");
    Click(c.code);
    EXPECT_EQ(Heard(), c.heard);
    emulator_.reset();
  }
}

// Without its sound file, the key beeps instead and still acts: M becomes " 5".
TEST_F(KeyExecutorTest, AMissingKeySoundBeepsInstead) {
  std::filesystem::remove("keyboardKey.wav");
  StartReady("/SOUND");
  Click("5");
  EXPECT_EQ(Heard(), std::vector<std::string>{"beep"});
  EXPECT_EQ(Reg(kRegM), " 5");
}

// Dividing 0 puts the machine in error 3. Each listed key then only beeps, without the key's
// pause. The wheel still at 2 and the lock still "UNLOCK" show that "d" and "k" did nothing. Only
// the clear and power keys still act.
TEST_F(KeyExecutorTest, ErrorStateRefusesAllButClearResetAndPowerWithABeep) {
  StartReady("/SOUND");
  Keys("0");
  Click(std::string(1, kDivide));
  ASSERT_EQ(machine().ErrorState, 3);
  for (const char* code : {"5", "d", "k", "a", "+", "B", ";", "\x0F"}) {
    SCOPED_TRACE(code);
    host().ClearEvents();
    const double before = host().Clock();
    Click(code);
    EXPECT_EQ(Heard(), std::vector<std::string>{"beep"});
    EXPECT_LT(host().Clock() - before, 0.5);  // the beep (0.2 s tone, 0.25 s wait), no pause
  }
  EXPECT_EQ(machine().DecimalWheel, 2);
  EXPECT_EQ(machine().KeyboardLock, "UNLOCK");
  Click("L");
  EXPECT_EQ(machine().ErrorState, 0);
  Click("O");
  EXPECT_TRUE(emulator_->Ended());
}

// Locked keys play the key sound and pause but change nothing: M, A and the pending letter stay as
// they were. The wheel key "d" still acts and turns the wheel from 2 to 1.
TEST_F(KeyExecutorTest, LockedCalculatorKeysOnlySoundAndPause) {
  WriteConfiguration(" 2 ", "OFF", "OFF", "LOCK");
  StartReady("/SOUND");
  Reg(kRegA) = "1";
  for (const char* code : {"5", "B", "+", "L", "\xFB"}) {
    SCOPED_TRACE(code);
    host().ClearEvents();
    const double before = host().Clock();
    Click(code);
    EXPECT_EQ(Heard(), std::vector<std::string>{"play keyboardKey.wav"});
    EXPECT_GT(host().Clock() - before, 0.4);
  }
  EXPECT_EQ(Reg(kRegM), "0");
  EXPECT_EQ(Reg(kRegA), "1");
  EXPECT_EQ(machine().PendingInstruction, "");
  Click("d");
  EXPECT_EQ(machine().DecimalWheel, 1);
}

// "ON " and "UNLOCK " with trailing spaces do not count as on or unlocked. Running the key "M"
// refreshes both flags. After "k" sets the lock to exactly "UNLOCK", the next key sees the
// keyboard unlocked.
TEST_F(KeyExecutorTest, TheSwitchFlagsAreExactTexts) {
  WriteConfiguration(" 2 ", "ON ", "OFF", "UNLOCK ");
  StartReady();
  emulator_->ExecuteKey("M");
  EXPECT_EQ(machine().RecordProgramOn, kFalse);
  EXPECT_EQ(machine().KeyboardUnlocked, kFalse);
  Click("k");  // anything but "UNLOCK" becomes "UNLOCK"
  EXPECT_EQ(machine().KeyboardLock, "UNLOCK");
  emulator_->ExecuteKey("M");
  EXPECT_EQ(machine().KeyboardUnlocked, kTrue);
}

// "a" prints the pending letter alone on the tape and keeps it pending.
TEST_F(KeyExecutorTest, PrintPendingInstructionAlone) {
  StartReady();
  Keys("B");
  Click("a");
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Tape("B")});
  EXPECT_EQ(machine().PendingInstruction, "B");
}

// An unlisted code beeps once and then pauses, so the time spent exceeds the beep's 0.25 s wait
// plus a 0.4 s pause.
TEST_F(KeyExecutorTest, UnlistedCodesBeepAndPause) {
  StartReady();
  const double before = host().Clock();
  emulator_->ExecuteKey("G");
  EXPECT_EQ(Count("beep"), 1u);
  EXPECT_GT(host().Clock() - before, 0.25 + 0.4);
}

class RunModeTest : public EmulatorTest {
 protected:
  // Steps are stored from address 1 upward, and the run starts at the first character of step 1.
  void StartProgram(const std::vector<std::string>& steps, const std::string& command_line = "") {
    StartReady(command_line);
    for (std::size_t k = 0; k < steps.size(); ++k)
      machine().ProgramMemory[static_cast<int>(k) + 1] = steps[k];
    machine().InstructionPointer = 1;
    machine().StepCharPosition = 1;
    machine().Running = kTrue;
  }
};

// "1", "2" and "+" put 12 in A, and "3" then "x" makes 36, printed with the wheel's two decimals.
// The pointer ends one past the fifth step, and nothing is heard, paused or printed.
TEST_F(RunModeTest, StoredCharactersActAsTheirKeysWithoutSoundsOrPauses) {
  StartProgram({"1", "2", "+", "3", "x"}, "/SOUND");
  const double before = host().Clock();
  RunToStop();
  EXPECT_EQ(Reg(kRegA), "36.00");
  EXPECT_TRUE(Heard().empty());
  EXPECT_LT(host().Clock() - before, 0.1);
  EXPECT_EQ(machine().InstructionPointer, 6);
  EXPECT_EQ(machine().StepCharPosition, 1);
  EXPECT_TRUE(TapeLines().empty());
}

TEST_F(RunModeTest, AKeyThatStopsTheRunMakesThePause) {
  // The divide at step 2 fails on M = 0 and leaves error 3. The pointer stays on the failing step.
  StartProgram({"0", std::string(1, kDivide), "5"});
  const double before = host().Clock();
  RunToStop();
  EXPECT_EQ(machine().ErrorState, 3);
  EXPECT_EQ(machine().InstructionPointer, 2);
  EXPECT_GT(host().Clock() - before, 0.4);
}

TEST_F(RunModeTest, PanelShowsTheRunAndGetsItsLockFieldBack) {
  StartProgram({"M", "M"});
  // After one pass the panel shows "LOCK" over the lock field. Once the run stops, a pass restores
  // "UNLOCK" and clears LockShown.
  emulator_->Pass();
  EXPECT_EQ(PageText(14, 51, 6), "LOCK  ");
  EXPECT_EQ(Attribute(14, 59), 26 - 16 + 128 + 2 * 16);  // ready lamp blinking light green on green
  RunToStop();
  emulator_->Pass();
  EXPECT_EQ(PageText(14, 51, 6), "UNLOCK");
  EXPECT_EQ(machine().LockShown, kFalse);
}

// Step 0 is not run: the first pass stops the run after a pause and writes no trace line.
TEST_F(RunModeTest, StartingAtStepZeroStopsAfterAPauseWithoutATrace) {
  StartProgram({"+"});
  machine().InstructionPointer = 0;
  const double before = host().Clock();
  emulator_->Pass();
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_GT(host().Clock() - before, 0.4);
  EXPECT_TRUE(DebugLines().empty());
}

// A full memory of 120 steps ends at pointer 121 with no error, and writes one trace line per
// step.
TEST_F(RunModeTest, AFullMemoryRunsToStepHundredTwentyOneWithoutError) {
  StartProgram(std::vector<std::string>(120, "M"));
  RunToStop();
  EXPECT_EQ(machine().InstructionPointer, 121);
  EXPECT_EQ(machine().ErrorState, 0);
  EXPECT_EQ(DebugLines().size(), 120u);
}

// Button 2 on the stop key is read between the "B" and the "+" of step 1, so the run stops at
// character 2 and the pending letter is dropped. On restart the "+" adds M (0), not B's 5, and two
// trace lines follow.
TEST_F(RunModeTest, RightButtonOnStopInterruptsBetweenTheCharactersOfAStep) {
  StartProgram({"B+", "+"});
  Reg(kRegB) = "5";
  int row = 0;
  int column = 0;
  ASSERT_TRUE(FindCell("S", row, column));
  host().PushMouse(row, column, 2);
  emulator_->Pass();
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_EQ(machine().PendingInstruction, "");
  EXPECT_EQ(machine().InstructionPointer, 1);
  EXPECT_EQ(machine().StepCharPosition, 2);
  machine().Running = kTrue;  // as a later start does
  RunToStop();
  EXPECT_EQ(Reg(kRegA), "0.00");  // the "+" ran on M, not on B
  EXPECT_EQ(DebugLines().size(), 2u);
}

// Button 1 on the stop key and buttons 2 and 3 on "5" neither stop the run nor enter a digit.
TEST_F(RunModeTest, OtherButtonsAndCodesDoNotStopTheRun) {
  StartProgram({"M", "M", "M", "M"});
  int row = 0;
  int column = 0;
  ASSERT_TRUE(FindCell("S", row, column));
  host().PushMouse(row, column, 1);
  emulator_->Pass();
  ASSERT_TRUE(FindCell("5", row, column));
  host().PushMouse(row, column, 2);
  emulator_->Pass();
  host().PushMouse(row, column, 3);
  emulator_->Pass();
  EXPECT_EQ(machine().Running, kTrue);
  EXPECT_EQ(Reg(kRegM), "0");
}

// Button 2 on "t" both stops the run and leaves "t" as the key code.
TEST_F(RunModeTest, RightButtonOnResetStopsAndRunsTheResetKey) {
  StartProgram({"M", "M"});
  int row = 0;
  int column = 0;
  ASSERT_TRUE(FindCell("t", row, column));
  host().PushMouse(row, column, 2);
  emulator_->Pass();
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_EQ(machine().KeyCode, "t");
}

// Memory that cannot be had stops a run as a failing file does: the step would meet it again at
// every pass, and the stop key is read only after a step has run.
TEST_F(RunModeTest, MemoryThatCannotBeHadStopsTheRun) {
  // The sound of step 2's diamond key cannot get memory. The failure line names the step and the
  // key, the run stops on step 2, and the pending letter is dropped. The 1000 bounds the passes.
  StartProgram({"M", std::string("A") + kDiamond, "M", "V"}, "/SOUND");
  host().SetOutOfMemoryAt("sound-open");
  testing::internal::CaptureStderr();
  RunToStop(1000);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TERVALO: error 7 (Out of memory): step 2, key \u2666\n");
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_EQ(machine().InstructionPointer, 2);
  EXPECT_EQ(machine().PendingInstruction, "");
}

// A pointer of -1 gives error 9 and stops the run after a pause. Pass still returns true, so the
// main loop continues.
TEST_F(RunModeTest, AnOutOfRangeStepStopsTheRunAndTheLoopGoesOn) {
  StartProgram({"M"});
  machine().InstructionPointer = -1;
  const double before = host().Clock();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(emulator_->Pass());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TERVALO: error 9 (Subscript out of range): step -1\n");
  EXPECT_EQ(machine().Running, kFalse);
  EXPECT_GT(host().Clock() - before, 0.4);
}

}  // namespace
