/*
 * Holds the 80x25 page as row-major character and attribute cells and converts it to and from the
 * screen-image file. Every accessor goes through Index, so an off-page row or column throws
 * std::out_of_range before any cell is touched.
 */
#include "screen.h"

#include <stdexcept>

namespace p101data {

namespace {

constexpr size_t kHeaderSize = 7;
constexpr size_t kPageSize = kRows * kColumns * 2;

size_t Index(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(column) +
                            " is off the page");
  }
  // Row 2, column 1 gives index 80.
  return static_cast<size_t>((row - 1) * kColumns + (column - 1));
}

}  // namespace

const Cell& Screen::At(int row, int column) const { return cells_[Index(row, column)]; }

Cell& Screen::At(int row, int column) { return cells_[Index(row, column)]; }

void Screen::Put(int row, int column, uint8_t character, uint8_t attribute) {
  At(row, column) = Cell{character, attribute};
}

// There is no wrap: a text running past column 80 throws at the first off-page cell, after the
// earlier characters are already written.
void Screen::Write(int row, int column, std::string_view text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    Put(row, column + static_cast<int>(i), static_cast<uint8_t>(text[i]), attribute);
  }
}

std::string Screen::ImageFile() const {
  // The length field is little-endian: 4000 = 0x0FA0 gives 0xA0, then 0x0F.
  std::string file = {'\xFD',
                      '\x00',
                      '\xB8',
                      '\x00',
                      '\x00',
                      static_cast<char>(kPageSize & 0xFF),
                      static_cast<char>(kPageSize >> 8)};
  file.reserve(kHeaderSize + kPageSize);
  for (const Cell& cell : cells_) {
    file += static_cast<char>(cell.character);
    file += static_cast<char>(cell.attribute);
  }
  return file;
}

Screen Screen::FromImageFile(std::string_view file) {
  if (file.size() != kHeaderSize + kPageSize ||
      file.substr(0, kHeaderSize) != Screen{}.ImageFile().substr(0, kHeaderSize)) {
    throw std::runtime_error("not a whole-page screen image");
  }
  Screen screen;
  for (size_t i = 0; i < screen.cells_.size(); ++i) {
    screen.cells_[i] = Cell{static_cast<uint8_t>(file[kHeaderSize + 2 * i]),
                            static_cast<uint8_t>(file[kHeaderSize + 2 * i + 1])};
  }
  return screen;
}

}  // namespace p101data
