// The screen images the emulator loads have their controls where the viewers
// look for them, and every character on them can be seen.
#include <gtest/gtest.h>

#include <array>

#include "data_files.h"
#include "platform/text/text_page.h"

namespace p101data::testing {
namespace {

// Displayed RGB of a colour number: the default EGA palette with the changes
// the emulator makes (6 as 55, 5 as 56, 3 as 63 except in the memory view and
// the help pages, which show 3 as 3).
uint32_t Displayed(int colour, bool cyan) {
  std::array<int, 16> ega = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  ega[6] = 55;
  ega[5] = 56;
  ega[3] = cyan ? 3 : 63;
  // colour must be 0 to 15; callers pass either an attribute's low four bits or its bits 4 to 6.
  const int v = ega[static_cast<size_t>(colour)];
  // Each 6-bit code holds, per channel, one bit worth 0xAA and one worth 0x55: bits 2 and 5 go to
  // the top byte, bits 1 and 4 to the middle and bits 0 and 3 to the low byte. Code 63 gives
  // 0xFFFFFF, and code 20 gives 0xAA5500.
  const auto channel = [v](int low, int high) { return 0xAA * (v >> low & 1) + 0x55 * (v >> high & 1); };
  return static_cast<uint32_t>(channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3));
}

// Blank and NUL cells are skipped, since no glyph shows on them. Every other cell fails if its
// foreground (low four bits) and its background (bits 4 to 6, without bit 7) come out as the same
// RGB.
void ExpectEveryCharacterVisible(const Screen& screen, bool cyan) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      if (cell.character == ' ' || cell.character == 0) continue;
      EXPECT_NE(Displayed(cell.attribute & 15, cyan), Displayed(cell.attribute >> 4 & 7, cyan))
          << "invisible character at row " << row << ", column " << column;
    }
  }
}

// Checks the test's Screen reader against the emulator's TextPage loader on every image. The page
// must hold 4000 bytes, two per cell: the character at (row-1)*160 + (column-1)*2 and the
// attribute after it. Row 2, column 3 is offset 164.
TEST(Screens, EmulatorsLoaderPutsEachImageOnTheWholePage) {
  std::vector<std::string> names = {"p101.bld", "p101it.bld", "p101mem.bld"};
  for (int page = 0; page <= 9; ++page) names.push_back("p101hlp" + std::to_string(page) + ".bld");
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const std::string file = DataFile("schermi/" + name);
    const Screen screen = Screen::FromImageFile(file);
    platform::TextPage page;
    page.LoadImageData(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    ASSERT_EQ(page.Bytes().size(), 4000u);
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const size_t offset = static_cast<size_t>((row - 1) * 160 + (column - 1) * 2);
        ASSERT_EQ(page.Bytes()[offset], screen.At(row, column).character) << row << "," << column;
        ASSERT_EQ(page.Bytes()[offset + 1], screen.At(row, column).attribute) << row << "," << column;
      }
    }
  }
}

// The first two screens are checked with colour 3 shown as 63; the memory view and the ten help
// pages keep 3 as it is.
TEST(Screens, EveryCharacterStandsOutFromItsBackground) {
  for (const char* name : {"p101.bld", "p101it.bld"}) {
    SCOPED_TRACE(name);
    ExpectEveryCharacterVisible(DataScreen(name), false);
  }
  ExpectEveryCharacterVisible(DataScreen("p101mem.bld"), true);
  for (int page = 0; page <= 9; ++page) {
    SCOPED_TRACE(page);
    ExpectEveryCharacterVisible(DataScreen("p101hlp" + std::to_string(page) + ".bld"), true);
  }
}

// Every help page needs a non-blank close box at row 1, column 79. Code 0x18 must sit at row 2,
// column 80 exactly when there is an earlier page, and code 0x19 at row 25, column 80 exactly when
// there is a later one.
TEST(Screens, HelpPagesTurnOnlyWhereThereIsAnotherPage) {
  for (int page = 0; page <= 9; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const Screen screen = DataScreen("p101hlp" + std::to_string(page) + ".bld");
    EXPECT_NE(screen.At(1, 79).character, ' ') << "no close box";
    EXPECT_EQ(screen.At(2, 80).character == 0x18, page > 0) << "back arrow";
    EXPECT_EQ(screen.At(25, 80).character == 0x19, page < 9) << "forward arrow";
  }
}

// Each register row must be blank from column 9 to 32 (from 8 on row 5) on background 1, with a
// label somewhere in columns 2 to 7.
TEST(Screens, MemoryViewLeavesTheValueFieldsFree) {
  const Screen screen = DataScreen("p101mem.bld");
  EXPECT_NE(screen.At(1, 79).character, ' ') << "no close box";
  for (const int row : {3, 5, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}) {
    for (int column = row == 5 ? 8 : 9; column <= 32; ++column) {
      EXPECT_EQ(screen.At(row, column).character, ' ') << row << "," << column;
      EXPECT_EQ(screen.At(row, column).attribute >> 4, 1) << "register field " << row << "," << column;
    }
    bool labelled = false;
    for (int column = 2; column <= 7; ++column)
      labelled = labelled || screen.At(row, column).character != ' ';
    EXPECT_TRUE(labelled) << "register row " << row << " has no label";
  }
  // Five step columns, each three cells wide: c = 1 covers columns 39 to 41 and c = 5 covers 75 to
  // 77. Each must be blank on background 7 from row 2 to row 25.
  for (int c = 1; c <= 5; ++c) {
    for (int row = 2; row <= 25; ++row) {
      for (int column = 9 * c + 30; column < 9 * c + 33; ++column) {
        EXPECT_EQ(screen.At(row, column).character, ' ') << "step field " << row << "," << column;
        EXPECT_EQ(screen.At(row, column).attribute >> 4, 7) << "step field " << row << "," << column;
      }
    }
  }
}

}  // namespace
}  // namespace p101data::testing
