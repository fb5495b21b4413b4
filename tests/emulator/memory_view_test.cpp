// The memory view (registers, instruction pointer, program steps and their colours) and the help
// pages, with what both give back when they close.
#include <filesystem>
#include <functional>

#include "emulator_fixture.h"

namespace {

// Drives the memory view and help windows through a scripted host and checks the page cells,
// attributes, palette and side files they leave. Each test starts the machine, sets registers or
// program steps, and opens a window from the drop-down menu. The test first queues the opening
// click and then the clicks or keys the window will get. ShowWindow lets the session end while the
// window still polls, so the open window's screen can be read. OpenWindow with a closing click or
// key lets a test compare the screen after closing with the bytes saved before opening.
const std::string kConstantStart = std::string("A/") + kArrowUp;
// Background colour in the high four bits, so foreground + kOnGrey is a full attribute: red 4 on
// grey gives 4 + 112 = 116.
constexpr int kOnGrey = 7 * 16;

class MemoryViewTest : public EmulatorTest {
 protected:
  void SetUp() override {
    EmulatorTest::SetUp();
    // The windows read these screen files, so a blank one is written only where none exists, and a
    // page a test wrote itself is kept.
    if (!std::filesystem::exists("schermi/p101mem.bld")) WriteImage("schermi/p101mem.bld", {});
    for (int k = 0; k <= 9; ++k) {
      const std::string name = "schermi/p101hlp" + std::to_string(k) + ".bld";
      if (!std::filesystem::exists(name)) WriteImage(name, {});
    }
  }

  // A screen image of blanks in light grey on black, with the given characters placed.
  struct Mark {
    int row;
    int column;
    char character;
  };
  static void WriteImage(const std::string& name, const std::vector<Mark>& marks) {
    // After the 7-byte header come 2000 two-byte cells, 80 columns by 25 rows, each a blank with
    // attribute 7.
    std::string image = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
    for (int cell = 0; cell < 2000; ++cell) image += std::string{' ', '\x07'};
    // The 7 skips the header, and CellOffset gives the cell's character byte, so only the
    // character of each mark changes.
    for (const Mark& mark : marks)
      image[static_cast<std::size_t>(7 + platform::CellOffset(mark.row, mark.column))] = mark.character;
    WriteFile(name, image);
  }

  // Opens the menu, then clicks its row for the window; `more` pushes the clicks the window gets.
  void OpenWindow(std::string_view code, const std::function<void()>& more) {
    // '=' toggles the menu, and a down arrow at (1,77) means it is closed, so it is clicked open
    // before its row can be found.
    if (page().CharacterAt(1, 77) == kArrowDown) Click("=");
    int row = 0;
    int column = 0;
    ASSERT_TRUE(FindCell(code, row, column));
    // Button 1 is the left click; it is queued before `more` so the window's own events follow the
    // opening click in the script.
    host().PushMouse(row, column, 1);
    more();
    emulator_->Pass();
  }
  // Opens the window and leaves it open: the test ends the session while the window polls.
  void ShowWindow(
      std::string_view code, const std::function<void()>& more = [] {}) {
    // With close-when-idle set, the host throws WindowClosed when the script runs out, which ends
    // a window that would otherwise poll for ever.
    host().SetCloseWhenIdle(true);
    EXPECT_THROW(OpenWindow(code, more), platform::WindowClosed);
  }

  std::vector<std::uint8_t> PageBytes() { return {page().Bytes().begin(), page().Bytes().end()}; }
  // The foreground is in the low four bits of an attribute.
  int Foreground(int row, int column) { return Attribute(row, column) % 16; }

  // After a window has closed: the page as before, the menu row in its own colours, the palette as
  // at start-up, no screen copy, the pointer shown.
  void ExpectScreenGivenBack(const std::vector<std::uint8_t>& before, int menu_row) {
    EXPECT_EQ(PageBytes(), before);
    for (int column = 61; column <= 77; ++column) EXPECT_EQ(Attribute(menu_row, column), 113) << column;
    EXPECT_EQ(page().Palette()[3], 63);
    EXPECT_FALSE(std::filesystem::exists("p101.$$$"));
    EXPECT_TRUE(host().PointerVisible());
  }
};

TEST_F(MemoryViewTest, StepsShowInTheirCellsAndColours) {
  struct Case {
    int step;
    std::string text;
    std::string cells;
    int foreground;
  };
  const std::string diamond(1, kDiamond);
  const Case cases[] = {
      {1, kConstantStart, kConstantStart, 12},
      {2, std::string("R") + kArrowUp, std::string(" R") + kArrowUp, 12},
      {3, std::string("R/") + kArrowUpDown, std::string("R/") + kArrowUpDown, 12},
      {4, "D+", " D+", 12},
      {5, "AV", " AV", 9},
      {6, kConstantStart, kConstantStart, 12},
      {7, "AV", " AV", 12},
      {8, std::string("E/") + kArrowUpDown, std::string("E/") + kArrowUpDown, 12},
      {9, "M" + diamond, "  " + diamond, 4},
      {10, "CV", " CV", 4},
      {11, "ABCDE", "CDE", 4},
      {12, "", "   ", 4},
      {25, "B/W", "B/W", 9},
      {30, "FZ", " FZ", 9},
      {59, "", "___", 0},
      {60, "", "   ", 4},
      {83, "", "___", 0},
      {107, "", "___", 0},
      {108, "S", "  S", 4},
      {120, "+", "  +", 4},
  };
  StartReady();
  for (const Case& c : cases) machine().ProgramMemory[c.step] = c.text;
  ShowWindow("@");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // Steps fill columns of 24 from row 2: step 25 gives column 24 / 24 + 1 = 2 and row 25 - 24 +
    // 1 = 2, so screen column 9 * 2 + 30 = 48; step 120 lands at row 25, column 75.
    const int column = (c.step - 1) / 24 + 1;
    const int row = c.step - 24 * (column - 1) + 1;
    // Each step has three cells. Shorter text is right-justified ("D+" shows as " D+") and longer
    // text keeps its last three ("ABCDE" shows as "CDE").
    EXPECT_EQ(PageText(row, 9 * column + 30, 3), c.cells);
    EXPECT_EQ(Attribute(row, 9 * column + 30), c.foreground + kOnGrey);
  }
  // These two hold only while the window is open; ExpectScreenGivenBack checks they are undone
  // after closing.
  EXPECT_EQ(page().Palette()[3], 3);
  EXPECT_TRUE(std::filesystem::exists("p101.$$$"));
}

TEST_F(MemoryViewTest, AConstantWithoutItsEndColoursTheRestAndIsForgottenAtTheNextOpening) {
  StartReady();
  machine().ProgramMemory[1] = "AV";
  machine().ProgramMemory[10] = kConstantStart;
  machine().ProgramMemory[11] = "AV";
  machine().ProgramMemory[12] = "R+";
  Click("=");
  // The first opening is closed by the key, so the second opening starts a fresh colouring.
  OpenWindow("@", [&] { host().PushTypedKeys("q"); });  // a first opening, closed by a key
  ASSERT_FALSE(std::filesystem::exists("p101.$$$"));

  ShowWindow("@");
  // Row 2, column 39 is step 1, and its AV in colour 9 shows the unended constant at step 10 left
  // nothing over from the first opening. Rows 12 to 14 are steps 11 to 13.
  EXPECT_EQ(Foreground(2, 39), 9);
  EXPECT_EQ(Foreground(12, 39), 12);
  EXPECT_EQ(Foreground(13, 39), 12);
  EXPECT_EQ(Foreground(14, 39), 12);  // an empty step after it keeps the colour
}

TEST_F(MemoryViewTest, RegistersEndAtColumnThirtyTwo) {
  StartReady();
  Reg(kRegM) = " 12.5";
  Reg(kRegA) = "1234567890123456789012345";
  Reg(kRegR) = "123456789012345678901234567890";
  Reg(kRegC) = "-3";
  Reg(kRegFSlash) = ".25";
  machine().RegisterRExtension = "777";
  ShowWindow("@");

  EXPECT_EQ(PageText(3, 9, 24), std::string(19, ' ') + " 12.5");
  EXPECT_EQ(PageText(5, 8, 25), "1234567890123456789012345");
  // A 30-character register keeps its first 24 characters, unlike a step cell, which keeps its
  // end.
  EXPECT_EQ(PageText(7, 9, 24), "123456789012345678901234");
  EXPECT_EQ(PageText(11, 9, 24), std::string(22, ' ') + "-3");
  EXPECT_EQ(PageText(18, 9, 24), std::string(21, ' ') + ".25");
  EXPECT_EQ(PageText(9, 32, 1), "0");
  const int rows[] = {3, 5, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const int foregrounds[] = {15, 15, 15, 15, 15, 14, 14, 15, 15, 14, 14, 15, 15};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // Column 32 is the last cell of each register row; the background is 1 (16) and the foreground
    // follows the table, 14 on rows 11, 12, 15 and 16.
    EXPECT_EQ(Attribute(rows[i], 32), foregrounds[i] + 16) << "row " << rows[i];
  }
}

TEST_F(MemoryViewTest, InstructionPointerShowsThreeDigitsAtMostOneHundredTwenty) {
  const std::pair<int, std::string> cases[] = {
      {0, "000"}, {7, "007"}, {120, "120"}, {121, "120"}, {999, "120"}};
  for (const auto& [pointer, shown] : cases) {
    SCOPED_TRACE(pointer);
    StartReady();
    machine().InstructionPointer = static_cast<int16_t>(pointer);
    ShowWindow("@");
    // The value is capped at 120 before padding, since ZeroPad alone would show 999 as "999".
    EXPECT_EQ(PageText(24, 9, 24), "Instruction Pointer: " + shown);
    EXPECT_EQ(Attribute(24, 9), 0x1F);
    // The emulator is dropped so the next case's StartReady begins from a new machine.
    emulator_.reset();
  }
}

TEST_F(MemoryViewTest, OnlyALeftClickOnTheCloseBoxOrAKeyCloses) {
  StartReady();
  // Each click misses one condition of the closing left click at (1,79). Column 78 is beside the
  // box, buttons 2 and 3 are not left clicks, and row 2 is below it. The window is therefore still
  // polling when the script ends.
  ShowWindow("@", [&] {
    host().PushMouse(1, 78, 1);
    host().PushMouse(1, 79, 2);
    host().PushMouse(1, 79, 3);
    host().PushMouse(2, 79, 1);
  });
}

TEST_F(MemoryViewTest, BothWindowsGiveTheScreenBackAsTheyFoundIt) {
  struct Case {
    std::string code;
    int menu_row;
    bool key;
  };
  // "@" is the memory view on menu row 3 and "\\" the help pages on row 4, each closed once by a
  // click and once by a key.
  const Case cases[] = {{"@", 3, false}, {"@", 3, true}, {"\\", 4, false}, {"\\", 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + (c.key ? " key" : " click"));
    StartReady();
    Click("=");
    const std::vector<std::uint8_t> before = PageBytes();
    OpenWindow(c.code, [&] {
      if (c.key) {
        host().PushTypedKeys("q");
      } else {
        host().PushMouse(1, 79, 1);
      }
    });
    ExpectScreenGivenBack(before, c.menu_row);
    // The closing "q" is taken by the window and not left for the calculator.
    EXPECT_EQ(host().TakeKey(), "");
    EXPECT_EQ(page().CharacterAt(1, 77), kArrowUp);  // the menu is still open
    emulator_.reset();
  }
}

TEST_F(MemoryViewTest, HelpPagesTurnWithTheArrowsTheyShow) {
  struct Press {
    int row;  // 2: the up arrow, 25: the down arrow
    int reads;
  };
  struct Case {
    std::string name;
    int page_without_down;  // -1: every page has both arrows
    std::vector<Press> presses;
    char page;
  };
  const Case cases[] = {
      {"three down and one up", -1, {{25, 1}, {25, 1}, {25, 1}, {2, 1}}, '2'},
      {"held down to the last page", -1, {{25, 20}}, '9'},
      {"up on the first page", -1, {{2, 3}}, '0'},
      {"held down stops where the page shows no arrow", 5, {{25, 20}}, '5'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k = 0; k <= 9; ++k) {
      // Page k shows its digit at (1,1), so the test can tell which page is on screen, and every
      // page gets an up arrow at (2,80).
      std::vector<Mark> marks = {{1, 1, static_cast<char>('0' + k)}, {2, 80, kArrowUp}};
      if (k != c.page_without_down) marks.push_back({25, 80, kArrowDown});
      WriteImage("schermi/p101hlp" + std::to_string(k) + ".bld", marks);
    }
    StartReady();
    const double clock = host().Clock();
    ShowWindow("\\", [&] {
      // The fourth argument is the press's read count; a count of 20 is the case named as held
      // down.
      for (const Press& press : c.presses) host().PushMouse(press.row, 80, 1, press.reads);
      host().PushMouse(10, 10, 0);  // the last page is loaded before the session ends
    });
    EXPECT_EQ(page().CharacterAt(1, 1), c.page);
    EXPECT_EQ(page().Palette()[3], 3);
    if (c.page == '9') {
      // Going from page 0 to page 9 takes nine turns, so at least 2.7 must pass on the host clock.
      EXPECT_GE(host().Clock() - clock, 9 * 0.3);
    }
    emulator_.reset();
  }
}

TEST_F(MemoryViewTest, AWindowWhosePageCannotBeReadStillGivesTheScreenBack) {
  struct Case {
    std::string name;
    std::string code;
    std::string missing;
    int menu_row;
    int down_clicks;
  };
  const Case cases[] = {
      {"memory view background", "@", "schermi/p101mem.bld", 3, 0},
      {"first help page", "\\", "schermi/p101hlp0.bld", 4, 0},
      {"second help page", "\\", "schermi/p101hlp1.bld", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both pages are rewritten for every case, because an earlier case removed one of them. Page
    // 0's down arrow makes one down click ask for page 1.
    WriteImage("schermi/p101hlp0.bld", {{25, 80, kArrowDown}});
    WriteImage("schermi/p101hlp1.bld", {});
    std::filesystem::remove(c.missing);
    StartReady();
    Click("=");
    const std::vector<std::uint8_t> before = PageBytes();
    OpenWindow(c.code, [&] {
      for (int k = 0; k < c.down_clicks; ++k) host().PushMouse(25, 80, 1);
    });
    ExpectScreenGivenBack(before, c.menu_row);
    emulator_.reset();
  }
}

TEST_F(MemoryViewTest, KeysTypedBeforeAWindowOpensDoNotCloseIt) {
  WriteImage("schermi/p101hlp0.bld", {{1, 1, '0'}});
  struct Case {
    std::string code;
    int row;
    int column;
    char shown;  // a character of the window's page
  };
  for (const Case& c : {Case{"@", 24, 9, 'I'}, Case{"\\", 1, 1, '0'}}) {
    SCOPED_TRACE(c.code);
    StartReady();
    Click("=");
    // These keys are queued before the opening click, so a window that took earlier keys would
    // close at once. The 'I' of the pointer line, or page 0's '0', shows it stayed open.
    host().PushKeys("123");
    // The session ends while the window polls: it is still open.
    ShowWindow(c.code, [&] { host().PushMouse(10, 10, 0); });
    EXPECT_EQ(page().CharacterAt(c.row, c.column), c.shown);
    EXPECT_TRUE(std::filesystem::exists("p101.$$$"));
    emulator_.reset();
  }
}

}  // namespace
