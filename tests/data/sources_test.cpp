// The readers of the screen, keyboard, sound and picture sources: what they
// draw from a small source, and the mistakes they refuse.
#include "sources.h"

#include <gtest/gtest.h>

#include "cp437.h"
#include "picture.h"
#include "sounds.h"

namespace p101data {
namespace {

// Every byte from 1 to 255 goes to UTF-8 and back and must come out unchanged; byte 0 is left out
// of the round trip.
TEST(Cp437, EveryGlyphSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
  // Pins a few glyphs beyond ASCII to their single code-page bytes in the direction the screen
  // sources use.
  EXPECT_EQ(Utf8ToCp437("÷√↑↓↨♦☼£⌡±▀"), "\xF6\xFB\x18\x19\x17\x04\x0F\x9C\xF5\xF1\xDF");
}

// Characters with no glyph in the code page must throw, and so must malformed UTF-8: a lone lead
// byte, a cut-off sequence, a stray continuation byte, and an over-long form after a valid letter.
TEST(Cp437, RefusesTextTheCodePageCannotHold) {
  for (const char* text : {"€", "È", "\xC3", "\xE2\x86", "\x80", "a\xF8\x88\x80\x80\x80"}) {
    EXPECT_THROW(Utf8ToCp437(text), std::runtime_error) << text;
  }
}

// colour names an attribute from a foreground and a background, and default names the fill. Each
// t| line is the next text row, and a c| line colours the cells of the row before it by name. So
// row 1 gets a, b and then the default for its third cell, row 2 is empty, and row 3 has x after
// two blanks.
TEST(ScreenSource, RowsColoursAndDefaults) {
  const Screen screen = ParseScreenSource(
      "# comment\ncolour a 15 1\ncolour b 14 4\ndefault a\nt|Ab↑\nc|ab\nt|\nt|  x\n", "test");
  EXPECT_EQ(screen.At(1, 1).character, 'A');
  EXPECT_EQ(screen.At(1, 1).attribute, Attribute(15, 1));
  EXPECT_EQ(screen.At(1, 2).attribute, Attribute(14, 4));
  EXPECT_EQ(screen.At(1, 3).character, 0x18);
  EXPECT_EQ(screen.At(1, 3).attribute, Attribute(15, 1)) << "a short colour row ends in the default";
  EXPECT_EQ(screen.At(3, 3).character, 'x');
  EXPECT_EQ(screen.At(25, 80).character, ' ') << "missing rows are blank";
  EXPECT_EQ(screen.At(25, 80).attribute, Attribute(15, 1));
}

// Each malformed source must throw runtime_error. So must a text row of 81 characters and a source
// of 26 text rows, each one past the page.
TEST(ScreenSource, RefusesMistakes) {
  const struct {
    const char* source;
    const char* why;
  } cases[] = {
      {"colour a 1 1\nt|x\n", "no default"},
      {"colour a 1 1\ndefault a\nt|x\nc|z\n", "undefined colour"},
      {"colour a 1 8\ndefault a\n", "background above 7"},
      {"colour a 1 1\ndefault a\nc|a\n", "colour row before a text row"},
      {"colour a 1 1\ndefault a\nbox\n", "unknown directive"},
      {"colour a 1 1\ndefault a\nt|€\n", "glyph outside the code page"},
  };
  for (const auto& bad : cases)
    EXPECT_THROW(ParseScreenSource(bad.source, "test"), std::runtime_error) << bad.why;
  std::string too_wide = "colour a 1 1\ndefault a\nt|" + std::string(81, 'x') + "\n";
  EXPECT_THROW(ParseScreenSource(too_wide, "test"), std::runtime_error);
  std::string too_tall = "colour a 1 1\ndefault a\n";
  for (int row = 0; row < 26; ++row) too_tall += "t|\n";
  EXPECT_THROW(ParseScreenSource(too_tall, "test"), std::runtime_error);
}

// The key is at row 2, column 3, five cells wide and one tall, with one label before the bar and
// one after it. The labels centre in columns 3 to 7, with the face on Attribute(0, 7) and a shadow
// row beneath it. The caption fills columns 1 to 6 of row 5 and centres the shorter label.
TEST(KeyboardSource, OneKeyGivesItsPictureAndItsClickCells) {
  const Keyboard keyboard = ParseKeyboard(
      "style k 0 7 8\n"
      "key main,menu ÷ 2 3 5 1 k ÷ | DIV\n"
      "zone menu & 1 1 2 1\n"
      "caption 5 1 6 15 0 CARD | SCHEDA\n"
      "filler keypad _\n",
      "test");
  const Screen background = ParseScreenSource("colour a 7 0\ndefault a\n", "bg");
  const Screen us = DrawKeyboard(background, keyboard, Language::kUs);
  const Screen it = DrawKeyboard(background, keyboard, Language::kIt);
  EXPECT_EQ(us.At(2, 5).character, 0xF6) << "label in the middle of the face";
  EXPECT_EQ(us.At(2, 3).attribute, Attribute(0, 7));
  EXPECT_EQ(it.At(2, 4).character, 'D');
  EXPECT_EQ(us.At(3, 3).character, 0xDF) << "shadow below the face";
  // The shadow takes style k's last number as its foreground and the background colour of the cell
  // it covers, here 0.
  EXPECT_EQ(us.At(3, 3).attribute, Attribute(8, 0)) << "shadow on the background's colour";
  EXPECT_EQ(us.At(5, 2).character, 'C');
  EXPECT_EQ(it.At(5, 1).character, 'S');

  const std::string main = ClickMapFile(keyboard, kMainMap);
  const std::string menu = ClickMapFile(keyboard, kMenuMap);
  const std::string keypad = ClickMapFile(keyboard, kKeypadMap);
  EXPECT_EQ(main.size(), 25u * 82u);
  EXPECT_EQ(main.substr(82, 10), "  \xF6\xF6\xF6\xF6\xF6   ");
  EXPECT_EQ(main.substr(164, 10), "  \xF6\xF6\xF6\xF6\xF6   ") << "the shadow presses the key too";
  EXPECT_EQ(main.substr(0, 2), "  ");
  EXPECT_EQ(menu.substr(0, 2), "&&");
  EXPECT_EQ(keypad.substr(0, 82), std::string(80, '_') + "\r\n");
}

// Each source holds one mistake and must throw: an undefined style, a label wider than the key, a
// map name outside the known ones, a two-character code, a shadow on row 26, a zone past column
// 80, row 0, a caption too wide, and an unknown directive.
TEST(KeyboardSource, RefusesMistakes) {
  const struct {
    const char* source;
    const char* why;
  } cases[] = {
      {"key main + 1 1 3 1 nostyle +\n", "unknown style"},
      {"style k 0 7 8\nkey main + 1 1 3 1 k PLUS\n", "label wider than the key"},
      {"style k 0 7 8\nkey desk + 1 1 3 1 k +\n", "unknown click map"},
      {"style k 0 7 8\nkey main ++ 1 1 3 1 k +\n", "code of two characters"},
      {"style k 0 7 8\nkey main + 25 1 3 1 k +\n", "shadow below the page"},
      {"zone main + 1 79 3 1\n", "zone off the page"},
      {"zone main + 0 1 1 1\n", "row 0"},
      {"caption 1 1 3 7 0 LONG\n", "caption wider than its place"},
      {"keys main\n", "unknown directive"},
  };
  for (const auto& bad : cases)
    EXPECT_THROW(ParseKeyboard(bad.source, "test"), std::runtime_error) << bad.why;
}

// Each file's length follows the sound line alone: a 44-byte header plus two bytes per sample over
// 0.5 s for a.wav. The tone there ends at 0.1 s, so the last sample is zero.
TEST(SoundSource, PartsAddUpOverTheSoundsLength) {
  const auto files = SynthesizeSounds(
      "sound a.wav 0.5\ntone 0 0.1 440 0.5 0 0.02\nsound b.wav 0.01\nnoise 0 0.01 1 0 0.005 3000\n", "test");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("a.wav").size(), 44u + 2u * static_cast<size_t>(0.5 * kSampleRate));
  const std::string& a = files.at("a.wav");
  EXPECT_EQ(a.substr(a.size() - 2), std::string(2, '\0')) << "silent after the tone";
}

// Refused: a part before any sound line, a sound of length 0, an unknown part, a tone line one
// field short, and a noise line with its fifth field 0.
TEST(SoundSource, RefusesMistakes) {
  for (const char* bad :
       {"tone 0 0.1 440 0.5 0 0.02\n", "sound a.wav 0\n", "sound a.wav 1\nhum 0 1\n",
        "sound a.wav 1\ntone 0 0.1 440 0.5 0\n", "sound a.wav 1\nnoise 0 0.1 1 0 0 1000\n"}) {
    EXPECT_THROW(SynthesizeSounds(bad, "test"), std::runtime_error) << bad;
  }
}

// Refused: a shape before the picture line, a picture line with 0 in place of 10, a colour not
// written as #rrggbb, the circle line shown, and an empty source. A small valid picture must come
// out as JPEG data starting FF D8.
TEST(PictureSource, RefusesMistakes) {
  for (const char* bad :
       {"box 0 0 1 1 0 #ffffff\n", "picture 0 10 90\n", "picture 10 10 90\nbox 0 0 1 1 0 white\n",
        "picture 10 10 90\ncircle 1 1 1\n", ""}) {
    EXPECT_THROW(DrawPicture(bad, "test"), std::runtime_error) << bad;
  }
  EXPECT_EQ(
      DrawPicture("picture 16 16 90\ngradient #000000 #ffffff\ntext 8 2 1 #ff0000 P\n", "test").substr(0, 2),
      "\xFF\xD8");
}

}  // namespace
}  // namespace p101data
