#include "platform/host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/process/shell.h"
#include "platform/scripted_host.h"
#include "support.h"
#include "support/fake_programs.h"
#include "support/files.h"

namespace platform {
namespace {

using platform_test::ErrorOf;
using platform_test::RowText;
using platform_test::TempDirTest;
using test_support::WriteFile;
using ::testing::ElementsAre;

// The counter starts at -1 (hidden). A show raises it but never above 0, a hide lowers it without
// limit, and a reset puts it back to -1. For example show, hide, hide, show goes 0, -1, -2, -1, so
// the pointer stays hidden.
TEST(Mouse, ShowCounterOfTheClassicDriver) {
  enum Call { kReset, kShow, kHide };
  struct Case {
    const char* name;
    std::vector<Call> calls;
    int counter;
  } cases[] = {
      {"hidden before any call", {}, -1},
      {"shown once from the start", {kShow}, 0},
      {"show never goes past visible", {kShow, kShow, kShow}, 0},
      {"start-up: reset, hide, show twice is visible", {kReset, kHide, kShow, kShow}, 0},
      {"hides nest", {kShow, kHide, kHide, kShow}, -1},
      {"reset hides again", {kShow, kReset}, -1},
      {"a dialog hides and shows in pairs", {kShow, kHide, kShow}, 0},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    for (Call call : c.calls) {
      if (call == kReset) {
        // Every reset, wherever it comes in the sequence, must give the same answer.
        MouseResetAnswer answer = host.MouseReset();
        EXPECT_EQ(answer.ax, -1);
        EXPECT_EQ(answer.bx, 2);
      } else if (call == kShow) {
        host.MouseShow();
      } else {
        host.MouseHide();
      }
    }
    EXPECT_EQ(host.PointerCounter(), c.counter) << c.name;
    // Visibility is not tracked apart: it holds exactly when the counter is 0.
    EXPECT_EQ(host.PointerVisible(), c.counter == 0) << c.name;
  }
}

// States are pushed as row, column, buttons and an optional read count. Row 5, column 10 reads as
// x = (10 - 1) * 8 = 72 and y = (5 - 1) * 8 = 32. The first state, pushed with a 2, is read twice.
// Once the script runs out, the last position stays and the buttons read 0.
TEST(Mouse, ScriptedStatesInEightUnitsPerCell) {
  ScriptedHost host;
  host.PushMouse(5, 10, 1, 2);
  host.PushMouse(25, 80, 3);
  struct Expected {
    int buttons, x, y;
  } reads[] = {{1, 72, 32}, {1, 72, 32}, {3, 632, 192}, {0, 632, 192}, {0, 632, 192}};
  for (const Expected& e : reads) {
    MouseStatus status = host.MouseGetStatus();
    EXPECT_EQ(status.buttons, e.buttons);
    EXPECT_EQ(status.x, e.x);
    EXPECT_EQ(status.y, e.y);
  }
  MouseStatus status = host.MouseGetStatus();
  // The reverse of the conversion, position / 8 + 1, gives back the row and column that were
  // pushed.
  EXPECT_EQ(status.y / 8 + 1, 25);
  EXPECT_EQ(status.x / 8 + 1, 80);
}

// TimerReading counts whole ticks of 1/18.2 s since midnight and gives them back as seconds. For
// example 43200.03 s is 786240.55 ticks, which reads as 786240 / 18.2. The count starts again at
// 86400, so 90000 s reads as 3600 * 18.2 = 65520 ticks. The 1e-9 puts the third case just past the
// first tick boundary.
TEST(Timer, WholeTicksSinceMidnight) {
  struct Case {
    double seconds;
    float reading;
  } cases[] = {
      {0, 0.0f},
      {0.05, 0.0f},
      {1.0 / 18.2 + 1e-9, static_cast<float>(1 / 18.2)},
      {1, static_cast<float>(18 / 18.2)},
      {43200.03, static_cast<float>(786240 / 18.2)},
      {86399.99, static_cast<float>(1572479 / 18.2)},
      {86400, 0.0f},
      {86400 + 3600, static_cast<float>(65520 / 18.2)},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(TimerReading(c.seconds), c.reading) << c.seconds;
}

// 86399.9 s is 1572478.18 ticks, which reads back as about 86399.89.
TEST(ScriptedHost, VirtualClockWrapsAtMidnight) {
  ScriptedHost host;
  host.SetClock(86399.9);
  EXPECT_NEAR(host.Timer(), 86399.89, 0.06);
  // The clock runs past 86400 and wraps: 86399.9 + 0.2 comes out as 0.1, and the clock reads 0.001
  // more than that.
  host.Delay(0.2);
  EXPECT_NEAR(host.Clock(), 0.101, 1e-6);
  EXPECT_LT(host.Timer(), 0.2f);
  // A negative delay does not turn the clock back. The clock still moves on by 0.001.
  host.Delay(-1);
  EXPECT_NEAR(host.Clock(), 0.102, 1e-6);
}

// A tone plays only with a frequency from 37 to 32767 and a length from 0 to 65535. Anything
// outside those ranges, and a NaN frequency, fails with an illegal function call and records
// nothing. A length of 0 is accepted but plays nothing.
TEST(Sound, ToneRangesAndTheBeep) {
  struct Case {
    double frequency;
    double length;
    int error;
    const char* event;  // nullptr when nothing plays
  } cases[] = {
      {60, 1, 0, "tone 60 1"},
      {600, 0.5, 0, "tone 600 0.5"},
      {37, 65535, 0, "tone 37 65535"},
      {32767, 1, 0, "tone 32767 1"},
      {440, 0, 0, nullptr},
      {36.9, 1, kIllegalFunctionCall, nullptr},
      {32768, 1, kIllegalFunctionCall, nullptr},
      {440, -1, kIllegalFunctionCall, nullptr},
      {440, 65536, kIllegalFunctionCall, nullptr},
      {std::nan(""), 1, kIllegalFunctionCall, nullptr},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    EXPECT_EQ(ErrorOf([&] { host.Tone(c.frequency, c.length); }), c.error) << c.frequency << " " << c.length;
    if (c.event == nullptr) {
      EXPECT_TRUE(host.Events().empty());
    } else {
      EXPECT_THAT(host.Events(), ElementsAre(c.event));
    }
  }
  ScriptedHost host;
  host.SetClock(100);
  host.Beep();
  EXPECT_THAT(host.Events(), ElementsAre("beep"));
  EXPECT_NEAR(host.Clock(), 100.45, 1e-9) << "the 0.2 s tone, then 0.25 s before the caller goes on";
}

class SoundTest : public TempDirTest {};

// The file on disk is keyboardKey.wav but is opened as KEYBOARDKEY.WAV. The open succeeds, and the
// events record the name as it is on disk. A missing file gives handle 0, and that open is still
// recorded. Handles start at 1.
TEST_F(SoundTest, HandlesAreCheckedAndEveryCallRecorded) {
  WriteFile("keyboardKey.wav", "RIFF");
  ScriptedHost host;
  EXPECT_EQ(host.SoundOpen("missing.wav", "sync,vol"), 0);
  long key = host.SoundOpen("KEYBOARDKEY.WAV", "sync,vol");
  EXPECT_GT(key, 0);
  host.SoundVolume(key, 1);
  host.SoundPlay(key);
  host.SoundClose(key);
  // A close of handle 0 raises no error and is not recorded, as the event list shows.
  host.SoundClose(0);
  EXPECT_THAT(host.Events(), ElementsAre("sound-open 0 missing.wav sync,vol",
                                         "sound-open 1 keyboardKey.wav sync,vol", "sound-volume 1 1",
                                         "sound-play 1 keyboardKey.wav", "sound-close 1 keyboardKey.wav"));
  // Only the one play was counted, even though the log holds other sound events.
  EXPECT_EQ(host.CountEvents("sound-play"), 1u);

  // A second open handle makes the volume cases fail on range alone, not on a closed handle.
  long other = host.SoundOpen("keyboardKey.wav", "sync,vol");
  struct Case {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"volume above 1", [&] { host.SoundVolume(other, 1.5); }},
      {"volume below 0", [&] { host.SoundVolume(other, -0.1); }},
      {"play of a closed handle", [&] { host.SoundPlay(key); }},
      {"play of handle 0", [&] { host.SoundPlay(0); }},
      {"close of a closed handle", [&] { host.SoundClose(key); }},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), kIllegalFunctionCall) << c.name;
}

// Extended keys are two characters, a NUL and a code. TakeKey gives an empty string when no key is
// queued. WaitKey, with nothing left that could arrive, throws WindowClosed and leaves the host
// closed. After that, even Timer throws.
TEST(Keys, WaitKeyEndsLikeAClosedWindowWhenNoKeyCanCome) {
  ScriptedHost host;
  host.PushKeys("a");
  host.PushKey(std::string("\0H", 2));
  EXPECT_EQ(host.WaitKey(), "a");
  EXPECT_EQ(host.TakeKey(), std::string("\0H", 2));
  EXPECT_EQ(host.TakeKey(), "");
  EXPECT_THROW(host.WaitKey(), WindowClosed);
  EXPECT_TRUE(host.Closed());
  EXPECT_THROW(host.Timer(), WindowClosed);
}

// With close-when-idle set, a polling call made after the script is used up throws WindowClosed.
// It does not report an idle state forever, so a loop that polls the mouse comes to an end.
TEST(Keys, CloseWhenIdleEndsAPollingLoop) {
  ScriptedHost host;
  host.SetCloseWhenIdle(true);
  host.PushMouse(1, 1, 1);
  host.PushKeys("x");
  EXPECT_EQ(host.MouseGetStatus().buttons, 1);
  EXPECT_EQ(host.TakeKey(), "x");
  EXPECT_THROW(host.MouseGetStatus(), WindowClosed);
}

// The prompt is printed at the cursor, followed by "? " and the typed text. Enter moves the cursor
// to column 1 of the next row. A backspace removes the last character and does nothing on an empty
// answer. Escape and tab are dropped: "prx\bog.lst" gives "pr" + "og.lst".
TEST(LineInput, PromptEchoAndBackspace) {
  struct Case {
    const char* name;
    std::string keys;
    std::string answer;
  } cases[] = {
      {"plain answer", "prog\r", "prog"},
      {"empty answer", "\r", ""},
      {"backspace takes back", "prx\bog.lst\r", "prog.lst"},
      {"backspace on nothing", "\b\bab\r", "ab"},
      {"control keys are ignored", "a\x1b\tb\r", "ab"},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    TextPage& page = host.Page();
    // Column 3 leaves the two blanks that open the expected row.
    page.Locate(4, 3);
    host.PushKeys(c.keys);
    EXPECT_EQ(host.LineInput("Nome del file"), c.answer) << c.name;
    std::string shown = "  Nome del file? " + c.answer;
    // The row is compared without trailing blanks, so an empty answer ends at the "?".
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(RowText(page, 4), shown) << c.name;
    EXPECT_EQ(page.CursorRow(), 5) << c.name;
    EXPECT_EQ(page.CursorColumn(), 1) << c.name;
  }
}

// The two-character extended key between "a" and "b" adds nothing to the answer.
TEST(LineInput, ExtendedKeysAreIgnored) {
  ScriptedHost host;
  host.PushKeys("a");
  host.PushKey(std::string("\0H", 2));
  host.PushKeys("b\r");
  EXPECT_EQ(host.LineInput(""), "ab");
}

class ClosingPromptTest : public TempDirTest {};

// The prompt closes the open files and overwrites the 80 dashes on row 25. Keys queued before the
// prompt are thrown away, and only the key pushed as a later key ends the wait. ScriptDone then
// shows that every scripted key was used up.
TEST_F(ClosingPromptTest, ClosesFilesClearsTheBottomRowAndWaitsForANewKey) {
  ScriptedHost host;
  Files files;
  files.Open(2, "out.bas", FileMode::kOutput);
  host.Page().Locate(25, 1);
  host.Page().Print(std::string(80, '-'));
  host.PushKeys("typed before");
  host.PushLaterKeys("k");
  host.ClosingPrompt(files);
  EXPECT_FALSE(files.IsOpen(2));
  EXPECT_EQ(RowText(host.Page(), 25), "Press any key to continue");
  EXPECT_TRUE(host.ScriptDone()) << "keys typed before the prompt are discarded";

  ScriptedHost no_key;
  // A host with no keys at all cannot end the wait, so the prompt ends as a closed window.
  EXPECT_THROW(no_key.ClosingPrompt(files), WindowClosed);
}

// A graphics page is recorded with its size. A zero width fails with an illegal function call, and
// a picture that is not on disk fails with file not found.
TEST(StartUpDisplay, GraphicsPageStopsTheGrowth) {
  ScriptedHost host;
  host.ShowGraphicsPage(800, 600);
  EXPECT_TRUE(host.Page().GraphicsShown());
  EXPECT_THAT(host.Events(), ElementsAre("graphics 800x600"));
  EXPECT_EQ(ErrorOf([&] { host.ShowGraphicsPage(0, 600); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { host.ShowPicture("intro.jpg"); }), kFileNotFound);
}

class ShellTest : public TempDirTest {
 protected:
  // The variable is cleared after every test, so an editor chosen by one test does not carry over
  // to the next.
  void TearDown() override {
    unsetenv("P101_EDITOR");
    TempDirTest::TearDown();
  }
};

// With P101_EDITOR unset or blank, "notepad" expands to the default candidates in order, each
// given the file. When the variable is set, its words replace notepad (matched in any case) and
// backslashes in the file become slashes. Other commands are split on blanks. The file stays one
// argument even with a blank in it, and an empty file adds no argument.
TEST_F(ShellTest, TheEditorComesFromItsVariable) {
  using Commands = std::vector<std::vector<std::string>>;
  const Commands defaults = {{"xdg-open", "p101tape.prn"},
                             {"l3afpad", "p101tape.prn"},
                             {"mousepad", "p101tape.prn"},
                             {"gedit", "p101tape.prn"},
                             {"kwrite", "p101tape.prn"}};
  struct Case {
    const char* editor;  // nullptr: unset
    const char* command;
    const char* file;
    Commands commands;
  } cases[] = {
      {nullptr, "notepad", "p101tape.prn", defaults},
      {"  ", "notepad", "p101tape.prn", defaults},
      {"xterm -e nano", "NOTEPAD", "schede\\index", {{"xterm", "-e", "nano", "schede/index"}}},
      {"mousepad", "ls -l", "a b.txt", {{"ls", "-l", "a b.txt"}}},
      {"mousepad", "notepad", "", {{"mousepad"}}},
  };
  for (const Case& c : cases) {
    if (c.editor == nullptr) {
      unsetenv("P101_EDITOR");
    } else {
      setenv("P101_EDITOR", c.editor, 1);
    }
    EXPECT_EQ(CommandArguments(c.command, c.file), c.commands) << c.command << " " << c.file;
  }
}

TEST_F(ShellTest, RunsWithoutAShellAndWaits) {
  setenv("P101_EDITOR", "touch", 1);
  // The file name holds a semicolon and words a shell would run. The test passes only if touch got
  // the whole name as one argument and had finished before RunAndWait returned.
  RunAndWait("notepad", "made; rm -rf x.txt");
  EXPECT_TRUE(std::filesystem::exists("made; rm -rf x.txt"))
      << "the file is one argument, and the run has ended";
}

// Stand-in editors on PATH that end well, fail at once, are killed at once or are not there: the
// default falls back from xdg-open to an editor that is there, and a failure says what ran.
TEST_F(ShellTest, AnEditorThatCannotOpenTheFileFailsWithWhatRan) {
  const std::filesystem::path bin = directory_ / "bin";
  const std::filesystem::path record = directory_ / "ran.txt";
  struct Case {
    const char* name;
    const char* editor;                   // P101_EDITOR; nullptr: unset
    std::map<std::string, int> programs;  // the programs on PATH and their exit status
    int error;
    std::string subject;
    std::vector<std::string> ran;
  } cases[] = {
      {"chosen editor ends well", "my-editor -x", {{"my-editor", 0}}, 0, "", {"my-editor -x x.txt"}},
      {"chosen editor fails at once",
       "my-editor",
       {{"my-editor", 1}, {"xdg-open", 0}},
       kPathFileAccessError,
       "notepad x.txt (my-editor: exit status 1)",
       {"my-editor x.txt"}},
      {"chosen editor killed at once",
       "my-editor",
       {{"my-editor", -9}},
       kPathFileAccessError,
       "notepad x.txt (my-editor: signal 9)",
       {"my-editor x.txt"}},
      {"chosen editor not there",
       "my-editor",
       {{"xdg-open", 0}},
       kFileNotFound,
       "notepad x.txt (my-editor)",
       {}},
      {"xdg-open opens it", nullptr, {{"xdg-open", 0}, {"l3afpad", 0}}, 0, "", {"xdg-open x.txt"}},
      {"xdg-open cannot, the first editor there can",
       nullptr,
       {{"xdg-open", 3}, {"gedit", 0}, {"kwrite", 0}},
       0,
       "",
       {"xdg-open x.txt", "gedit x.txt"}},
      {"no xdg-open", nullptr, {{"l3afpad", 0}}, 0, "", {"l3afpad x.txt"}},
      {"xdg-open cannot, no editor there",
       nullptr,
       {{"xdg-open", 3}},
       kPathFileAccessError,
       "notepad x.txt (xdg-open: exit status 3)",
       {"xdg-open x.txt"}},
      {"every one fails",
       nullptr,
       {{"xdg-open", 4}, {"mousepad", 1}},
       kPathFileAccessError,
       "notepad x.txt (mousepad: exit status 1)",
       {"xdg-open x.txt", "mousepad x.txt"}},
      {"nothing there", nullptr, {}, kFileNotFound, "notepad x.txt (xdg-open)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::WriteFakePrograms(bin, c.programs, record);
    test_support::SetEditor(c.editor);
    test_support::OnlyOnPath path(bin);
    // A number of 0 with an empty subject stands for a run that threw nothing.
    RuntimeError failure{0};
    try {
      RunAndWait("notepad", "x.txt");
    } catch (const RuntimeError& caught) {
      failure = caught;
    }
    EXPECT_EQ(failure.number, c.error);
    EXPECT_EQ(failure.subject, c.subject);
    EXPECT_EQ(test_support::RecordedRuns(record), c.ran);
  }
}

// xdg-open names on standard error every program it looks for and does not find, before the
// fallback editor opens: what it writes is shown only when no editor opened the file, also when
// it writes more than a pipe holds. A chosen editor speaks as it likes.
TEST_F(ShellTest, XdgOpenSpeaksOnlyWhenNoEditorOpensTheFile) {
  const std::filesystem::path bin = directory_ / "bin";
  // A program that writes a line to standard output, then `noise` to standard error, and ends.
  const auto write_program = [&](const std::string& name, const std::string& noise, int status) {
    std::ofstream script(bin / name);
    script << "#!/bin/sh\necho \"" << name << ": out\"\n" << noise << " >&2\nexit " << status << "\n";
    script.close();
    // Without the owner's execute permission, the script could not be run from PATH.
    std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
  };
  const std::string noise = "echo 'xdg-open: 882: firefox: not found'";
  // This writes a million x characters to standard error.
  const std::string a_lot = "/usr/bin/head -c 1000000 /dev/zero | /usr/bin/tr '\\0' x";
  struct Case {
    const char* name;
    const char* editor;  // P101_EDITOR; nullptr: unset
    std::string xdg_open_noise;
    int xdg_open_status;
    std::map<std::string, int> editors;  // editors on PATH besides xdg-open, saying "name: err" as they run
    std::string said;                    // on standard error
    int error;
  } cases[] = {
      {"xdg-open opens it", nullptr, noise, 0, {}, "", 0},
      {"xdg-open cannot, an editor there can", nullptr, noise, 3, {{"l3afpad", 0}}, "l3afpad: err\n", 0},
      {"xdg-open cannot and says a lot, an editor there can",
       nullptr,
       a_lot,
       3,
       {{"l3afpad", 0}},
       "l3afpad: err\n",
       0},
      {"xdg-open cannot, no editor there",
       nullptr,
       noise,
       3,
       {},
       "xdg-open: out\nxdg-open: 882: firefox: not found\n",
       kPathFileAccessError},
      {"xdg-open cannot, neither can the editor there",
       nullptr,
       noise,
       3,
       {{"mousepad", 1}},
       "mousepad: err\nxdg-open: out\nxdg-open: 882: firefox: not found\n",
       kPathFileAccessError},
      {"a chosen editor", "mousepad", noise, 0, {{"mousepad", 0}}, "mousepad: err\n", 0},
  };
  // Each case starts from an empty bin directory, so programs from the earlier cases are gone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(bin);
    std::filesystem::create_directories(bin);
    write_program("xdg-open", c.xdg_open_noise, c.xdg_open_status);
    for (const auto& [editor, status] : c.editors)
      write_program(editor, "echo '" + editor + ": err'", status);
    test_support::SetEditor(c.editor);
    test_support::OnlyOnPath path(bin);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int error = ErrorOf([&] { RunAndWait("notepad", "x.txt"); });
    const std::string said = testing::internal::GetCapturedStderr();
    // The captured output is discarded, which only ends the capture.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(said, c.said);
  }
}

// The program ignores the signals of failed writes from its start (so does this test program); the
// editor it starts must not inherit that, or a pipe in its own work would no longer end as it should.
TEST_F(ShellTest, TheEditorStartsWithTheDefaultSignalActions) {
  // The asserts check that the previous action was already to ignore these signals, so the child's
  // defaults can only come from RunAndWait.
  ASSERT_EQ(std::signal(SIGPIPE, SIG_IGN), SIG_IGN) << "the program ignores it";
  ASSERT_EQ(std::signal(SIGXFSZ, SIG_IGN), SIG_IGN) << "the program ignores it";
  // The editor copies its own status file, so status.txt shows the signal actions of the started
  // program.
  setenv("P101_EDITOR", "cp /proc/self/status", 1);
  RunAndWait("notepad", "status.txt");
  const std::string status = test_support::ReadFile("status.txt");
  const std::size_t at = status.find("SigIgn:");
  ASSERT_NE(at, std::string::npos);
  // SigIgn is a hex mask in which signal n is bit n - 1. Adding 7 skips the "SigIgn:" label, and
  // stoull skips the blanks that follow it.
  const unsigned long long ignored = std::stoull(status.substr(at + 7), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u);
  EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0u);
}

// An editor that ends with a failure after it was open a while was used and closed: no failure.
// The while is shortened, so that the test waits a fraction of a second.
TEST_F(ShellTest, AFailureLongAfterTheStartIsNoFailure) {
  const platform_test::ScopedSetting quick(QuickFailure, std::chrono::milliseconds(100));
  const std::filesystem::path bin = directory_ / "bin";
  test_support::WriteFakeProgram(bin, "my-editor", 1, directory_ / "ran.txt", 0.3);
  setenv("P101_EDITOR", "my-editor", 1);
  test_support::OnlyOnPath path(bin);
  int waits = 0;
  // The third argument is called while the editor runs, and the count shows it was called at least
  // once.
  EXPECT_EQ(ErrorOf([&] { RunAndWait("notepad", "x.txt", [&] { ++waits; }); }), 0);
  EXPECT_GT(waits, 0) << "the window was served while the editor ran";
}

// xdg-open's status 3 (no program for the file) means the file was not opened, however long xdg-open
// took to say so, as on a loaded machine: the fallback editor still opens it. Any other late failure
// of xdg-open counts as an editor that was used and closed.
TEST_F(ShellTest, XdgOpenThatFindsNoProgramLateStillFallsBack) {
  const platform_test::ScopedSetting quick(QuickFailure, std::chrono::milliseconds(100));
  const std::filesystem::path bin = directory_ / "bin";
  const std::filesystem::path record = directory_ / "ran.txt";
  // With no editor chosen, xdg-open comes first and l3afpad is the fallback.
  test_support::SetEditor(nullptr);
  test_support::OnlyOnPath path(bin);
  struct Case {
    int xdg_open_status;
    std::vector<std::string> ran;
  } cases[] = {
      {3, {"xdg-open x.txt", "l3afpad x.txt"}},
      {4, {"xdg-open x.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg_open_status);
    // Clearing the record keeps runs from the earlier case out of this one.
    std::filesystem::remove(record);
    test_support::WriteFakeProgram(bin, "xdg-open", c.xdg_open_status, record, 0.3);
    test_support::WriteFakeProgram(bin, "l3afpad", 0, record);
    EXPECT_EQ(ErrorOf([&] { RunAndWait("notepad", "x.txt"); }), 0);
    EXPECT_EQ(test_support::RecordedRuns(record), c.ran);
  }
}

// JoinCommandLine skips argv[0] and joins the rest with single blanks, so a program name alone
// gives an empty string. The scripted command line and environment give back exactly what the test
// set.
TEST(CommandLine, ArgumentsJoinedByBlanks) {
  const char* argv[] = {"TERVALO", "/SOUND", "/printer2"};
  EXPECT_EQ(JoinCommandLine(3, argv), "/SOUND /printer2");
  EXPECT_EQ(JoinCommandLine(1, argv), "");
  ScriptedHost host;
  host.SetCommandLine("/?");
  host.SetEnvironment("SYSTEMROOT", "C:\\WINDOWS");
  EXPECT_EQ(host.CommandLine(), "/?");
  EXPECT_EQ(host.Environment("SYSTEMROOT"), "C:\\WINDOWS");
  EXPECT_EQ(host.Environment("HOME"), "") << "the scripted environment holds only what the test set";
}

}  // namespace
}  // namespace platform
