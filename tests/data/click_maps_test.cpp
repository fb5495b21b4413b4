// The click maps agree with the pictures: every key code a person needs can be
// clicked, on the key that shows its label, and the places the emulator draws
// on itself carry no key.
#include <gtest/gtest.h>

#include <sstream>

#include "data_files.h"
#include "sources.h"

namespace p101data::testing {
namespace {

using ClickMap = std::vector<std::string>;

// Rows and columns count from 1, as CodeAt shows by subtracting 1 from each; width counts columns
// and height counts rows, so the area covers rows row to row + height - 1.
struct Area {
  int row, column, width, height;
};

// The places the emulator itself draws on the calculator screen.
const Area kPaper{1, 7, 28, 13};
// The texts beside the three switches, in the order that PermanentPlacesCarryOnlyTheirOwnCodes
// pairs them with the codes r, p and k.
const Area kSwitchTexts[] = {{14, 39, 3, 1}, {14, 45, 3, 1}, {14, 51, 6, 1}};
const Area kLamps{14, 59, 12, 1};
// Two columns wide and three rows tall: rows 19 to 21 from column 59, the same cells whose codes
// are checked one row at a time below.
const Area kWheel{19, 59, 2, 3};
const Area kTimer{25, 60, 20, 1};
// Rows 1 to 10, columns 60 to 80: the same cells as the menu heading, rows, border and shadow
// checked in PermanentPlacesCarryOnlyTheirOwnCodes.
const Area kNamePlate{1, 60, 21, 10};

// The final "a" is added separately because a hex escape takes every hex digit after it, so
// "\xFBa" would be read as one escape and the a would be lost.
const std::string kCalculatorCodes =
    std::string("\x0F;durpktO0123456789.NbABCDEFRSVWYZ/\x04*\x19\x18\x17L+-x\xF6\xFB") + "a";
// Six codes, one for each menu row from 3 to 8, so the code for row r is at index r - 3; for
// example, row 5 gives '#'.
const std::string kMenuActionCodes = "@\\#$\x9C\xF5";

// The map must hold the cell: the lines are indexed directly, with no check that the row or column
// exists.
char CodeAt(const ClickMap& map, int row, int column) {
  return map[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

// Scans every cell in row order and returns 1-based (row, column) pairs; it returns an empty
// vector when the code is absent.
std::vector<std::pair<int, int>> CellsWith(const ClickMap& map, char code) {
  std::vector<std::pair<int, int>> cells;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (CodeAt(map, row, column) == code) cells.emplace_back(row, column);
    }
  }
  return cells;
}

// The rectangle that the cells of a code fill exactly; fails when they do not.
Area RectangleOf(const ClickMap& map, char code) {
  const auto cells = CellsWith(map, code);
  // The start values are larger than any cell's position, so the first cell sets both minimums.
  Area area{kRows + 1, kColumns + 1, 0, 0};
  if (cells.empty()) return area;
  int last_row = 0, last_column = 0;
  for (const auto& [row, column] : cells) {
    area.row = std::min(area.row, row);
    area.column = std::min(area.column, column);
    last_row = std::max(last_row, row);
    last_column = std::max(last_column, column);
  }
  area.width = last_column - area.column + 1;
  area.height = last_row - area.row + 1;
  // Each cell is listed once, so a count equal to the bounding box's area means every cell in the
  // box holds the code. For example, cells (3,5), (3,6), (4,5) and (4,6) give a 2 x 2 box and
  // pass; without (4,6), 3 cells against 4 fails.
  EXPECT_EQ(cells.size(), static_cast<size_t>(area.width * area.height))
      << "the cells of code 0x" << std::hex << (static_cast<int>(code) & 0xFF) << " are not one key";
  return area;
}

// The label must lie within one row of the area, because each row's characters are searched on
// their own; a label that runs across two rows is never found.
bool ShowsLabel(const Screen& screen, const Area& area, const std::string& label) {
  for (int row = area.row; row < area.row + area.height; ++row) {
    std::string shown;
    for (int column = area.column; column < area.column + area.width; ++column) {
      shown += static_cast<char>(screen.At(row, column).character);
    }
    if (shown.find(label) != std::string::npos) return true;
  }
  return false;
}

// Masking with 0xFF turns a negative char into its byte value, so '\xF6' prints as "code 0xf6"
// rather than a sign-extended value.
std::string Hex(char code) {
  std::ostringstream text;
  text << "code 0x" << std::hex << (static_cast<int>(code) & 0xFF);
  return text.str();
}

// Both maps are checked: p101.frm with the menu closed and p101-1.frm with it open, where '='
// opens the menu and '&' closes it.
TEST(ClickMaps, CalculatorScreenReachesEveryKeyAPersonPresses) {
  const ClickMap main = DataLines("form/p101.frm");
  const ClickMap menu = DataLines("form/p101-1.frm");
  for (const char code : kCalculatorCodes) {
    EXPECT_FALSE(CellsWith(main, code).empty()) << Hex(code) << " cannot be clicked";
    EXPECT_FALSE(CellsWith(menu, code).empty()) << Hex(code) << " cannot be clicked while the menu is open";
  }
  EXPECT_FALSE(CellsWith(main, '=').empty()) << "the menu cannot be opened";
  EXPECT_FALSE(CellsWith(menu, '&').empty()) << "the menu cannot be closed";
  EXPECT_TRUE(CellsWith(menu, '=').empty()) << "the open menu's map still opens it";
  // The menu actions repaint the menu rows: with the menu closed they would
  // paint over the name plate.
  for (const char code : kMenuActionCodes + "&") {
    EXPECT_TRUE(CellsWith(main, code).empty()) << Hex(code) << " is clickable with the menu closed";
  }
}

// Each label is a run of bytes in the picture's character set, and one row of the key's rectangle
// must contain it; RectangleOf also fails when the key's cells are not one filled rectangle.
TEST(ClickMaps, EveryCodeIsOneKeyThatShowsItsLabel) {
  const struct {
    char code;
    std::string us, it;
  } keys[] = {
      {'0', "0", "0"},
      {'1', "1", "1"},
      {'2', "2", "2"},
      {'3', "3", "3"},
      {'4', "4", "4"},
      {'5', "5", "5"},
      {'6', "6", "6"},
      {'7', "7", "7"},
      {'8', "8", "8"},
      {'9', "9", "9"},
      {'.', ".", "."},
      {'N', "\xF1", "\xF1"},
      {'b', "\x1B", "\x1B"},
      {'L', "CLEAR", "CANC"},
      {'A', "A", "A"},
      {'B', "B", "B"},
      {'C', "C", "C"},
      {'D', "D", "D"},
      {'E', "E", "E"},
      {'F', "F", "F"},
      {'R', "R", "R"},
      {'S', "S", "S"},
      {'V', "V", "V"},
      {'W', "W", "W"},
      {'Y', "Y", "Y"},
      {'Z', "Z", "Z"},
      {'/', "/", "/"},
      {'\x04', "\x04", "\x04"},
      {'*', "*", "*"},
      {'\x19', "\x19", "\x19"},
      {'\x18', "\x18", "\x18"},
      {'\x17', "\x17", "\x17"},
      {'+', "+", "+"},
      {'-', "-", "-"},
      {'x', "x", "x"},
      {'\xF6', "\xF6", "\xF6"},
      {'\xFB', "\xFB", "\xFB"},
      {'a', "INS", "IST"},
      {'t', "RESET", "RESET"},
      {'O', "OFF", "SPEGNI"},
      {'r', "RECORD", "REG."},
      {'p', "PRINT", "STAMPA"},
      {'k', "KEYBOARD", "TASTIERA"},
      {'u', "\x1E", "\x1E"},
      {'d', "\x1F", "\x1F"},
      {';', "MAGNETIC CARD", "SCHEDA MAGNETICA"},
      {'\x0F', "CONFIG", "CONFIG"},
      {'=', "MENU", "MENU"},
  };
  const ClickMap main = DataLines("form/p101.frm");
  const ClickMap menu = DataLines("form/p101-1.frm");
  const Screen us = DataScreen("p101.bld");
  const Screen it = DataScreen("p101it.bld");
  for (const auto& key : keys) {
    SCOPED_TRACE(Hex(key.code));
    const Area area = RectangleOf(main, key.code);
    EXPECT_TRUE(ShowsLabel(us, area, key.us)) << "American label \"" << key.us << "\" missing";
    EXPECT_TRUE(ShowsLabel(it, area, key.it)) << "Italian label \"" << key.it << "\" missing";
    // The menu-open map has no '=', as the previous test requires, so RectangleOf would fail for
    // it.
    if (key.code != '=') {
      const Area open = RectangleOf(menu, key.code);
      EXPECT_TRUE(open.row == area.row && open.column == area.column && open.width == area.width &&
                  open.height == area.height)
          << "the key moves when the menu opens";
    }
  }
  // Only the American picture is checked for the close key's label.
  const Area close = RectangleOf(menu, '&');
  EXPECT_TRUE(ShowsLabel(us, close, "MENU"));
}

// Every cell of the area is checked, and each stray code is reported with its own row and column.
void ExpectOnly(const ClickMap& map, const Area& area, const std::string& allowed, const std::string& what) {
  for (int row = area.row; row < area.row + area.height; ++row) {
    for (int column = area.column; column < area.column + area.width; ++column) {
      EXPECT_NE(allowed.find(CodeAt(map, row, column)), std::string::npos)
          << what << ": " << Hex(CodeAt(map, row, column)) << " at row " << row << ", column " << column;
    }
  }
}

TEST(ClickMaps, PermanentPlacesCarryOnlyTheirOwnCodes) {
  for (const char* name : {"form/p101.frm", "form/p101-1.frm"}) {
    SCOPED_TRACE(name);
    const ClickMap map = DataLines(name);
    const bool menu_open = std::string(name) == "form/p101-1.frm";
    ExpectOnly(map, kPaper, " ", "paper");
    ExpectOnly(map, kSwitchTexts[0], "r", "Record Program text");
    ExpectOnly(map, kSwitchTexts[1], "p", "Print Program text");
    ExpectOnly(map, kSwitchTexts[2], "k", "keyboard lock text");
    ExpectOnly(map, kLamps, " ", "lamps");
    // The wheel's top row may carry only u, its bottom row only d, and its middle row either one.
    ExpectOnly(map, Area{19, 59, 2, 1}, " u", "next wheel value");
    ExpectOnly(map, Area{20, 59, 2, 1}, " ud", "wheel value");
    ExpectOnly(map, Area{21, 59, 2, 1}, " d", "previous wheel value");
    // With the menu open, the timer row may also carry '\xF5', one of the menu action codes.
    ExpectOnly(map, kTimer, menu_open ? " \xF5" : " ", "timer");
    EXPECT_EQ(CodeAt(map, 1, 77), menu_open ? '&' : '=') << "menu arrow";
    ExpectOnly(map, Area{2, 60, 21, 1}, " ", "menu heading");
    ExpectOnly(map, Area{9, 60, 21, 2}, " ", "menu border and shadow");
    // With the menu open, each row from 3 to 8 may carry only a blank or that row's action code,
    // for example '@' on row 3.
    for (int row = 3; row <= 8; ++row) {
      ExpectOnly(map, Area{row, 60, 21, 1}, menu_open ? std::string(" ") + kMenuActionCodes[row - 3] : " ",
                 "menu row " + std::to_string(row));
    }
  }
}

TEST(ClickMaps, OpenMenuStartsEachActionFromItsRow) {
  const ClickMap menu = DataLines("form/p101-1.frm");
  for (int row = 3; row <= 8; ++row) {
    // Each action must be clickable at both column 61 and column 77 of its row.
    EXPECT_EQ(CodeAt(menu, row, 61), kMenuActionCodes[static_cast<size_t>(row - 3)]) << "row " << row;
    EXPECT_EQ(CodeAt(menu, row, 77), kMenuActionCodes[static_cast<size_t>(row - 3)]) << "row " << row;
  }
}

TEST(ClickMaps, PicturesLeaveThePermanentPlacesToTheEmulator) {
  // What the emulator draws there itself: the name plate when the menu closes,
  // and the paper, panel, wheel and timer colours.
  const std::string plate_dark[] = {" Programma 101   Ol", "i Programma 101   O", "ti Programma 101   ",
                                    "tti Programma 101  "};
  // Row 6 fills columns 60 to 72 with these 13 characters; rows 7 to 10 show '\xB3' at column 72
  // and blanks to its left, all with Attribute(7, 6).
  const std::string plate_light = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
  // Columns 73 to 79 of rows 6 to 10, one 7-character string for each row, keep Attribute(8, 0).
  const std::string plate_right[] = {"ma 101 ", "mma 101", "amma 10", "ramma 1", "ramma 1"};
  for (const char* name : {"p101.bld", "p101it.bld"}) {
    SCOPED_TRACE(name);
    const Screen screen = DataScreen(name);
    for (int row = kPaper.row; row < kPaper.row + kPaper.height; ++row) {
      for (int column = kPaper.column; column < kPaper.column + kPaper.width; ++column) {
        EXPECT_EQ(screen.At(row, column).character, ' ') << row << "," << column;
        EXPECT_EQ(screen.At(row, column).attribute, Attribute(0, 7)) << row << "," << column;
      }
    }
    for (int row = 2; row <= 10; ++row) {
      for (int column = 60; column <= 79; ++column) {
        char expected = 0;
        uint8_t attribute = Attribute(8, 0);
        if (row <= 5) {
          if (column > 78) continue;
          expected = plate_dark[row - 2][static_cast<size_t>(column - 60)];
        } else if (column <= 72) {
          expected = row == 6 ? plate_light[static_cast<size_t>(column - 60)] : (column == 72 ? '\xB3' : ' ');
          attribute = Attribute(7, 6);
        } else {
          expected = plate_right[row - 6][static_cast<size_t>(column - 73)];
        }
        EXPECT_EQ(screen.At(row, column).character, static_cast<uint8_t>(expected)) << row << "," << column;
        EXPECT_EQ(screen.At(row, column).attribute, attribute) << row << "," << column;
      }
    }
    // Cells the menu shadow leaves dark grey on black once it has closed again.
    for (const auto& [row, column] : {std::pair{2, 79}, {2, 80}, {5, 80}, {6, 80}, {8, 80}, {10, 80}}) {
      EXPECT_EQ(screen.At(row, column).attribute, Attribute(8, 0)) << row << "," << column;
    }
    // This is the cell where the maps put '=' with the menu closed and '&' with it open.
    EXPECT_EQ(screen.At(1, 77).character, 0x19) << "closed-menu arrow";
    // Only the first cell of each text and the upper four bits of its attribute are checked; the
    // failure messages call these bits the background.
    for (const Area& text : kSwitchTexts) EXPECT_EQ(screen.At(text.row, text.column).attribute >> 4, 0);
    for (int column = kLamps.column; column < kLamps.column + kLamps.width; ++column) {
      EXPECT_EQ(screen.At(kLamps.row, column).attribute >> 4, 0) << "lamp background";
    }
    for (int row = kWheel.row; row < kWheel.row + kWheel.height; ++row) {
      EXPECT_EQ(screen.At(row, kWheel.column).attribute >> 4, 5) << "wheel background";
    }
    EXPECT_EQ(screen.At(kTimer.row, kTimer.column).attribute >> 4, 4) << "timer background";
  }
}

// Comparing each key only with the keys after it checks each pair once; the rect lambda copies an
// Area's four fields into a Rect in the same order.
TEST(ClickMaps, KeysNeitherOverlapNorCoverPermanentPlaces) {
  const Keyboard keyboard =
      ParseKeyboard(ReadFile(std::string(P101_SOURCES_DIR) + "/screens/keyboard.keys"), "keyboard.keys");
  const auto rect = [](const Area& area) { return Rect{area.row, area.column, area.width, area.height}; };
  std::vector<Rect> permanent = {rect(kPaper), rect(kLamps), rect(kWheel), rect(kTimer), rect(kNamePlate)};
  for (const Area& text : kSwitchTexts) permanent.push_back(rect(text));
  for (size_t i = 0; i < keyboard.keys.size(); ++i) {
    const Key& key = keyboard.keys[i];
    SCOPED_TRACE(Hex(key.code));
    for (const Rect& place : permanent)
      EXPECT_FALSE(key.Area().Overlaps(place)) << "covers a permanent place";
    for (size_t j = i + 1; j < keyboard.keys.size(); ++j) {
      EXPECT_FALSE(key.Area().Overlaps(keyboard.keys[j].Area())) << "overlaps " << Hex(keyboard.keys[j].code);
    }
  }
}

// Text index 0 of each line is column 65, and line k is row 16 + k.
TEST(ClickMaps, KeypadMapMatchesTheKeypadTheEmulatorDraws) {
  // Rows 16 to 24 from column 65, as the card dialog draws its keypad.
  const std::string keypad[] = {
      " \xDA\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xBF ", " \xB3 7 \xB3 8 \xB3 9 \xB3 ",
      " \xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB4 ", " \xB3 4 \xB3 5 \xB3 6 \xB3 ",
      " \xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB4 ", " \xB3 1 \xB3 2 \xB3 3 \xB3 ",
      " \xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB4 ", " \xB3 0 \xB3 CE\xB3 OK\xB3 ",
      " \xC0\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xD9 "};
  const ClickMap map = DataLines("form/p101-2.frm");
  // The dialog's map is kRows lines of kColumns cells each, and every cell outside the keypad and
  // the close mark is '_'.
  ClickMap expected(kRows, std::string(kColumns, '_'));
  for (int line = 0; line < 9; ++line) {
    const std::string& text = keypad[line];
    size_t start = 0;
    // Each key is the text between two vertical bars.
    while ((start = text.find('\xB3', start)) != std::string::npos && start + 4 < text.size()) {
      const std::string label = text.substr(start + 1, 3);
      // " OK" needs its own mapping because its middle character is 'O', not the code R; " CE"
      // maps to C, which is its middle character anyway.
      const char code = label == " CE" ? 'C' : label == " OK" ? 'R' : label[1];
      // A label at text indices start + 1 to start + 3 falls on 0-based columns 64 + start + 1 to
      // 64 + start + 3; for start 1, that is columns 67 to 69.
      for (size_t k = 1; k <= 3; ++k) expected[static_cast<size_t>(15 + line)][64 + start + k] = code;
      start += 4;
    }
  }
  expected[13][51] = 'X';  // the dialog's close mark, row 14, column 52
  // Comparing whole rows one at a time lets a failure name its row.
  for (int row = 1; row <= kRows; ++row) {
    EXPECT_EQ(map[static_cast<size_t>(row - 1)], expected[static_cast<size_t>(row - 1)]) << "row " << row;
  }
}

}  // namespace
}  // namespace p101data::testing
