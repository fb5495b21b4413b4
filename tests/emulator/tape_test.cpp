// The paper tape: notation of printed steps, the feed, sounds, the tape and debug files, a fresh tape
// and the files in the text editor.
#include <array>
#include <functional>

#include "emulator_access.h"
#include "emulator_fixture.h"
#include "support/failing_allocation.h"
#include "support/fake_programs.h"
#include "support/file_size_limit.h"

namespace {

class TapeTest : public EmulatorTest {
 protected:
  // Start-up, a tape line, the menu open: the page as an editor item leaves it, to compare with.
  std::vector<std::uint8_t> OpenMenuAfterALine() {
    StartReady();
    Keys("3+");
    Click("=");
    return std::vector<std::uint8_t>(page().Bytes().begin(), page().Bytes().end());
  }
};

const std::string kSlashDiamond = std::string("/") + kDiamond;
const std::string kSlashExchange = std::string("/") + kArrowUpDown;

// "a" prints the pending instruction as a tape line of its own.
TEST_F(TapeTest, PrintedStepsShowTheTapeNotation) {
  struct Case {
    std::string pending;
    std::string record;
    std::string printed;
    std::string print = "OFF";
  };
  const Case cases[] = {
      {"", "OFF", std::string(28, ' ')},
      {"B", "OFF", Tape("B")},
      {"B/+", "OFF", Tape("b+")},
      {"A/" + std::string(1, kArrowUp), "OFF", Tape("a" + std::string(1, kArrowUp))},
      {"/V", "OFF", Tape("V")},
      {"B//+", "OFF", std::string(25, ' ') + "b+"},
      {std::string("M") + kDiamond, "OFF", Tape(std::string(1, kDiamond))},
      {kSlashDiamond, "OFF", std::string(28, ' ')},
      {kSlashExchange, "OFF", Tape(kSlashExchange)},
      {"B/+", "ON", Tape("B/+")},
      {std::string("M") + kDiamond, "ON", Tape(std::string("M") + kDiamond)},
      {"B/+", "OFF", Tape("B/+"), "ON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending + " record " + c.record + " print " + c.print);
    WriteConfiguration(" 2 ", c.record, c.print, "UNLOCK");
    StartReady();
    machine().PendingInstruction = c.pending;
    Click("a");
    EXPECT_EQ(TapeLines(), std::vector<std::string>{c.printed});
    EXPECT_EQ(PageText(12, 7, static_cast<int>(c.printed.size())), c.printed);
    EXPECT_EQ(machine().PendingInstruction, c.pending);
    EXPECT_EQ(machine().SimulatedTime, 0.0);
    emulator_.reset();
    std::filesystem::remove("p101tape.prn");
  }
}

TEST_F(TapeTest, ASlashInTheFirstPlaceIsAnIllegalCallThatPrintsNothing) {
  StartReady();
  machine().PendingInstruction = "/" + std::string(30, 'B');
  Click("a");
  EXPECT_TRUE(TapeLines().empty());
  EXPECT_EQ(PageText(12, 7, 28), std::string(28, ' '));
  EXPECT_FALSE(emulator_->Ended());
}

// The disk fills while a line is printed: no part of that line stays in the tape file, and once
// there is room again the next line starts a line of its own.
TEST_F(TapeTest, AFullDiskLeavesOnlyWholeLinesInTheTapeFile) {
  StartReady();
  Keys("1+");
  {
    test_support::FileSizeLimit limit(45);  // one line of 30 bytes and half of the next
    Keys("2+");
  }
  EXPECT_EQ(ReadFile("p101tape.prn"), Tape("1  +") + "\r\n");
  EXPECT_FALSE(emulator_->Ended());
  Keys("3+");
  const std::vector<std::string> lines = TapeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], Tape("1  +"));
  EXPECT_EQ(lines[1].size(), 28u);
}

TEST_F(TapeTest, ALineThatDoesNotAdvanceOverwritesTheLastAndIsStillFiled) {
  StartReady();
  Keys("1+");
  EmulatorTestAccess::PrintTapeLine(*emulator_, Tape("9   "), kTrue, 0);
  EXPECT_EQ(PageText(12, 7, 28), Tape("9   "));
  EXPECT_EQ(PageText(11, 7, 28), std::string(28, ' '));
  EXPECT_EQ(TapeLines(), (std::vector<std::string>{Tape("1  +"), Tape("9   ")}));
}

TEST_F(TapeTest, ThePaperScrollsUpOneRowPerLine) {
  StartReady();
  const std::string beside = PageText(1, 35, 1) + PageText(12, 6, 1);
  for (int k = 1; k <= 14; ++k) {
    Reg(kRegM) = std::to_string(k);
    Click("+");
  }
  EXPECT_EQ(PageText(1, 7, 28), Tape("3  +"));
  EXPECT_EQ(PageText(12, 7, 28), Tape("14  +"));
  EXPECT_EQ(Attribute(1, 7), 0 + 16 * 7);
  EXPECT_EQ(PageText(1, 35, 1) + PageText(12, 6, 1), beside);  // outside the paper nothing moves
  EXPECT_EQ(TapeLines().size(), 14u);
}

TEST_F(TapeTest, PrintingSoundsOneTickPerCharacter) {
  StartReady("/SOUND");
  Keys("12");
  host().ClearEvents();
  Click("+");
  std::vector<std::string> printing;
  for (const std::string& event : host().Events()) {
    if (event.find("digitPrint.wav") != std::string::npos)
      printing.push_back(event.substr(0, event.find(' ')));
  }
  const std::vector<std::string> expected = {"sound-open", "sound-play", "sound-play", "sound-play",
                                             "sound-play", "sound-play", "sound-close"};
  EXPECT_EQ(printing, expected);  // "12  +": five characters after the leading blanks
}

TEST_F(TapeTest, ABlankLineFeedsWithItsOwnSound) {
  StartReady("/SOUND");
  host().ClearEvents();
  Click("a");
  EXPECT_EQ(Heard(), std::vector<std::string>{"play newLine.wav"});
  EXPECT_EQ(TapeLines(), std::vector<std::string>{std::string(28, ' ')});
}

TEST_F(TapeTest, MissingPrintSoundBeepsForEachCharacter) {
  std::filesystem::remove("digitPrint.wav");
  StartReady("/SOUND");
  Keys("7");
  host().ClearEvents();
  Click("-");
  EXPECT_EQ(Count("beep"), 4u);  // "7  -"
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Tape("7  -")});
}

TEST_F(TapeTest, TheTraceWritesOneLinePerStepBeforeItsFirstKey) {
  StartReady();
  machine().ProgramMemory[1] = "B+";
  machine().ProgramMemory[2] = "+";
  Reg(kRegB) = "5";
  Reg(kRegA) = "1";
  Reg(kRegM) = " 3";
  machine().InstructionPointer = 1;
  machine().StepCharPosition = 1;
  machine().Running = kTrue;
  RunToStop();
  const std::vector<std::string> expected = {
      "  1 --> B+    " + RightAlign("1", 25) + RightAlign("3", 25) + RightAlign("0", 30),
      "  2 --> +     " + RightAlign("6.00", 25) + RightAlign("5", 25) + RightAlign("6", 30),
  };
  EXPECT_EQ(DebugLines(), expected);
  EXPECT_EQ(expected[0].size(), 94u);
  EXPECT_EQ(Reg(kRegA), "11.00");
  EXPECT_EQ(machine().InstructionPointer, 3);
}

TEST_F(TapeTest, NoDebugWritesNoTrace) {
  StartReady("/NODEBUG");
  machine().ProgramMemory[1] = "+";
  machine().InstructionPointer = 1;
  machine().StepCharPosition = 1;
  machine().Running = kTrue;
  RunToStop();
  EXPECT_FALSE(std::filesystem::exists("p101dbg.prn"));
  EXPECT_EQ(machine().InstructionPointer, 2);
}

TEST_F(TapeTest, AFreshTapeEmptiesBothFilesAndTheScreenPaper) {
  StartReady();
  Keys("3+");
  machine().ErrorState = 1;
  Click("L");
  ASSERT_FALSE(TapeLines().empty());
  ASSERT_FALSE(DebugLines().empty());
  host().ClearEvents();
  EmulatorTestAccess::ResetTape(*emulator_, machine().NoDebug);
  EXPECT_EQ(ReadFile("p101tape.prn"), "");
  EXPECT_EQ(ReadFile("p101dbg.prn"), "");
  EXPECT_EQ(PageText(12, 7, 28), std::string(28, ' '));
  EXPECT_EQ(Attribute(7, 61), 113);
  EXPECT_EQ(Count("beep"), 1u);
  Keys("4+");
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Tape("4  +")});
}

TEST_F(TapeTest, AFreshTapeKeepsTheDebugFileWithoutDebugging) {
  WriteFile("p101dbg.prn", "old\r\n");
  StartReady("/NODEBUG");
  EmulatorTestAccess::ResetTape(*emulator_, machine().NoDebug);
  EXPECT_EQ(ReadFile("p101dbg.prn"), "old\r\n");
  EXPECT_FALSE(emulator_->files().IsOpen(kDebugFile));
}

TEST_F(TapeTest, AFreshTapeAfterTheFileWasRemovedStillOpensANewOne) {
  StartReady();
  std::filesystem::remove("p101tape.prn");
  std::filesystem::remove("p101dbg.prn");
  EmulatorTestAccess::ResetTape(*emulator_, machine().NoDebug);
  Keys("4+");
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Tape("4  +")});
}

TEST_F(TapeTest, ViewingTheFilesRunsTheEditorOnEachAndRestoresTheScreen) {
  StartReady();
  Keys("3+");
  std::vector<std::uint8_t> before(page().Bytes().begin(), page().Bytes().end());
  for (int column = 61; column <= 77; ++column)
    before[platform::CellOffset(6, column) + 1] = 113;  // menu row
  host().ClearEvents();
  EmulatorTestAccess::ViewTapeFiles(*emulator_, machine().NoDebug);
  EXPECT_EQ(EventsStartingWith("run"),
            (std::vector<std::string>{"run notepad p101tape.prn", "run notepad p101dbg.prn"}));
  EXPECT_FALSE(std::filesystem::exists("p101.$$$"));
  std::vector<std::uint8_t> after(page().Bytes().begin(), page().Bytes().end());
  EXPECT_EQ(after, before);
  Keys("4+");
  EXPECT_EQ(TapeLines().size(), 2u);
}

TEST_F(TapeTest, ViewingWithoutDebuggingOpensOnlyTheTape) {
  StartReady("/NODEBUG");
  host().ClearEvents();
  EmulatorTestAccess::ViewTapeFiles(*emulator_, machine().NoDebug);
  EXPECT_EQ(EventsStartingWith("run"), std::vector<std::string>{"run notepad p101tape.prn"});
}

// An editor that cannot be started must not leave the tape and debug files closed (every later line
// would be lost) nor the screen copy behind: the action beeps and still runs its closing steps.
TEST_F(TapeTest, AnEditorThatCannotStartLosesNoLaterTapeLine) {
  struct Case {
    std::string menu_code;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {"$", {"run notepad p101tape.prn"}},
      {"#", {"run notepad schede\\index"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu_code);
    std::filesystem::remove("p101tape.prn");
    const std::vector<std::uint8_t> before = OpenMenuAfterALine();
    host().SetCommandsFail(true);
    host().ClearEvents();
    Click(c.menu_code);
    EXPECT_EQ(EventsStartingWith("run"), c.commands);
    EXPECT_EQ(Count("beep"), 1u);
    EXPECT_FALSE(std::filesystem::exists("p101.$$$"));
    EXPECT_EQ(std::vector<std::uint8_t>(page().Bytes().begin(), page().Bytes().end()), before);
    EXPECT_TRUE(host().PointerVisible());
    Click("&");
    Keys("4+");
    EXPECT_EQ(TapeLines(), (std::vector<std::string>{Tape("3  +"), Tape("4  +")}));
    EXPECT_TRUE(emulator_->files().IsOpen(3)) << "the debug file";
  }
}

// Stand-in editors on PATH, run for real: one that ends well is no failure; one that fails at once,
// or is not there, beeps and writes its failure line, and the action still gives the screen and the
// files back; the default falls back from an xdg-open that cannot open the file to an editor that
// is there.
TEST_F(TapeTest, AnEditorThatCannotOpenTheFileBeepsAndSaysWhy) {
  const std::filesystem::path bin = std::filesystem::current_path() / "bin";
  const std::filesystem::path record = std::filesystem::current_path() / "ran.txt";
  struct Case {
    const char* name;
    std::string menu_code;
    const char* editor;                   // P101_EDITOR; nullptr: unset
    std::map<std::string, int> programs;  // the programs on PATH and their exit status
    std::string line;                     // on standard error
    std::vector<std::string> ran;
  };
  const Case cases[] = {
      {"editor ends well",
       "$",
       "my-editor",
       {{"my-editor", 0}},
       "",
       {"my-editor p101tape.prn", "my-editor p101dbg.prn"}},
      {"editor fails at once",
       "#",
       "my-editor",
       {{"my-editor", 1}},
       "TERVALO: error 75 (Path/File access error): notepad schede\\index (my-editor: exit status 1)\n",
       {"my-editor schede/index"}},
      {"editor not there",
       "$",
       "my-editor",
       {},
       "TERVALO: error 53 (File not found): notepad p101tape.prn (my-editor)\n",
       {}},
      {"xdg-open cannot, an editor there can",
       "#",
       nullptr,
       {{"xdg-open", 3}, {"l3afpad", 0}},
       "",
       {"xdg-open schede/index", "l3afpad schede/index"}},
      {"xdg-open cannot, no editor there",
       "$",
       nullptr,
       {{"xdg-open", 3}},
       "TERVALO: error 75 (Path/File access error): notepad p101tape.prn (xdg-open: exit status 3)\n",
       {"xdg-open p101tape.prn"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::WriteFakePrograms(bin, c.programs, record);
    test_support::SetEditor(c.editor);
    const std::vector<std::uint8_t> before = OpenMenuAfterALine();
    host().SetCommandsRun(true);
    host().ClearEvents();
    testing::internal::CaptureStderr();
    {
      test_support::OnlyOnPath path(bin);
      Click(c.menu_code);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(test_support::RecordedRuns(record), c.ran);
    EXPECT_EQ(Count("beep"), c.line.empty() ? 0u : 1u);
    EXPECT_FALSE(std::filesystem::exists("p101.$$$"));
    EXPECT_EQ(std::vector<std::uint8_t>(page().Bytes().begin(), page().Bytes().end()), before);
    Click("&");
    Keys("4+");
    EXPECT_EQ(TapeLines().back(), Tape("4  +"));
  }
  test_support::SetEditor(nullptr);
}

// A menu item whose screen copy cannot be written (a directory of that name, a link, which is never
// written through) or had (no memory for it) fails before its editor runs or its window opens: the
// page is as it was, its menu row in the menu's colours again, the palette the calculator's. What
// stands at the name stays and nothing outside the working directory is written or created.
TEST_F(TapeTest, AnEditorItemWhoseScreenCopyCannotBeWrittenGivesThePageBack) {
  const test_support::TempDirectory outside("p101-outside");
  const std::filesystem::path victim = outside.Path() / "victim";
  const std::filesystem::path created = outside.Path() / "created";
  const std::string link_line = "TERVALO: error 75 (Path/File access error): p101.$$$ (a symbolic link)\n";
  const struct {
    const char* name;
    std::function<void()> plant;
    std::string line;  // the key's code follows it for memory
  } causes[] = {
      {"a directory", [] { std::filesystem::create_directory("p101.$$$"); },
       "TERVALO: error 75 (Path/File access error): p101.$$$\n"},
      {"a link to a file", [&] { std::filesystem::create_symlink(victim, "p101.$$$"); }, link_line},
      {"a link to nowhere", [&] { std::filesystem::create_symlink(created, "p101.$$$"); }, link_line},
      {"no memory", [] { test_support::FailNextAllocation(80 * 25 * 2); },
       "TERVALO: error 7 (Out of memory): key "},
  };
  for (const auto& cause : causes) {
    const bool memory = std::string(cause.name) == "no memory";
    for (const char* code : {"#", "$", "@", "\\"}) {
      SCOPED_TRACE(std::string(cause.name) + ", " + code);
      WriteFile(victim, "precious");
      const std::vector<std::uint8_t> before = OpenMenuAfterALine();
      const std::array<std::uint8_t, 16> palette = page().Palette();
      host().ClearEvents();
      testing::internal::CaptureStderr();
      cause.plant();
      Click(code);
      test_support::FailNextAllocation(0);
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                cause.line + (memory ? std::string(code) + "\n" : ""));
      EXPECT_TRUE(EventsStartingWith("run").empty());
      EXPECT_EQ(std::vector<std::uint8_t>(page().Bytes().begin(), page().Bytes().end()), before);
      EXPECT_EQ(page().Palette(), palette);
      EXPECT_TRUE(host().PointerVisible());
      if (!memory) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status("p101.$$$")));
      }
      EXPECT_EQ(ReadFile(victim), "precious");
      EXPECT_FALSE(std::filesystem::exists(created));
      std::filesystem::remove("p101.$$$");
    }
  }
}

// A failure in the middle of a dialog (here the screen copy cannot be written) must not leave the
// pointer hidden for the rest of the session.
TEST_F(TapeTest, APointerHiddenByAFailedDialogIsShownAgain) {
  StartReady();
  std::filesystem::create_directory("p101.$$$");
  Click(std::string(1, kSun));
  EXPECT_TRUE(host().PointerVisible());
  std::filesystem::remove("p101.$$$");
}

}  // namespace
