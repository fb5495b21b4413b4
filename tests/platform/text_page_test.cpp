/*
 * Tests the 80-column text page only through its public calls: cell offsets, printing with wrap
 * and scroll, colour attributes, cursor placement and the single growth to 50 rows, the palette
 * and change counter, bounds-checked byte access, lists in columns, and screen image files. Most
 * tests build a fresh TextPage for each case so no cursor, window or colour carries over between
 * cases. Errors are checked as RuntimeError numbers through ErrorOf, which gives 0 when the call
 * returns. The file tests derive from TempDirTest, so relative names resolve in a directory made
 * for that test.
 */
#include "platform/text/text_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace platform {
namespace {

using platform_test::ErrorOf;
using platform_test::RowText;
using platform_test::TempDirTest;
using test_support::ReadFile;
using test_support::WriteFile;

// CellOffset points at a cell's character byte, and the attribute byte follows it; row 1 column 1
// reads offset 1.
std::uint8_t AttributeAt(const TextPage& page, int row, int column) {
  return page.ReadByte(CellOffset(row, column) + 1);
}

// Two bytes per cell and 160 per row, so the offset is (row-1)*160 + (column-1)*2; row 25 column
// 80 gives 3840 + 158 = 3998, the last cell of a 4000-byte page.
TEST(CellOffset, RowByRowCharacterFirst) {
  EXPECT_EQ(CellOffset(1, 1), 0);
  EXPECT_EQ(CellOffset(1, 2), 2);
  EXPECT_EQ(CellOffset(2, 1), 160);
  EXPECT_EQ(CellOffset(25, 80), 3998);
}

// 25 rows of 80 two-byte cells make 4000 bytes; byte 3999 is the last cell's attribute, 7, grey on
// black. The EgaRgb checks show each channel coming out as 0x00, 0x55, 0xAA or 0xFF.
TEST(TextPage, StartsBlankGreyOnBlackWithDefaultPalette) {
  TextPage page;
  EXPECT_EQ(page.Rows(), 25);
  ASSERT_EQ(page.Bytes().size(), 4000u);
  EXPECT_EQ(page.Bytes()[0], ' ');
  EXPECT_EQ(page.Bytes()[3999], 7);
  EXPECT_EQ(page.Palette()[6], 20);
  EXPECT_EQ(page.Palette()[8], 56);
  EXPECT_EQ(EgaRgb(20), (Rgb{0xAA, 0x55, 0x00}));
  EXPECT_EQ(EgaRgb(55), (Rgb{0xFF, 0xFF, 0xAA}));
  EXPECT_EQ(EgaRgb(56), (Rgb{0x55, 0x55, 0x55}));
  EXPECT_EQ(EgaRgb(57), (Rgb{0x55, 0x55, 0xFF}));
  EXPECT_EQ(EgaRgb(63), (Rgb{0xFF, 0xFF, 0xFF}));
}

// Only the listed rows are checked, compared without trailing blanks; the cursor is 1-based, and
// its column can be 81 after a row is filled exactly.
struct PrintCase {
  const char* name;
  std::function<void(TextPage&)> act;
  std::vector<std::pair<int, std::string>> rows;  // row -> its text
  int cursor_row;
  int cursor_column;
};

TEST(TextPage, PrintingWrapAndScroll) {
  const std::string eighty(80, '=');
  const PrintCase cases[] = {
      {"staying on the line", [](TextPage& p) { p.Print("AB"), p.Print("CD"); }, {{1, "ABCD"}}, 1, 5},
      {"ending the line", [](TextPage& p) { p.Print("AB", LineEnd::kEnd); }, {{1, "AB"}, {2, ""}}, 2, 1},
      {"a text that does not fit starts on the next row",
       [](TextPage& p) { p.Locate(1, 75), p.Print("1234567"); },
       {{1, ""}, {2, "1234567"}},
       2,
       8},
      {"a text that just fits leaves the cursor past the last column",
       [](TextPage& p) { p.Locate(1, 75), p.Print("123456"); },
       {{1, std::string(74, ' ') + "123456"}},
       1,
       81},
      {"the next character after a full row goes to the next row",
       [](TextPage& p) { p.Locate(1, 75), p.Print("123456"), p.Print("X"); },
       {{1, std::string(74, ' ') + "123456"}, {2, "X"}},
       2,
       2},
      {"a full row and a line end advance one row",
       [&](TextPage& p) { p.Print(eighty, LineEnd::kEnd); },
       {{1, eighty}, {2, ""}},
       2,
       1},
      {"a text longer than a row wraps from column 1",
       [](TextPage& p) { p.Print(std::string(100, 'w')); },
       {{1, std::string(80, 'w')}, {2, std::string(20, 'w')}},
       2,
       21},
      {"filling the bottom row does not scroll",
       [&](TextPage& p) { p.Print("top"), p.Locate(25, 1), p.Print(eighty); },
       {{1, "top"}, {25, eighty}},
       25,
       81},
      {"a line end on the last row scrolls the page",
       [](TextPage& p) { p.Print("top"), p.Locate(25, 1), p.Print("last", LineEnd::kEnd); },
       {{1, ""}, {24, "last"}, {25, ""}},
       25,
       1},
      {"wrapping off the last row scrolls too",
       [](TextPage& p) { p.Print("top"), p.Locate(25, 71), p.Print("0123456789ab"); },
       {{1, ""}, {24, ""}, {25, "0123456789ab"}},
       25,
       13},
      {"a scroll stays inside the text window",
       [](TextPage& p) {
         // The rows above and below the window are written before the window is set, so the
         // expected rows show that a scroll inside rows 6 to 20 leaves rows 5 and 21 in place.
         p.Locate(5, 1), p.Print("above"), p.Locate(21, 1), p.Print("below");
         // Setting the window puts the cursor at its top row, so "first" lands on row 6; the line
         // end after "end" on row 20 then scrolls rows 6 to 20 up by one, dropping "first" and
         // moving "end" to row 19.
         p.SetTextWindow(6, 20);
         p.Print("first", LineEnd::kEnd);
         p.Locate(20, 1), p.Print("end", LineEnd::kEnd);
       },
       {{5, "above"}, {6, ""}, {19, "end"}, {20, ""}, {21, "below"}},
       20,
       1},
      {"a line end on the bottom row below the window scrolls the window",
       [](TextPage& p) {
         // Row 25 lies outside the window but may still be located; its line end scrolls the
         // window, not the whole page, so "in window" moves from row 20 to 19, "bottom" stays on
         // row 25 and the cursor returns to row 20, column 1.
         p.SetTextWindow(6, 20), p.Locate(20, 1), p.Print("in window");
         p.Locate(25, 1), p.Print("bottom", LineEnd::kEnd);
       },
       {{19, "in window"}, {20, ""}, {25, "bottom"}},
       20,
       1},
      {"a number prints with its sign place and a trailing blank",
       [](TextPage& p) { p.Print("Numero passi :"), p.PrintNumber(12, LineEnd::kEnd), p.PrintNumber(-4); },
       {{1, "Numero passi : 12"}, {2, "-4"}},
       2,
       4},
      {"masks print their formatted text",
       [](TextPage& p) { p.PrintNumberMask("### ", 7), p.PrintTextMask("\\    \\", "LOCK"), p.Print("|"); },
       {{1, "  7 LOCK  |"}},
       1,
       12},
      {"glyphs below 32 are printed, not obeyed",
       [](TextPage& p) { p.Print(std::string("\x18\x19\r\n\a", 5)); },
       {{1, std::string("\x18\x19\r\n\a", 5)}, {2, ""}},
       1,
       6},
  };
  // Each case starts from a new page, so the expected cursor follows from that case's actions
  // alone.
  for (const PrintCase& c : cases) {
    TextPage page;
    c.act(page);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(RowText(page, row), text) << c.name << ", row " << row;
    EXPECT_EQ(page.CursorRow(), c.cursor_row) << c.name;
    EXPECT_EQ(page.CursorColumn(), c.cursor_column) << c.name;
  }
}

// The expected attributes fit (background & 7) * 16 + (foreground & 15), plus 0x80 when the
// foreground is 16 or more; for 26 on 2 that is 0x20 + 0x0A + 0x80 = 0xAA, and for 12 on 9 it is
// 0x10 + 0x0C = 0x1C.
TEST(TextPage, ColoursMakeTheAttribute) {
  struct Case {
    int foreground;
    int background;
    std::uint8_t attribute;
  } cases[] = {{7, 0, 0x07}, {15, 4, 0x4F}, {26, 2, 0xAA}, {9, 5, 0x59},
               {0, 7, 0x70}, {12, 9, 0x1C}, {31, 15, 0xFF}};
  for (const Case& c : cases) {
    TextPage page;
    page.SetColours(c.foreground, c.background);
    page.Print("x");
    EXPECT_EQ(AttributeAt(page, 1, 1), c.attribute) << c.foreground << " on " << c.background;
  }
  TextPage page;
  // The accepted foregrounds are 0 to 31 and the backgrounds 0 to 15; one step past either end is
  // an illegal function call.
  for (auto [foreground, background] : {std::pair{-1, 0}, {32, 0}, {0, -1}, {0, 16}}) {
    EXPECT_EQ(ErrorOf([&] { page.SetColours(foreground, background); }), kIllegalFunctionCall);
  }
}

// A line end on row 25 scrolls the whole page, and the new bottom row takes the current colours,
// 14 on 1, giving attribute 0x1E.
TEST(TextPage, ScrollAndClearUseTheCurrentColours) {
  TextPage page;
  page.SetColours(14, 1);
  page.Locate(25, 1);
  page.Print("x", LineEnd::kEnd);
  EXPECT_EQ(AttributeAt(page, 25, 40), 0x1E);

  page.Print("row 25");
  page.Locate(5, 1);
  page.Print("row 5");
  page.Locate(21, 1);
  page.Print("row 21");
  page.SetTextWindow(6, 20);
  page.Print("row 6");
  // With the window at 6 to 20, Clear blanks the window rows and the bottom row in the colours 0
  // on 7 (0x70), leaves rows 5 and 21 and their 0x1E attribute untouched, and puts the cursor at
  // the window's top.
  page.SetColours(0, 7);
  page.Clear();
  EXPECT_EQ(RowText(page, 5), "row 5");
  EXPECT_EQ(RowText(page, 6), "");
  EXPECT_EQ(RowText(page, 21), "row 21");
  EXPECT_EQ(RowText(page, 25), "");
  EXPECT_EQ(AttributeAt(page, 6, 1), 0x70);
  EXPECT_EQ(AttributeAt(page, 25, 80), 0x70);
  EXPECT_EQ(AttributeAt(page, 5, 1), 0x1E);
  EXPECT_EQ(page.CursorRow(), 6);
  EXPECT_EQ(page.CursorColumn(), 1);
}

// grows records whether Locate turned the page into 50 rows; the cursor is checked only when error
// is 0.
struct LocateCase {
  const char* name;
  int window_top;
  int window_bottom;
  bool graphics_shown;
  int row;
  int column;
  int error;  // 0 when the cursor is placed
  bool grows;
};

// From the cases: a row inside the window and row 25 are always accepted, and a row above the
// window never is; a row from below the window up to 50 is accepted, and grows the page, only on a
// page that never showed graphics, and a bad column is refused even then.
TEST(TextPage, CursorPlacement) {
  const LocateCase cases[] = {
      {"inside the page", 1, 25, true, 25, 80, 0, false},
      {"column 0", 1, 25, false, 1, 0, kIllegalFunctionCall, false},
      {"column 81", 1, 25, false, 1, 81, kIllegalFunctionCall, false},
      {"row 0", 1, 25, false, 0, 1, kIllegalFunctionCall, false},
      {"above the window", 6, 20, false, 5, 1, kIllegalFunctionCall, false},
      {"bottom row outside the window", 6, 20, true, 25, 1, 0, false},
      {"below the window after a graphics page", 6, 20, true, 23, 1, kIllegalFunctionCall, false},
      {"below the window, never a graphics page", 6, 20, false, 23, 1, 0, true},
      {"row 26 of the whole page", 1, 25, false, 26, 3, 0, true},
      {"row 26 after a graphics page", 1, 25, true, 26, 3, kIllegalFunctionCall, false},
      {"row 50", 1, 25, false, 50, 1, 0, true},
      {"row 51", 1, 25, false, 51, 1, kIllegalFunctionCall, false},
      {"row 26 with a bad column", 1, 25, false, 26, 81, kIllegalFunctionCall, false},
  };
  for (const LocateCase& c : cases) {
    TextPage page;
    // MarkGraphicsShown is what forbids the growth in the graphics_shown cases.
    if (c.graphics_shown) page.MarkGraphicsShown();
    page.SetTextWindow(c.window_top, c.window_bottom);
    EXPECT_EQ(ErrorOf([&] { page.Locate(c.row, c.column); }), c.error) << c.name;
    EXPECT_EQ(page.Grown(), c.grows) << c.name;
    if (c.error == 0) {
      EXPECT_EQ(page.CursorRow(), c.row) << c.name;
      EXPECT_EQ(page.CursorColumn(), c.column) << c.name;
    }
  }
}

// Growing doubles the page to 8000 bytes, keeps rows 1 to 25 including the border on row 25, and
// resets the window to rows 1 to 50. The new rows carry attribute 0x07, not the current 7 on 1
// (0x17), and Version rises.
TEST(TextPage, GrowsOnceToFiftyRowsKeepingTheRowsShown) {
  TextPage page;
  page.SetColours(7, 1);
  page.Print("title");
  page.Locate(25, 1);
  page.Print("border");
  page.SetTextWindow(6, 20);
  std::uint64_t before = page.Version();

  page.Locate(23, 2);
  EXPECT_EQ(page.Rows(), 50);
  EXPECT_EQ(page.Bytes().size(), 8000u);
  EXPECT_GT(page.Version(), before);
  EXPECT_EQ(page.WindowTop(), 1);
  EXPECT_EQ(page.WindowBottom(), 50);
  EXPECT_EQ(RowText(page, 1), "title");
  EXPECT_EQ(RowText(page, 25), "border");
  EXPECT_EQ(RowText(page, 26), "");
  EXPECT_EQ(AttributeAt(page, 50, 80), 0x07);

  // The bottom row is now row 50; growing again is not possible.
  page.Locate(50, 1);
  // After one growth, the bottom row is 50 and a Locate below the window fails again, because the
  // page grows only once; ResetTextWindow then makes the window all 50 rows, so row 50 can be
  // printed.
  page.SetTextWindow(6, 20);
  EXPECT_EQ(ErrorOf([&] { page.Locate(23, 1); }), kIllegalFunctionCall);
  page.ResetTextWindow();
  page.Locate(50, 1);
  page.Print("Press any key to continue");
  EXPECT_EQ(RowText(page, 50), "Press any key to continue");
}

TEST(TextPage, TextWindowLimits) {
  TextPage page;
  // Refused windows are a top of 0, a top below the bottom, and a bottom past the 25 rows of an
  // ungrown page.
  for (auto [top, bottom] : {std::pair{0, 5}, {6, 5}, {1, 26}}) {
    EXPECT_EQ(ErrorOf([&] { page.SetTextWindow(top, bottom); }), kIllegalFunctionCall)
        << top << "-" << bottom;
  }
  page.SetTextWindow(6, 20);
  EXPECT_EQ(page.CursorRow(), 6);
  page.ResetTextWindow();
  EXPECT_EQ(page.WindowTop(), 1);
  EXPECT_EQ(page.WindowBottom(), 25);
}

// Byte offsets run from 0 to 3999, and CharacterAt takes rows 1 to 25 and columns 1 to 80;
// anything else is an illegal function call, not a read past the buffer.
TEST(TextPage, DirectAccessIsBoundsChecked) {
  TextPage page;
  page.WriteByte(CellOffset(3, 4), 219);
  page.WriteByte(CellOffset(3, 4) + 1, 0x0C);
  EXPECT_EQ(page.CharacterAt(3, 4), 219);
  EXPECT_EQ(page.ReadByte(CellOffset(3, 4) + 1), 0x0C);
  EXPECT_EQ(ErrorOf([&] { page.ReadByte(4000); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { page.ReadByte(-1); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { page.WriteByte(4000, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { page.CharacterAt(26, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { page.CharacterAt(1, 81); }), kIllegalFunctionCall);
}

// Version goes up only when a byte or palette entry actually changes value; moving the cursor, or
// rewriting the same character, attribute or palette value, leaves it alone. SetPalette accepts
// colours 0 to 15 and values 0 to 63.
TEST(TextPage, PaletteAndChangeCounter) {
  TextPage page;
  std::uint64_t version = page.Version();
  page.Locate(10, 10);
  EXPECT_EQ(page.Version(), version) << "a cursor move alone is no change";
  page.SetPalette(6, 55);
  EXPECT_EQ(page.Palette()[6], 55);
  EXPECT_GT(page.Version(), version);
  version = page.Version();
  page.Print("x");
  EXPECT_GT(page.Version(), version);
  version = page.Version();
  page.Locate(10, 10);
  page.Print("x");
  page.SetPalette(6, 55);
  page.WriteByte(CellOffset(10, 10), 'x');
  EXPECT_EQ(page.Version(), version) << "rewriting what the page already holds is no change";
  page.WriteByte(CellOffset(10, 10) + 1, 0x1F);
  EXPECT_GT(page.Version(), version);
  for (auto [colour, value] : {std::pair{16, 0}, {-1, 0}, {0, 64}, {0, -1}}) {
    EXPECT_EQ(ErrorOf([&] { page.SetPalette(colour, value); }), kIllegalFunctionCall);
  }
}

// Entries start at 20-column steps; the 28-character name is printed whole from column 41, "C.TXT"
// begins row 7, and the list leaves the cursor at the start of the following row.
TEST(TextPage, FileListInColumns) {
  TextPage page;
  page.Locate(6, 1);
  page.PrintList({"A.TXT", "B.TXT", "LONGER-THAN-TWENTY-CHARS.TXT", "C.TXT"});
  EXPECT_EQ(RowText(page, 6),
            "A.TXT" + std::string(15, ' ') + "B.TXT" + std::string(15, ' ') + "LONGER-THAN-TWENTY-CHARS.TXT");
  EXPECT_EQ(RowText(page, 7), "C.TXT");
  EXPECT_EQ(page.CursorRow(), 8);
  EXPECT_EQ(page.CursorColumn(), 1);
}

class ScreenImageTest : public TempDirTest {};

// The file is a 7-byte header followed by the 4000 page bytes, 4007 in all; the round trip is
// checked on the page bytes only.
TEST_F(ScreenImageTest, SaveAndLoadRoundTrip) {
  TextPage page;
  page.SetColours(15, 2);
  page.Print("P101");
  page.SetPalette(3, 63);
  page.Save("p101.$$$");
  std::string file = ReadFile("p101.$$$");
  ASSERT_EQ(file.size(), 4007u);
  EXPECT_EQ(file.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));

  TextPage restored;
  restored.Load("p101.$$$");
  EXPECT_TRUE(std::equal(page.Bytes().begin(), page.Bytes().end(), restored.Bytes().begin()));
}

// Load finds a file saved in lower case under an upper-case name written with a backslash
// separator.
TEST_F(ScreenImageTest, LoadFindsBackslashAndCaseDifferentNames) {
  TextPage page;
  page.Print("help page");
  std::filesystem::create_directory("schermi");
  page.Save("schermi/p101hlp0.bld");
  TextPage loaded;
  loaded.Load("SCHERMI\\P101HLP0.BLD");
  EXPECT_EQ(RowText(loaded, 1), "help page");
}

// Every malformed image, from an empty file to one a byte short of its declared length, gives
// kBadFileMode; a missing file gives kFileNotFound, and a missing directory gives kPathNotFound
// for both Load and Save.
TEST_F(ScreenImageTest, LoaderErrors) {
  struct Case {
    const char* name;
    std::string bytes;
    int error;
  } cases[] = {
      {"empty", "", kBadFileMode},
      {"no 0xFD",
       std::string("\xFE\x00\xB8\x00\x00\x02\x00"
                   "ab",
                   9),
       kBadFileMode},
      {"short of its length", std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7) + std::string(3999, 'x'),
       kBadFileMode},
      {"header only", std::string("\xFD\x00\xB8", 3), kBadFileMode},
  };
  for (const Case& c : cases) {
    WriteFile("bad.bld", c.bytes);
    TextPage page;
    EXPECT_EQ(ErrorOf([&] { page.Load("bad.bld"); }), c.error) << c.name;
  }
  TextPage page;
  EXPECT_EQ(ErrorOf([&] { page.Load("missing.bld"); }), kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { page.Load("nodir\\missing.bld"); }), kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { page.Save("nodir\\p101.$$$"); }), kPathNotFound);
}

// Two data bytes, 'Z' and 0x4F, follow each header; the case names tie header fields to a place on
// the page, so a segment 0x0A above the page's moves the data 0x0A * 16 = 160 bytes, the same as
// offset 160. Data placed at 4000 or in another segment changes nothing.
TEST(TextPage, ImageBytesGoWhereTheirHeaderSays) {
  struct Case {
    const char* name;
    std::string header;
    int changed_offset;  // -1 when nothing lands on the page
  } cases[] = {
      {"offset 160: row 2", std::string("\xFD\x00\xB8\xA0\x00\x02\x00", 7), 160},
      {"segment B80A: row 2", std::string("\xFD\x0A\xB8\x00\x00\x02\x00", 7), 160},
      {"last cell", std::string("\xFD\x00\xB8\x9E\x0F\x02\x00", 7), 3998},
      {"past the page", std::string("\xFD\x00\xB8\xA0\x0F\x02\x00", 7), -1},
      {"another segment", std::string("\xFD\x00\xA0\x00\x00\x02\x00", 7), -1},
  };
  for (const Case& c : cases) {
    std::string file = c.header + "Z\x4F";
    TextPage page;
    page.LoadImageData({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    // Every other byte must still hold the starting page: a blank at even offsets and attribute 7
    // at odd ones.
    for (int offset = 0; offset < 4000; ++offset) {
      std::uint8_t expected = offset % 2 ? 7 : ' ';
      if (c.changed_offset >= 0 && offset == c.changed_offset) expected = 'Z';
      if (c.changed_offset >= 0 && offset == c.changed_offset + 1) expected = 0x4F;
      ASSERT_EQ(page.ReadByte(offset), expected) << c.name << " at " << offset;
    }
  }
}

}  // namespace
}  // namespace platform
