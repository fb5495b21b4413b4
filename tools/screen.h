// The 80x25 text page and its screen-image file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace p101data {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// Attribute byte: foreground + 16 x background; foreground 16 + n blinks colour n.
constexpr uint8_t Attribute(int foreground, int background) {
  return static_cast<uint8_t>((foreground & 15) | ((foreground & 16) ? 128 : 0) | ((background & 7) << 4));
}

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = Attribute(7, 0);
};

class Screen {
 public:
  // Rows and columns count from 1, as on the page. Out-of-page cells throw.
  const Cell& At(int row, int column) const;
  Cell& At(int row, int column);
  void Put(int row, int column, uint8_t character, uint8_t attribute);
  // Code page 437 text from (row, column) rightwards; throws when it leaves the row.
  void Write(int row, int column, std::string_view text, uint8_t attribute);

  // The screen-image file: 0xFD, segment 0xB800, offset 0, length 4000, then the page.
  std::string ImageFile() const;
  // Reads an image file as ImageFile writes it; throws std::runtime_error otherwise.
  static Screen FromImageFile(std::string_view file);

 private:
  std::array<Cell, kRows * kColumns> cells_{};
};

}  // namespace p101data
