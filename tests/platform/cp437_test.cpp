/*
 * Checks the code page 437 table both ways: chosen bytes against the glyphs the programs print,
 * every nonzero byte through a round trip, and characters outside the page.
 */
#include "platform/text/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp437, GlyphsTheProgramsPrint) {
  struct Case {
    std::uint8_t byte;
    char32_t code;
  } cases[] = {
      {0x00, U' '},      {0x04, U'\u2666'}, {0x0F, U'\u263C'}, {0x17, U'\u21A8'}, {0x18, U'\u2191'},
      {0x19, U'\u2193'}, {'A', U'A'},       {0x9C, U'\u00A3'}, {0xB3, U'\u2502'}, {0xC0, U'\u2514'},
      {0xC4, U'\u2500'}, {0xD9, U'\u2518'}, {0xDB, U'\u2588'}, {0xF6, U'\u00F7'}, {0xFB, U'\u221A'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.code) << int{c.byte};
}

TEST(Cp437, EveryByteButZeroComesBack) {
  // Byte 0 is left out because it reads as a space, the glyph of another byte, so it cannot come
  // back as 0.
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(byte))), byte) << byte;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u4E00'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u00E9'), 0x82);
}

}  // namespace
}  // namespace platform
