// Readers of the readable screen sources.
//
// A screen source is UTF-8 text, one directive per line:
//   # ...                    a comment
//   colour <l> <fg> <bg>     the letter l stands for foreground fg on background bg
//   default <l>              the colour of cells that no colour row covers
//   t|<text>                 the next screen row, padded with blanks to 80 cells
//   c|<letters>              the colours of the row just given, one letter per cell
//
// A keyboard source describes every key once; both the screen pictures and the
// click maps are drawn from it:
//   style <name> <label fg> <face bg> <shadow fg>
//   key <maps> <code> <row> <col> <width> <height> <style> <US label> [| <IT label>]
//   zone <maps> <code> <row> <col> <width> <height>      clickable, drawn by the background
//   caption <row> <col> <width> <fg> <bg> <US text> [| <IT text>]
//   filler <map> <code>                                  code of the cells nothing covers
// <maps> is a comma-separated list of main, menu and keypad. A code or a label
// is written in UTF-8 and must exist in code page 437.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "screen.h"

namespace p101data {

Screen ParseScreenSource(std::string_view source, const std::string& name);

enum class Language { kUs = 0, kIt = 1 };

enum ClickMapId { kMainMap = 1, kMenuMap = 2, kKeypadMap = 4 };

struct Rect {
  int row = 0;
  int column = 0;
  int width = 0;
  int height = 0;
  bool Contains(int r, int c) const {
    return r >= row && r < row + height && c >= column && c < column + width;
  }
  bool Overlaps(const Rect& other) const;
};

struct KeyStyle {
  int label_foreground = 0;
  int face_background = 7;
  int shadow_foreground = 8;
};

struct Key {
  char code = ' ';
  Rect face;
  std::string style;
  std::array<std::string, 2> label;  // code page 437, by Language
  int maps = 0;
  // The face and the shadow row below it: the cells a click presses the key on.
  Rect Area() const { return Rect{face.row, face.column, face.width, face.height + 1}; }
};

struct Zone {
  char code = ' ';
  Rect area;
  int maps = 0;
};

struct Caption {
  Rect area;  // one row
  uint8_t attribute = 0;
  std::array<std::string, 2> text;
};

struct Keyboard {
  std::map<std::string, KeyStyle> styles;
  std::vector<Key> keys;
  std::vector<Zone> zones;
  std::vector<Caption> captions;
  std::map<int, char> fillers;
};

Keyboard ParseKeyboard(std::string_view source, const std::string& name);

// The keys and captions drawn over the background in the given language.
Screen DrawKeyboard(const Screen& background, const Keyboard& keyboard, Language language);

// The click map file: 25 lines of 80 codes, each ended by CR LF.
std::string ClickMapFile(const Keyboard& keyboard, ClickMapId map);

}  // namespace p101data
