// Start-up, the command line, "p101.inf", failures during start-up, the main loop's clicks, power-off
// and the busy wait.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "emulator_fixture.h"
#include "support/file_size_limit.h"
#include "support/unprivileged.h"

namespace {

using StartUpTest = EmulatorTest;

TEST_F(StartUpTest, LeavesTheMachineInItsPowerOnState) {
  Start();
  const Machine& m = machine();
  for (const std::string& reg : m.RegisterSet) EXPECT_EQ(reg, "0");
  EXPECT_EQ(m.RegisterRExtension, "0");
  EXPECT_EQ(m.InstructionPointer, 0);
  EXPECT_EQ(m.Running, kFalse);
  EXPECT_EQ(m.ResetPending, kTrue);
  EXPECT_EQ(m.InstructionComplete, kTrue);
  EXPECT_EQ(m.TapeLine, std::string(28, ' '));
  EXPECT_EQ(m.TapeColumn, 7);
  EXPECT_EQ(m.DecimalWheel, 2);
  EXPECT_EQ(m.RecordProgramSwitch, "OFF");
  EXPECT_EQ(m.PrintProgramSwitch, "OFF");
  EXPECT_EQ(m.KeyboardLock, "UNLOCK");
  EXPECT_EQ(m.PrintMask, std::string(22, '#') + ".##");
  EXPECT_EQ(m.MaximumMagnitude.substr(0, 23), "10000000000000000000000");
  EXPECT_EQ(m.OverflowLimit.substr(0, 21), "100000000000000000000");
  const std::vector<std::string> click_map = ReadCrLfLines("form/p101.frm");
  const std::vector<std::string> keypad = ReadCrLfLines("form/p101-2.frm");
  const std::vector<std::string> menu = ReadCrLfLines("p101.mnu");
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(m.ClickMap[row], click_map.at(row - 1));
    EXPECT_EQ(m.KeypadClickMap[row], keypad.at(row - 1));
  }
  for (int item = 1; item <= 7; ++item) EXPECT_EQ(m.MenuItems[item], menu.at(item - 1));
  EXPECT_EQ(m.MenuItems[0], "");
  EXPECT_EQ(m.MenuItems[8], "");

  EXPECT_EQ(host().Title(), "P101 EMULATOR for KUMBRA");
  EXPECT_EQ(EventsStartingWith("font"), std::vector<std::string>{"font \\Fonts\\cour.ttf 20 monospace,bold"});
  EXPECT_EQ(EventsStartingWith("graphics"), std::vector<std::string>{"graphics 800x600"});
  EXPECT_EQ(EventsStartingWith("picture"), std::vector<std::string>{"picture intro.jpg"});
  EXPECT_EQ(EventsStartingWith("move"), std::vector<std::string>{"move 0 0"});
  EXPECT_GE(host().Clock(), 12 * 3600.0 + 5.3);  // the picture's 5 seconds and the panel's 0.3

  EXPECT_EQ(page().Palette()[6], 55);
  EXPECT_EQ(page().Palette()[5], 56);
  EXPECT_EQ(page().Palette()[3], 63);
  EXPECT_EQ(page().CharacterAt(1, 77), 0x19);
  EXPECT_EQ(Attribute(14, 67), 12);  // red lamp on
  EXPECT_EQ(Attribute(13, 7), 0 + 16 * 7);
  EXPECT_EQ(PageText(14, 39, 3), "OFF");
  EXPECT_EQ(PageText(14, 45, 3), "OFF");
  EXPECT_EQ(PageText(14, 51, 6), "UNLOCK");
  EXPECT_EQ(PageText(20, 59, 2), " 2");
  EXPECT_TRUE(host().PointerVisible());
  EXPECT_TRUE(std::filesystem::exists("p101tape.prn"));
  EXPECT_TRUE(std::filesystem::exists("p101dbg.prn"));
}

TEST_F(StartUpTest, ReadsTheCommandLineOptionsAnywhereInAnyCase) {
  struct Case {
    std::string command_line;
    int16_t no_debug, sound, printer, italian;
    std::string port;
  };
  const Case cases[] = {
      {"", kFalse, kFalse, kFalse, kFalse, ""},
      {"/nodebug", kTrue, kFalse, kFalse, kFalse, ""},
      {"/SOUND/IT", kFalse, kTrue, kFalse, kTrue, ""},
      {"/us /Sound", kFalse, kTrue, kFalse, kFalse, ""},
      {"/PRINTER9", kFalse, kFalse, kFalse, kFalse, "9"},
      {"/printerx", kFalse, kFalse, kFalse, kFalse, "x"},
      {"/PRINTER3;rm -rf", kFalse, kFalse, kFalse, kFalse, "3;rm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    Start(c.command_line);
    EXPECT_EQ(machine().NoDebug, c.no_debug);
    EXPECT_EQ(machine().SoundEnabled, c.sound);
    EXPECT_EQ(machine().ExternalPrinter, c.printer);
    EXPECT_EQ(machine().ItalianKeyboard, c.italian);
    EXPECT_EQ(machine().PrinterPort, c.port);
    EXPECT_EQ(machine().ResetPending, kTrue);  // start-up ran to its end
    emulator_.reset();
  }
}

TEST_F(StartUpTest, NoDebugOpensNoDebugFile) {
  Start("/NODEBUG");
  EXPECT_TRUE(std::filesystem::exists("p101tape.prn"));
  EXPECT_FALSE(std::filesystem::exists("p101dbg.prn"));
}

TEST_F(StartUpTest, PrinterPortSendsEveryTapeLineToItsDevice) {
  const std::string device = (std::filesystem::current_path() / "lpt2.out").string();
  setenv("P101_LPT2", device.c_str(), 1);
  StartReady("/SOUND/PRINTER2/IT");
  unsetenv("P101_LPT2");
  EXPECT_EQ(machine().ExternalPrinter, kTrue);
  EXPECT_EQ(machine().PrinterPort, "2");
  EXPECT_EQ(machine().ItalianKeyboard, kTrue);
  Keys("7+");
  EXPECT_EQ(ReadCrLfLines(device), std::vector<std::string>{Tape("7  +")});
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Tape("7  +")});
}

TEST_F(StartUpTest, PrinterAloneIsPortOne) {
  const std::string device = (std::filesystem::current_path() / "lpt1.out").string();
  setenv("P101_LPT1", device.c_str(), 1);
  Start("/PRINTER");
  unsetenv("P101_LPT1");
  EXPECT_EQ(machine().PrinterPort, "1");
  EXPECT_EQ(machine().ExternalPrinter, kTrue);
  EXPECT_TRUE(std::filesystem::exists(device));
}

TEST_F(StartUpTest, UsageTextEndsTheProgramAfterTheClosingPrompt) {
  host_ = std::make_unique<platform::ScriptedHost>();
  host_->SetCommandLine("/SOUND /?");
  host_->PushLaterKeys("x");
  emulator_ = std::make_unique<Emulator>(*host_);
  EXPECT_EQ(emulator_->Run(), 0);
  EXPECT_TRUE(emulator_->Ended());
  EXPECT_FALSE(emulator_->Pass());
  EXPECT_EQ(PageText(2, 1, 52), "Emulatore Olivetti Programma 101 (32/64 bit version)");
  EXPECT_EQ(PageText(4, 1, 58), "TERVALO [/?] | [[/NODEBUG] [/PRINTERx] [/IT|/US] [/SOUND]]");
  EXPECT_EQ(PageText(11, 1, 47), "/SOUND       abilita il suono (solo a 32/64bit)");
  EXPECT_EQ(PageText(25, 1, 25), "Press any key to continue");
  EXPECT_EQ(EventsStartingWith("picture").size(), 1u);
  EXPECT_GE(host().Clock(), 12 * 3600.0 + 5);
  EXPECT_FALSE(std::filesystem::exists("p101tape.prn"));
  EXPECT_FALSE(std::filesystem::exists("p101dbg.prn"));
  EXPECT_TRUE(host().ScriptDone());
}

TEST(WheelLineTest, ReadsANumberRoundedHalfToEven) {
  const std::pair<std::string, int> cases[] = {
      {" 2 ", 2},  {"3.5", 4},   {"2.5", 2},  {"-2.5", -2},     {" 1 2 ", 12}, {"\t7", 7},
      {"1E1", 10}, {"15D0", 15}, {"1.5e", 2}, {"abc", 0},       {"", 0},       {"4x9", 4},
      {"+6", 6},   {".5", 0},    {"-1", -1},  {"32767", 32767},
  };
  for (const auto& [line, wheel] : cases) EXPECT_EQ(ReadWheelLine(line), wheel) << line;
}

TEST(WheelLineTest, AValueBeyondSixteenBitsIsAnOverflow) {
  for (const char* line : {"32768", "-40000", "1E30"}) {
    try {
      ReadWheelLine(line);
      ADD_FAILURE() << line;
    } catch (const platform::RuntimeError& failure) {
      EXPECT_EQ(failure.number, 6);
    }
  }
}

TEST_F(StartUpTest, SwitchLinesAreTakenUnchanged) {
  WriteConfiguration("3.5", "on", "ON ", "LOCK");
  StartReady();
  EXPECT_EQ(machine().DecimalWheel, 4);
  EXPECT_EQ(machine().RecordProgramSwitch, "on");
  EXPECT_EQ(PageText(14, 39, 3), "on ");
  Keys("5");  // locked: nothing
  EXPECT_EQ(machine().RecordProgramOn, kFalse);
  EXPECT_EQ(machine().PrintProgramOn, kFalse);
  EXPECT_EQ(machine().KeyboardUnlocked, kFalse);
  EXPECT_EQ(Reg(kRegM), "0");
}

// A failing start-up step leaves every later step undone; the main loop still runs, on the text page.
TEST_F(StartUpTest, AFailureLeavesTheRestOfStartUpUndone) {
  struct Case {
    std::string missing;
    bool configuration_read;
    bool click_map_read;
  };
  const Case cases[] = {
      {"intro.jpg", false, false},     {"p101.inf", false, false}, {"form/p101.frm", true, false},
      {"form/p101-2.frm", true, true}, {"p101.mnu", true, true},   {"schermi/p101.bld", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    const std::string saved = ReadFile(c.missing);
    std::filesystem::remove(c.missing);
    Start();
    EXPECT_EQ(machine().ResetPending, kFalse);
    EXPECT_EQ(Reg(kRegA), "");
    EXPECT_EQ(machine().RecordProgramSwitch, c.configuration_read ? "OFF" : "");
    EXPECT_EQ(machine().ClickMap[2].empty(), !c.click_map_read);
    EXPECT_FALSE(host().PointerVisible());
    EXPECT_TRUE(emulator_->Pass());
    // A click is read on the text page, whatever step failed: the blank bottom row refuses it with
    // a beep, and nothing fails.
    host().ClearEvents();
    host().PushMouse(25, 40, 1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(emulator_->Pass());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(host().Events(), std::vector<std::string>{"beep"});
    emulator_.reset();
    WriteFile(c.missing, saved);
  }
}

// Every failure that reaches the error handler says on standard error what failed and why; start-up
// goes on in the main loop as before.
TEST_F(StartUpTest, EveryStartUpFailureSaysWhyOnStandardError) {
  struct Case {
    std::string name;
    std::function<void()> prepare;
    std::string command_line;
    std::string line;
  };
  const Case cases[] = {
      {"empty working directory",
       [] {
         for (const auto& entry : std::filesystem::directory_iterator("."))
           std::filesystem::remove_all(entry);
       },
       "", "TERVALO: error 53 (File not found): intro.jpg"},
      {"no click map", [] { std::filesystem::remove("form/p101.frm"); }, "",
       "TERVALO: error 53 (File not found): form\\p101.frm"},
      {"short configuration",
       [] { WriteConfiguration(" 5 ", "ON", "OFF", ""), WriteFile("p101.inf", " 5 \r\n"); }, "",
       "TERVALO: error 62 (Input past end of file): p101.inf"},
      {"wheel beyond 16 bits", [] { WriteConfiguration("99999", "OFF", "OFF", "UNLOCK"); }, "",
       "TERVALO: error 6 (Overflow): p101.inf"},
      {"no printer device", [] { unsetenv("P101_LPT1"); }, "/PRINTER",
       "TERVALO: error 53 (File not found): LPT1: (/dev/lp0)"},
      {"tape file cannot be created", [] { std::filesystem::create_directory("p101tape.prn"); }, "",
       "TERVALO: error 75 (Path/File access error): p101tape.prn"},
      {"keyboard picture too short", [] { WriteFile("schermi/p101it.bld", "\xFD"); }, "/IT",
       "TERVALO: error 54 (Bad file mode): schermi\\p101it.bld"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::DataWorkingDirectory directory("p101-startup");
    c.prepare();
    testing::internal::CaptureStderr();
    Start(c.command_line);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line + "\n");
    EXPECT_EQ(machine().ResetPending, kFalse);
    EXPECT_TRUE(emulator_->Pass());
    emulator_.reset();
  }
}

// A failure in a key's action names the key, and in a run the step; one that concerns a file names
// the file.
TEST_F(StartUpTest, AFailureInAKeySaysWhichKeyStepOrFile) {
  StartReady();
  // Printing a pending instruction with "/" in first place is an illegal call.
  const std::string slash_first = "/" + std::string(30, 'B');
  machine().PendingInstruction = slash_first;
  testing::internal::CaptureStderr();
  Click("a");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TERVALO: error 5 (Illegal function call): key a\n");

  machine().ProgramMemory[7] = "a";
  machine().InstructionPointer = 7;
  machine().StepCharPosition = 1;
  machine().Running = kTrue;
  machine().PendingInstruction = slash_first;
  testing::internal::CaptureStderr();
  RunToStop();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TERVALO: error 5 (Illegal function call): step 7, key a\n");

  std::filesystem::remove("p101tape.prn");
  std::filesystem::create_directory("p101tape.prn");
  UseMenuClickMap();
  testing::internal::CaptureStderr();
  Click("\x9C");  // a fresh tape cannot open its file again
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TERVALO: error 75 (Path/File access error): p101tape.prn\n");
}

// Memory that cannot be had is error 7, a failure like any other: at start-up it leaves the rest
// undone and the main loop goes on; in a key it ends the key, and the next key acts; in an action
// that names what it works on (the card index in the editor) the line names it, and the action
// gives the screen back as after any failure.
TEST_F(StartUpTest, MemoryThatCannotBeHadIsError7) {
  host_ = std::make_unique<platform::ScriptedHost>();
  host_->SetOutOfMemoryAt("graphics");
  emulator_ = std::make_unique<Emulator>(*host_);
  testing::internal::CaptureStderr();
  emulator_->StartUp();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TERVALO: error 7 (Out of memory): start-up, window\n");
  EXPECT_EQ(machine().ResetPending, kFalse);
  EXPECT_TRUE(emulator_->Pass());
  emulator_.reset();

  StartReady("/SOUND");
  host().SetOutOfMemoryAt("sound-play");
  testing::internal::CaptureStderr();
  Keys("7");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TERVALO: error 7 (Out of memory): key 7\n");
  EXPECT_EQ(Reg(kRegM), "0");
  Keys("7");
  EXPECT_EQ(Reg(kRegM), " 7");

  Click("=");
  host().SetOutOfMemoryAt("run");
  testing::internal::CaptureStderr();
  Click("#");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TERVALO: error 7 (Out of memory): notepad schede\\index\n");
  EXPECT_EQ(Attribute(5, 61), 113) << "the menu row is back";
  EXPECT_FALSE(std::filesystem::exists("p101.$$$"));
}

// A window that cannot draw its frames for want of memory fails every poll, the error handler's own
// wait included: the line names the window, the failure never leaves the main loop, and keys act
// again once frames can be drawn.
TEST_F(StartUpTest, AWindowThatCannotDrawItsFramesStopsNoMoreThanThePass) {
  StartReady();
  host().SetFramesFail(true);
  testing::internal::CaptureStderr();
  for (int pass = 0; pass < 3; ++pass) EXPECT_TRUE(emulator_->Pass());
  host().SetFramesFail(false);
  Keys("7");
  EXPECT_EQ(Reg(kRegM), " 7");
  emulator_.reset();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(
      errors.starts_with("TERVALO: error 7 (Out of memory): window\nTERVALO: the failure above came "))
      << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
}

// Without the keyboard picture the registers, the tape line and the print mask were never set up;
// every key must still end in its own handling or in the error handler.
TEST_F(StartUpTest, EveryKeyIsSafeAfterAnUnfinishedStartUp) {
  std::filesystem::remove("schermi/p101.bld");
  Start();
  // The dialogs and windows that wait for a click of their own (configuration, card slot, memory
  // view, help pages) are left out, as are the menu, which changes the click map, and power-off.
  const std::string_view left_out = "\x0F;@\\=O ";
  std::string codes;
  for (int row = 1; row <= 25; ++row) {
    for (char code : machine().ClickMap[row]) {
      if (left_out.find(code) == std::string_view::npos && codes.find(code) == std::string::npos)
        codes += code;
    }
  }
  ASSERT_GT(codes.size(), 30u);
  for (int round = 0; round < 2; ++round) {
    for (char code : codes) {
      SCOPED_TRACE(std::string(1, code));
      ASSERT_NO_THROW(Click(std::string(1, code)));
    }
  }
  Click("O");
  EXPECT_TRUE(emulator_->Ended());
}

TEST_F(StartUpTest, WithoutAClickMapEveryClickBeeps) {
  std::filesystem::remove("p101.inf");
  Start();
  host().ClearEvents();
  ClickAt(3, 3, 1);
  EXPECT_EQ(Count("beep"), 1u);
  // The transient file was closed by the failure, so the keypad map can still be read.
  EXPECT_FALSE(emulator_->files().IsOpen(kTransientFile));
}

TEST_F(StartUpTest, AShortConfigurationFileStopsStartUpAfterWhatItHolds) {
  WriteFile("p101.inf", JoinCrLf({" 5 ", "ON"}));
  Start();
  EXPECT_EQ(machine().DecimalWheel, 5);
  EXPECT_EQ(machine().RecordProgramSwitch, "ON");
  EXPECT_EQ(machine().PrintProgramSwitch, "");
  EXPECT_EQ(machine().ResetPending, kFalse);
}

TEST_F(StartUpTest, ClickPastTheEndOfAClickMapLineIsTheEmptyCode) {
  StartReady("/SOUND");
  machine().ClickMap[2] = "  ";
  const double before = host().Clock();
  ClickAt(2, 40, 1);
  // Both key sounds play, then the refusal beep, then the pause.
  const std::vector<std::string> expected = {"sound-open",   "sound-play", "sound-close", "sound-open",
                                             "sound-volume", "sound-play", "sound-close", "beep"};
  std::vector<std::string> kinds;
  for (const std::string& event : host().Events()) kinds.push_back(event.substr(0, event.find(' ')));
  EXPECT_EQ(kinds, expected);
  EXPECT_NE(host().Events()[0].find("resetKey.wav"), std::string::npos);
  EXPECT_NE(host().Events()[3].find("keyboardKey.wav"), std::string::npos);
  EXPECT_GT(host().Clock() - before, 0.4 + 0.2 + 0.25);
}

TEST_F(StartUpTest, OnlyTheLeftButtonAloneClicksInManualMode) {
  StartReady();
  int row = 0;
  int column = 0;
  ASSERT_TRUE(FindCell("7", row, column));
  ClickAt(row, column, 2);
  ClickAt(row, column, 3);
  EXPECT_EQ(Reg(kRegM), "0");
  ClickAt(row, column, 1);
  EXPECT_EQ(Reg(kRegM), " 7");
}

TEST_F(StartUpTest, AHeldButtonRepeatsTheKeyAfterEachPause) {
  StartReady();
  int row = 0;
  int column = 0;
  ASSERT_TRUE(FindCell("4", row, column));
  host().PushMouse(row, column, 1, 3);
  for (int pass = 0; pass < 3; ++pass) emulator_->Pass();
  EXPECT_EQ(Reg(kRegM), " 444");
}

TEST_F(StartUpTest, PowerOffWritesTheConfigurationAndEnds) {
  StartReady();
  Keys("ddk");
  Click("O");
  EXPECT_TRUE(emulator_->Ended());
  EXPECT_FALSE(emulator_->Pass());
  EXPECT_EQ(emulator_->ExitStatus(), 0);
  EXPECT_EQ(ReadFile("p101.inf"), " 0 \r\nOFF\r\nOFF\r\nLOCK\r\n");
  EXPECT_FALSE(emulator_->files().IsOpen(kTapeFile));
  EXPECT_FALSE(emulator_->files().IsOpen(kDebugFile));
  EXPECT_EQ(PageText(14, 39, 10), std::string(10, ' '));
  EXPECT_FALSE(host().PointerVisible());
}

TEST_F(StartUpTest, PowerOffThatCannotWriteTheConfigurationGoesOn) {
  StartReady();
  std::filesystem::remove("p101.inf");
  std::filesystem::create_directory("p101.inf");
  testing::internal::CaptureStderr();
  Click("O");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TERVALO: error 75 (Path/File access error): p101.inf\n");
  EXPECT_FALSE(emulator_->Ended());
  EXPECT_TRUE(emulator_->files().IsOpen(kTapeFile)) << "open again for the lines to come";
  EXPECT_TRUE(emulator_->Pass());
}

// The disk fills while the configuration is written: the old file stays whole for the next start.
TEST_F(StartUpTest, PowerOffOnAFullDiskKeepsTheOldConfiguration) {
  WriteConfiguration(" 2 ", "OFF", "OFF", "UNLOCK");
  StartReady();
  Keys("ddk");
  {
    test_support::FileSizeLimit limit(6);
    Click("O");
  }
  EXPECT_FALSE(emulator_->Ended());
  EXPECT_EQ(ReadFile("p101.inf"), " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}),
            std::distance(std::filesystem::directory_iterator(test_support::DataDirectory()), {}) + 2)
      << "the data files, the tape and debug files, and nothing else";
}

// A configuration kept as a link in a dotfile store: power-off writes the store's file and the
// link stays.
TEST_F(StartUpTest, PowerOffWritesThroughALinkedConfiguration) {
  WriteConfiguration(" 2 ", "OFF", "OFF", "UNLOCK");
  std::filesystem::create_directory("dotfiles");
  std::filesystem::rename("p101.inf", "dotfiles/p101.inf");
  std::filesystem::create_symlink("dotfiles/p101.inf", "p101.inf");
  StartReady();
  Keys("dk");
  Click("O");
  EXPECT_TRUE(emulator_->Ended());
  EXPECT_EQ(std::filesystem::read_symlink("p101.inf"), "dotfiles/p101.inf");
  EXPECT_EQ(ReadFile("dotfiles/p101.inf"), " 1 \r\nOFF\r\nOFF\r\nLOCK\r\n");
}

// A user who made the configuration read-only keeps it: power-off says why and goes on.
TEST_F(StartUpTest, PowerOffKeepsAReadOnlyConfiguration) {
  WriteConfiguration(" 2 ", "OFF", "OFF", "UNLOCK");
  StartReady();
  Keys("dk");
  const int result = test_support::RunUnprivileged(std::filesystem::current_path(), [&] {
    std::filesystem::permissions("p101.inf", std::filesystem::perms(0444));
    testing::internal::CaptureStderr();
    Click("O");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "TERVALO: error 75 (Path/File access error): p101.inf\n");
    EXPECT_FALSE(emulator_->Ended());
    EXPECT_EQ(ReadFile("p101.inf"), " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
    EXPECT_EQ(std::filesystem::status("p101.inf").permissions(), std::filesystem::perms(0444));
    return testing::Test::HasFailure() ? 1 : 0;
  });
  if (result == test_support::kNoUnprivilegedUser) GTEST_SKIP() << "no user without privileges to test as";
  EXPECT_EQ(result, 0);
}

// A window destroyed during a dialog leaves its screen copies, a run killed during power-off the
// configuration's new file: the next start-up removes them, and nothing that only looks like them.
// "/?" touches no file.
TEST_F(StartUpTest, StartUpRemovesWhatAnEndedRunLeftBehind) {
  const std::vector<std::string> left = {"p101.$$$", "p101-1.$$$", "p101.inf.new-Ab3dE9"};
  const std::vector<std::string> kept = {"p101.inf.new-Ab3dE", "p101.inf.backup", "p101.inf.new-Ab3dE9.txt",
                                         "p101-2.$$$", "p101.$$"};
  for (const std::string& name : left) WriteFile(name, " 3 \r\nON\r\n");
  for (const std::string& name : kept) WriteFile(name, "");
  {
    platform::ScriptedHost usage_host;
    usage_host.SetCommandLine("/?");
    usage_host.PushLaterKeys("x");
    EXPECT_EQ(Emulator(usage_host).Run(), 0);
  }
  for (const std::string& name : left) EXPECT_TRUE(std::filesystem::exists(name)) << name;

  Start();
  for (const std::string& name : left) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_EQ(ReadFile("p101.inf"), ReadFile(test_support::DataDirectory() / "p101.inf"));
  EXPECT_EQ(machine().ResetPending, kTrue) << "start-up ran to its end";
}

TEST_F(StartUpTest, PowerOnGateIgnoresEveryKeyUntilTheFirstReset) {
  Start("/SOUND");
  host().ClearEvents();
  const double before = host().Clock();
  for (const char* code : {"5", "O", "L", "d", "+", "k"}) Click(code);
  ClickAt(1, 1, 1);  // empty code
  EXPECT_TRUE(host().Events().empty());
  EXPECT_LT(host().Clock() - before, 0.1);
  EXPECT_EQ(Reg(kRegM), "0");
  EXPECT_EQ(machine().DecimalWheel, 2);
  EXPECT_FALSE(emulator_->Ended());

  Click("t");
  EXPECT_EQ(machine().ResetPending, kFalse);
  EXPECT_EQ(Attribute(14, 67), 8);  // red lamp off
  EXPECT_EQ(Attribute(14, 59), 2);  // ready lamp on
  EXPECT_EQ(Heard(), std::vector<std::string>{"play resetKey.wav"});
  EXPECT_GT(host().Clock() - before, 0.4);
  EXPECT_LT(host().Clock() - before, 0.7);  // no closing pause
}

TEST_F(StartUpTest, BusyWaitAcrossMidnightEndsOnTime) {
  StartReady();
  host().SetClock(86400 - 0.2);
  emulator_->ExecuteKey("M");
  EXPECT_GT(host().Clock(), 0.15);
  EXPECT_LT(host().Clock(), 0.6);
}

}  // namespace
