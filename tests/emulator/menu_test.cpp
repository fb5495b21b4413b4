// The drop-down menu, its actions and the general reset with its warning box.
#include <filesystem>

#include "emulator_fixture.h"
#include "platform/text/print_format.h"

namespace {

// Tests the drop-down menu opened with '=' and closed with '&', its row actions, and the general
// reset on 't'. Results are checked through page cells, attributes, click maps and host events.
// SnapshotHost copies the page at the emulator's first timer read after Arm, so a test can see a
// box or marked menu row that is gone by the time the key's handling returns. StartWithSnapshots
// installs that host. ExpectClickMap compares the machine's 25 click-map rows with a form file,
// and ShadowCells records the characters under the menu's shadow.
const std::string kBar(1, '\xB3');

// A host that copies the page at its first timer read once armed: the screen of an operation at its
// first wait.
class SnapshotHost : public platform::ScriptedHost {
 public:
  void Arm() { armed_ = true; }
  // Only the first timer read after Arm copies the page; clearing armed_ keeps later waits from
  // overwriting it.
  float Timer() override {
    if (armed_) {
      snapshot_.assign(Page().Bytes().begin(), Page().Bytes().end());
      armed_ = false;
    }
    return ScriptedHost::Timer();
  }
  int Character(int row, int column) const {
    // The character is at CellOffset and its attribute at the next byte. at() throws if no
    // snapshot was taken.
    return snapshot_.at(static_cast<std::size_t>(platform::CellOffset(row, column)));
  }
  int Attribute(int row, int column) const {
    return snapshot_.at(static_cast<std::size_t>(platform::CellOffset(row, column) + 1));
  }
  std::string Text(int row, int column, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(Character(row, c));
    return text;
  }

 private:
  bool armed_ = false;
  std::vector<std::uint8_t> snapshot_;
};

class MenuTest : public EmulatorTest {
 protected:
  // StartReady on a host that can take a snapshot.
  void StartWithSnapshots(const std::string& command_line = "") {
    auto host = std::make_unique<SnapshotHost>();
    host->SetCommandLine(command_line);
    // The raw pointer is taken before the move, while host_ owns the object, so it stays valid
    // until host_ is replaced.
    snapshot_ = host.get();
    host_ = std::move(host);
    emulator_ = std::make_unique<Emulator>(*host_);
    emulator_->StartUp();
    // One 't' after start-up, like the first press in OnlyTheSecondResetKeyAfterPowerOnResets,
    // followed by ClearEvents, so a test sees only its own events.
    Click("t");
    host_->ClearEvents();
  }

  std::vector<std::uint8_t> PageBytes() { return {page().Bytes().begin(), page().Bytes().end()}; }
  void ExpectClickMap(const std::string& file) {
    // Row n of the click map must equal line n of the CRLF file; lines.at throws if the file has
    // fewer than 25 lines.
    const std::vector<std::string> lines = ReadCrLfLines(file);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(machine().ClickMap[row], lines.at(static_cast<std::size_t>(row - 1)))
          << file << " row " << row;
    }
  }
  // The characters of the cells that the menu's shadow darkens.
  std::string ShadowCells() {
    std::string cells;
    // Rows 2 to 8 add two characters each (indices 0 to 13), then row 10 adds 19: row 5 is at
    // indices 6 and 7, and row 8, column 80 at index 13.
    for (int row = 2; row <= 8; ++row) cells += PageText(row, 79, 2);
    return cells + PageText(10, 62, 19);
  }

  SnapshotHost* snapshot_ = nullptr;
};

TEST_F(MenuTest, OpenMenuDrawsSevenItemsWithTheirShadowAndActivatesItsClickMap) {
  WriteFile("p101.mnu",
            JoinCrLf({"      MENU", "Vista memoria e registri", "", "Indice", "Nastro", "Nuovo", "Tempo"}));
  StartReady();
  const std::string shadowed = ShadowCells();
  const int arrow_attribute = Attribute(1, 77);
  const int beside_row_nine = Attribute(9, 79);
  Click("=");

  // Each menu line is a space plus its first 16 characters, padded to 17. "Vista memoria e
  // registri" becomes " Vista memoria e ", and "      MENU" becomes seven spaces, MENU and six
  // spaces.
  EXPECT_EQ(PageText(2, 60, 19), kBar + "       MENU      " + kBar);
  EXPECT_EQ(PageText(3, 60, 19), kBar + " Vista memoria e " + kBar);
  EXPECT_EQ(PageText(4, 60, 19), kBar + std::string(17, ' ') + kBar);
  EXPECT_EQ(PageText(8, 60, 19), kBar + " Tempo           " + kBar);
  EXPECT_EQ(PageText(9, 60, 19), "\xC0" + std::string(17, '\xC4') + "\xD9");
  for (int row = 2; row <= 9; ++row) {
    for (int column = 60; column <= 78; ++column)
      EXPECT_EQ(Attribute(row, column), 0x71) << row << "," << column;
  }
  // The shadow darkens attributes only; the characters under it stay as they were.
  EXPECT_EQ(ShadowCells(), shadowed);
  for (int row = 2; row <= 8; ++row) {
    EXPECT_EQ(Attribute(row, 79) + Attribute(row, 80), 16) << row;
  }
  for (int column = 62; column <= 80; ++column) {
    EXPECT_EQ(Attribute(10, column), 8) << column;
  }
  // Row 9 beside the bottom border is untouched while row 10 is darkened from column 62, so the
  // shadow lies right of rows 2 to 8 and under the box shifted two columns.
  EXPECT_EQ(Attribute(9, 79), beside_row_nine);
  EXPECT_EQ(page().CharacterAt(1, 77), kArrowUp);
  // Only the arrow's character changes; its attribute stays.
  EXPECT_EQ(Attribute(1, 77), arrow_attribute);
  ExpectClickMap("form/p101-1.frm");
}

TEST_F(MenuTest, CloseMenuDrawsTheNamePlateAndKeepsTheShadowCells) {
  StartReady();
  const std::string shadowed = ShadowCells();
  Click("=");
  Click("&");

  const std::string plate[] = {
      " Programma 101   Ol",
      "i Programma 101   O",
      "ti Programma 101   ",
      "tti Programma 101  ",
      std::string(12, '\xC4') + "\xBF" + "ma 101 ",
      std::string(12, ' ') + kBar + "mma 101",
      std::string(12, ' ') + kBar + "amma 10",
      std::string(12, ' ') + kBar + "ramma 1",
      std::string(12, ' ') + kBar + "ramma 1",
  };
  for (int row = 2; row <= 10; ++row) {
    const std::string& text = plate[row - 2];
    EXPECT_EQ(PageText(row, 60, static_cast<int>(text.size())), text) << row;
    // Rows 2 to 5 hold only darkened text (8). From row 6, columns 60 to 72 hold the twelve frame
    // cells and the corner or bar, in 0x67, and the rest is 8.
    const int frame_end = row >= 6 ? 72 : 59;
    for (int column = 60; column < 60 + static_cast<int>(text.size()); ++column) {
      EXPECT_EQ(Attribute(row, column), column <= frame_end ? 0x67 : 8) << row << "," << column;
    }
  }
  // Cells of the shadow that the plate does not cover keep their characters, darkened.
  EXPECT_EQ(PageText(2, 79, 2) + PageText(5, 79, 2), shadowed.substr(0, 2) + shadowed.substr(6, 2));
  EXPECT_EQ(PageText(6, 80, 1) + PageText(8, 80, 1), shadowed.substr(9, 1) + shadowed.substr(13, 1));
  EXPECT_EQ(PageText(10, 80, 1), shadowed.substr(shadowed.size() - 1));
  for (int row : {2, 5}) {
    EXPECT_EQ(Attribute(row, 79) + Attribute(row, 80), 16) << row;
  }
  for (int row : {6, 7, 8, 10}) {
    EXPECT_EQ(Attribute(row, 80), 8) << row;
  }
  EXPECT_EQ(page().CharacterAt(1, 77), kArrowDown);
  ExpectClickMap("form/p101.frm");
}

TEST_F(MenuTest, AClickMapThatCannotBeReadLeavesTheMenuAsItWas) {
  StartReady();
  const std::string menu_map = ReadFile("form/p101-1.frm");
  // Without the menu's form the opening is refused as a whole: page, arrow and click map stay, and
  // the transient file is not left open.
  std::filesystem::remove("form/p101-1.frm");
  std::vector<std::uint8_t> before = PageBytes();
  Click("=");
  EXPECT_EQ(PageBytes(), before);
  EXPECT_EQ(page().CharacterAt(1, 77), kArrowDown);
  ExpectClickMap("form/p101.frm");
  EXPECT_FALSE(emulator_->files().IsOpen(kTransientFile));

  WriteFile("form/p101-1.frm", menu_map);
  Click("=");
  // A one-line p101.frm makes closing refuse the same way: the menu stays drawn with its up arrow,
  // and click-map row 3 keeps the menu's entry.
  WriteFile("form/p101.frm", "only one line\r\n");
  before = PageBytes();
  const std::string menu_row = machine().ClickMap[3];
  Click("&");
  EXPECT_EQ(PageBytes(), before);
  EXPECT_EQ(page().CharacterAt(1, 77), kArrowUp);
  EXPECT_EQ(machine().ClickMap[3], menu_row);
  EXPECT_FALSE(emulator_->files().IsOpen(kTransientFile));
}

TEST_F(MenuTest, ErrorStateRefusesTheMenuCodesButNotTheReset) {
  StartReady();
  machine().ErrorState = 2;
  machine().SimulatedTime = 500;
  const std::vector<std::uint8_t> before = PageBytes();
  const std::string codes[] = {
      "=", "&", ";", "@", "\\", "#", "$", std::string(1, kPound), std::string(1, kIntegral)};
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    host().ClearEvents();
    // ExecuteKey passes the code straight to the emulator without looking for a cell; each refused
    // code gives only a beep.
    emulator_->ExecuteKey(code);
    EXPECT_EQ(host().Events(), std::vector<std::string>{"beep"});
    EXPECT_EQ(PageBytes(), before);
  }
  // The integral code, when accepted, sets SimulatedTime to 0, so the unchanged 500 shows it was
  // refused too.
  EXPECT_EQ(machine().SimulatedTime, 500);

  emulator_->ExecuteKey("t");
  EXPECT_EQ(machine().ErrorState, 0);
  EXPECT_EQ(machine().SimulatedTime, 0);
  EXPECT_TRUE(DebugLines().empty());  // no "Errore:" line
}

TEST_F(MenuTest, OnlyTheSecondResetKeyAfterPowerOnResets) {
  Start();
  machine().ProgramMemory[1] = "+";
  Click("t");
  EXPECT_EQ(machine().ProgramMemory[1], "+");
  EXPECT_EQ(machine().InstructionPointer, 0);
  Click("t");
  EXPECT_EQ(machine().ProgramMemory[1], "");
  EXPECT_EQ(machine().InstructionPointer, 1);
}

TEST_F(MenuTest, GeneralResetSetsItsStateAndLeavesTheRest) {
  // The configured wheel 5 with OFF, OFF and UNLOCK. The test sets the switches to ON and LOCK
  // below, so the reset's values can be seen.
  WriteConfiguration(" 5 ", "OFF", "OFF", "UNLOCK");
  StartReady();
  Keys("12+");  // a line on the paper and in the tape file
  Machine& m = machine();
  for (std::string& reg : m.RegisterSet) reg = "5";
  m.RegisterRExtension = "7";
  m.ProgramMemory.Fill("S");
  m.ProgramLength = 40;
  m.InstructionPointer = 57;
  m.ProgramInRegisters = kTrue;
  m.SimulatedTime = 1234;
  m.ErrorState = 3;
  m.RecordProgramSwitch = "ON";
  m.PrintProgramSwitch = "ON";
  m.KeyboardLock = "LOCK";
  m.PendingInstruction = "B/";
  m.EntryDigits = "12";
  m.EntrySign = "-";
  m.DecimalPointTyped = kTrue;
  m.EntryContinued = kTrue;
  m.InstructionComplete = kFalse;
  m.StepCharPosition = 2;
  m.FetchedStep = "AV";
  m.ListingPointer = 9;
  const std::string limit = m.OverflowLimit;
  const std::string tape_line = m.TapeLine;
  const std::string paper = PageText(12, 7, 28);
  const std::vector<std::string> tape = TapeLines();

  Click("t");

  for (const std::string& reg : m.RegisterSet) {
    EXPECT_EQ(reg, "0");
  }
  EXPECT_EQ(m.RegisterRExtension, "0");
  for (int n = 1; n <= 120; ++n) {
    EXPECT_EQ(m.ProgramMemory[n], "") << n;
  }
  EXPECT_EQ(m.ProgramLength, 0);
  EXPECT_EQ(m.InstructionPointer, 1);
  EXPECT_EQ(m.ProgramInRegisters, kFalse);
  EXPECT_EQ(m.SimulatedTime, 0);
  EXPECT_EQ(m.ErrorState, 0);
  EXPECT_EQ(m.InstructionComplete, kTrue);
  EXPECT_EQ(m.EntryDigits, "");
  EXPECT_EQ(m.RecordProgramSwitch, "OFF");
  EXPECT_EQ(m.PrintProgramSwitch, "OFF");
  EXPECT_EQ(m.KeyboardLock, "UNLOCK");

  // From here on are fields the reset leaves alone; all keep the values set above, except that
  // Running must be false.
  EXPECT_EQ(m.DecimalWheel, 5);
  EXPECT_EQ(m.OverflowLimit, limit);
  EXPECT_EQ(m.PendingInstruction, "B/");
  EXPECT_EQ(m.EntrySign, "-");
  EXPECT_EQ(m.DecimalPointTyped, kTrue);
  EXPECT_EQ(m.EntryContinued, kTrue);
  EXPECT_EQ(m.StepCharPosition, 2);
  EXPECT_EQ(m.FetchedStep, "AV");
  EXPECT_EQ(m.ListingPointer, 9);
  EXPECT_EQ(m.Running, kFalse);
  EXPECT_EQ(m.TapeLine, tape_line);

  EXPECT_EQ(PageText(12, 7, 28), paper);
  EXPECT_EQ(TapeLines(), tape);
  // "Timer " plus the 14-character mask fills the 20 cells from column 60.
  EXPECT_EQ(PageText(25, 60, 20), "Timer " + platform::FormatNumberMask("#,###,###.### ", 0));
  EXPECT_EQ(Attribute(14, 67), 8);  // red lamp off
  // The three switch fields start at columns 39, 45 and 51.
  EXPECT_EQ(PageText(14, 39, 3) + PageText(14, 45, 3) + PageText(14, 51, 6), "OFFOFFUNLOCK");
  EXPECT_FALSE(std::filesystem::exists("p101.$$$"));
  EXPECT_TRUE(host().PointerVisible());
}

TEST_F(MenuTest, ARegisterLetterKeyedBeforeTheResetStillActs) {
  StartReady();
  Reg(kRegB) = "4";
  // The pending 'B' outlives the reset, which set register B from 4 to 0, so '+' still prints "0
  // B+".
  Keys("Bt");
  EXPECT_EQ(machine().PendingInstruction, "B");
  Click("+");
  EXPECT_EQ(TapeLines().back(), Tape("0 B+"));
}

TEST_F(MenuTest, ResetBoxShowsOverTheOpenMenuWhichStaysOpen) {
  StartWithSnapshots();
  Click("=");
  const std::string menu_row = PageText(3, 60, 19);
  const int title_end = Attribute(14, 52);
  const std::string under_box = PageText(16, 24, 28);
  // The box exists only while the reset waits, so the snapshot taken at that first wait is its
  // only record.
  snapshot_->Arm();
  Click("t");

  const SnapshotHost& s = *snapshot_;
  EXPECT_EQ(s.Text(14, 24, 28), "  AVVISO" + std::string(20, ' '));
  EXPECT_EQ(s.Attribute(14, 24), 0x2F);
  EXPECT_EQ(s.Attribute(14, 52), title_end);  // no shadow beside the title bar
  EXPECT_EQ(s.Text(15, 24, 28), kBar + std::string(26, ' ') + kBar);
  EXPECT_EQ(s.Text(16, 24, 28), kBar + " RESET IN CORSO ....      " + kBar);
  EXPECT_EQ(s.Attribute(16, 30), 0x17);
  EXPECT_EQ(s.Text(18, 24, 28), "\xC0" + std::string(26, '\xC4') + "\xD9");
  for (int row = 15; row <= 18; ++row) {
    // The box's right shadow covers columns 52 and 53 of rows 15 to 18, and its lower shadow
    // covers row 19 from column 26.
    EXPECT_EQ(s.Attribute(row, 52) + s.Attribute(row, 53), 16) << row;
  }
  for (int column = 26; column <= 53; ++column) {
    EXPECT_EQ(s.Attribute(19, column), 8) << column;
  }
  EXPECT_EQ(s.Text(3, 60, 19), menu_row);

  // After the reset the cells under the box are restored, while the menu stays open with its click
  // map.
  EXPECT_EQ(PageText(3, 60, 19), menu_row);
  EXPECT_EQ(PageText(16, 24, 28), under_box);
  EXPECT_EQ(page().CharacterAt(1, 77), kArrowUp);
  ExpectClickMap("form/p101-1.frm");
}

TEST_F(MenuTest, MenuActionsMarkTheirRowWhileTheyWork) {
  struct Case {
    std::string command_line;
    std::string code;
    int row;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {"", "#", 5, {"run notepad schede\\index"}},
      {"", "$", 6, {"run notepad p101tape.prn", "run notepad p101dbg.prn"}},
      {"/NODEBUG", "$", 6, {"run notepad p101tape.prn"}},
      {"", std::string(1, kPound), 7, {}},
      {"", std::string(1, kIntegral), 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line + " " + c.code);
    StartWithSnapshots(c.command_line);
    Click("=");
    // A nonzero time, so that the integral action's return to 0 can be seen.
    machine().SimulatedTime = 100;
    snapshot_->Arm();
    Click(c.code);
    // While the action works its row has attribute 7 at both ends; afterwards columns 61 to 77 are
    // back to 113.
    EXPECT_EQ(snapshot_->Attribute(c.row, 61), 7);
    EXPECT_EQ(snapshot_->Attribute(c.row, 77), 7);
    for (int column = 61; column <= 77; ++column) {
      EXPECT_EQ(Attribute(c.row, column), 113) << column;
    }
    EXPECT_EQ(EventsStartingWith("run"), c.commands);
    if (c.code == std::string(1, kIntegral)) {
      EXPECT_EQ(machine().SimulatedTime, 0);
    }
    if (c.code == std::string(1, kPound)) {
      EXPECT_EQ(host().Events(), std::vector<std::string>{"beep"});
    }
    EXPECT_FALSE(std::filesystem::exists("p101.$$$"));
    EXPECT_TRUE(host().PointerVisible());
    emulator_.reset();
  }
}

}  // namespace
