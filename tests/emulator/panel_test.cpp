// The front panel: wheel and lock keys, the print mask, lamps, the configuration dialog and the
// justify helpers.
#include "emulator_access.h"
#include "emulator_fixture.h"

namespace {

// Tests the front panel: the wheel and lock keys, the lamps, the configuration dialog opened from
// the kSun cell, and the padding helpers ZeroPad, RightJustify, LeftJustify and RightAlign.
// ShowConfigurationDialog clicks that cell and lets the host end the session while the dialog
// waits, so the open dialog can be read. Drawing and lamp code with no key of its own is called
// through EmulatorTestAccess.
class PanelTest : public EmulatorTest {
 protected:
  // Opens the configuration dialog, which then waits for clicks until the script is used up and the
  // host reports the window closed.
  void ShowConfigurationDialog() {
    int row = 0;
    int column = 0;
    ASSERT_TRUE(FindCell(std::string(1, kSun), row, column));
    host().PushMouse(row, column, 1);
    host().SetCloseWhenIdle(true);
    EXPECT_THROW(emulator_->Pass(), platform::WindowClosed);
  }
};

TEST_F(PanelTest, WheelKeysWrapAndRedrawThePanel) {
  struct Case {
    std::string start;
    std::string keys;
    int16_t wheel;
    std::string next, current, previous, mask;
  };
  // 'u' and 'd' wrap over 0 to 15: 1 down twice passes 0 to reach 15. The mask has 24 digits with
  // the wheel's count after the point (3 gives 21, '.', 3), and 25 digits with no point at wheel
  // 0.
  const Case cases[] = {
      {"15", "u", 0, " 1", " 0", "15", std::string(25, '#')},
      {"0", "d", 15, " 0", "15", "14", std::string(9, '#') + "." + std::string(15, '#')},
      {"2", "u", 3, " 4", " 3", " 2", std::string(21, '#') + ".###"},
      {"1", "dd", 15, " 0", "15", "14", std::string(9, '#') + "." + std::string(15, '#')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + c.keys);
    WriteConfiguration(c.start, "OFF", "OFF", "LOCK");  // the wheel ignores the lock
    StartReady();
    Keys(c.keys);
    EXPECT_EQ(machine().DecimalWheel, c.wheel);
    EXPECT_EQ(PageText(19, 59, 2), c.next);
    EXPECT_EQ(PageText(20, 59, 2), c.current);
    EXPECT_EQ(PageText(21, 59, 2), c.previous);
    // Both backgrounds are 5, with foreground 9 for the next value and 15 for the current one.
    EXPECT_EQ(Attribute(19, 59), 9 + 16 * 5);
    EXPECT_EQ(Attribute(20, 60), 15 + 16 * 5);
    EXPECT_EQ(machine().PrintMask, c.mask);
    emulator_.reset();
  }
}

TEST_F(PanelTest, LockKeyTogglesAndShowsTheSwitch) {
  StartReady();
  Click("k");
  EXPECT_EQ(machine().KeyboardLock, "LOCK");
  EXPECT_EQ(PageText(14, 51, 6), "LOCK  ");
  // While locked, the digit key leaves M at "0"; once unlocked, it makes M " 5".
  Keys("5");
  EXPECT_EQ(Reg(kRegM), "0");
  Click("k");
  EXPECT_EQ(PageText(14, 51, 6), "UNLOCK");
  Keys("5");
  EXPECT_EQ(Reg(kRegM), " 5");
}

TEST_F(PanelTest, LampsShowTheMachineState) {
  StartReady();
  EXPECT_EQ(PageText(14, 59, 12), std::string(12, kFullBlock));
  EXPECT_EQ(Attribute(14, 59), 2);  // ready: green
  EXPECT_EQ(Attribute(14, 67), 8);  // error: off
  Keys("0");
  Click(std::string(1, kDivide));
  emulator_->Pass();
  // Dividing after keying 0 lights the error lamp in 12 and greys the ready lamp at column 66.
  EXPECT_EQ(Attribute(14, 67), 12);
  EXPECT_EQ(Attribute(14, 66), 8);  // ready lamp grey while the error is set
  machine().Running = kTrue;
  // ErrorLamp(false) leaves Running set; only ErrorLamp(true) clears it.
  EmulatorTestAccess::ErrorLamp(*emulator_, false);
  EXPECT_EQ(machine().Running, kTrue);
  EmulatorTestAccess::ErrorLamp(*emulator_, true);
  EXPECT_EQ(machine().Running, kFalse);
}

TEST_F(PanelTest, ConfigurationDialogShowsTheOptionsUntilItsCloseMark) {
  StartReady("/SOUND/NODEBUG/IT");
  ASSERT_NO_FATAL_FAILURE(ShowConfigurationDialog());
  EXPECT_EQ(PageText(14, 24, 30), "  CONFIGURAZIONE 32/64bit   X ");
  EXPECT_EQ(PageText(15, 26, 22), "Tipo Tastiera     : IT");
  EXPECT_EQ(PageText(16, 26, 22), "File Debug        : NO");
  EXPECT_EQ(PageText(17, 26, 27), "Stampante esterna : Nessuna");
  EXPECT_EQ(PageText(18, 26, 22), "Suono             : SI");
  EXPECT_EQ(PageText(19, 24, 1), std::string(1, '\xC0'));
  EXPECT_EQ(Attribute(14, 24), 15 + 16 * 2);
  EXPECT_EQ(Attribute(15, 24), 7 + 16 * 1);
  EXPECT_EQ(Attribute(15, 54), 8);  // shadow at the right
  EXPECT_EQ(Attribute(20, 26), 8);  // shadow below
  EXPECT_EQ(Attribute(20, 55), 8);
  EXPECT_TRUE(std::filesystem::exists("p101.$$$"));
}

TEST_F(PanelTest, ConfigurationDialogClosesOnlyOnALeftClickOnItsMark) {
  StartReady();
  const std::vector<std::uint8_t> before(page().Bytes().begin(), page().Bytes().end());
  int row = 0;
  int column = 0;
  ASSERT_TRUE(FindCell(std::string(1, kSun), row, column));
  host().PushMouse(row, column, 1);
  // Of these, only the last click, button 1 at (14,52), closes. The click at (10,10), buttons 2
  // and 3 on the mark, and column 51 do nothing.
  host().PushMouse(10, 10, 1);
  host().PushMouse(14, 52, 2);
  host().PushMouse(14, 52, 3);
  host().PushMouse(14, 51, 1);
  host().PushMouse(14, 52, 1);
  host().PushKeys("x");
  emulator_->Pass();
  std::vector<std::uint8_t> after(page().Bytes().begin(), page().Bytes().end());
  EXPECT_EQ(after, before);
  EXPECT_FALSE(std::filesystem::exists("p101.$$$"));
  EXPECT_TRUE(host().PointerVisible());
  EXPECT_EQ(host().TakeKey(), "x");  // keys are not read by the dialog
}

TEST_F(PanelTest, ConfigurationDialogNamesThePrinterPort) {
  // The variable is set only around StartReady, yet the dialog still names LPT3 after it is
  // removed.
  setenv("P101_LPT3", (std::filesystem::current_path() / "lpt3").c_str(), 1);
  StartReady("/PRINTER3");
  unsetenv("P101_LPT3");
  ASSERT_NO_FATAL_FAILURE(ShowConfigurationDialog());
  // Without /IT, /NODEBUG and /SOUND the fields read US, SI and NO, the reverse of the first
  // dialog test.
  EXPECT_EQ(PageText(15, 46, 2), "US");
  EXPECT_EQ(PageText(16, 46, 2), "SI");
  EXPECT_EQ(PageText(17, 26, 25), "Stampante esterna : LPT3:");
  EXPECT_EQ(PageText(18, 46, 2), "NO");
}

TEST_F(PanelTest, ALongDialogTitleIsCutByTheCloseMark) {
  StartReady();
  EmulatorTestAccess::DrawDialogBox(*emulator_, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  // The title starts after two spaces at column 26, and the close mark X replaces its character at
  // column 52 ('0'). The next character, '1', still shows at column 53.
  EXPECT_EQ(PageText(14, 24, 30), "  ABCDEFGHIJKLMNOPQRSTUVWXYZX1");
}

TEST_F(PanelTest, ToneLowIsTheLibrarysErrorTone) {
  StartReady();
  host().ClearEvents();
  EmulatorTestAccess::ToneLow(*emulator_);
  // Exactly one tone event, with the arguments 60 and 1.
  EXPECT_EQ(host().Events(), std::vector<std::string>{"tone 60 1"});
}

TEST(JustifyTest, Helpers) {
  EXPECT_EQ(ZeroPad(7, 3), "007");
  // ZeroPad keeps the last digits, so 1234 to width 3 gives "234".
  EXPECT_EQ(ZeroPad(1234, 3), "234");
  EXPECT_EQ(ZeroPad(120, 3), "120");
  EXPECT_EQ(ZeroPad(0, 2), "00");
  // RightJustify trims the spaces and pads on the left. Longer text keeps its end: 29 characters
  // to 25 drop the first four 'x'.
  EXPECT_EQ(RightJustify("  12 ", 5), "   12");
  EXPECT_EQ(RightJustify(std::string(27, 'x') + "yz", 25), std::string(23, 'x') + "yz");
  EXPECT_EQ(RightJustify("", 3), "   ");
  // LeftJustify trims, pads on the right, and cuts longer text to its first characters.
  EXPECT_EQ(LeftJustify(" B+ ", 4), "B+  ");
  EXPECT_EQ(LeftJustify("ABCDEF", 4), "ABCD");
  // RightAlign keeps the inner and leading spaces and pads on the left, so " 12  +" to 8 gains two
  // blanks; longer text keeps its start.
  EXPECT_EQ(RightAlign(" 12  +", 8), "   12  +");
  EXPECT_EQ(RightAlign("ABCDEF", 4), "ABCD");
}

}  // namespace
