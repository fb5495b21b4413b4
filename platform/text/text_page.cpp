/*
 * Keeps an 80-column character page as interleaved character and attribute bytes, with its cursor,
 * colours, text window and palette, and moves it to and from screen-image files. Every cell write
 * goes through PutByte, which bumps version_ only when a byte really changes; scrolling, growth
 * and palette changes bump it themselves, so a host redraws only when Version() moves. Printing
 * runs through Print, PutGlyph, NewLine and ScrollWindow, and all cell positions come from
 * CellOffset. Bad arguments end in Fail with kIllegalFunctionCall, bad image data with
 * kBadFileMode.
 */
#include "platform/text/text_page.h"

#include <algorithm>

#include "platform/files/held_files.h"
#include "platform/files/whole_file.h"
#include "platform/runtime_error.h"
#include "platform/text/print_format.h"

namespace platform {

namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kPlainAttribute = 7;
constexpr std::uint8_t kImageMark = 0xFD;
constexpr int kImageHeaderSize = 7;
constexpr long kTextSegment = 0xB800;
constexpr int kListColumnWidth = 20;

}  // namespace

Rgb EgaRgb(int ega_value) {
  int v = ega_value & 63;
  auto level = [v](int strong_bit, int weak_bit) {
    // Bits 2, 1 and 0 add 0xAA to red, green and blue, and bits 5, 4 and 3 add 0x55; value 20
    // (bits 2 and 4) gives red 0xAA, green 0x55, blue 0.
    return static_cast<std::uint8_t>(((v >> strong_bit) & 1) * 0xAA + ((v >> weak_bit) & 1) * 0x55);
  };
  return Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

const std::array<std::uint8_t, 16>& DefaultPalette() {
  static const std::array<std::uint8_t, 16> palette{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  return palette;
}

TextPage::TextPage() : palette_(DefaultPalette()) {
  // Sizes the page to 25 rows of 160 bytes (4000) before blanking, since BlankRow indexes into it.
  bytes_.resize(static_cast<std::size_t>(kStandardRows) * kRowBytes);
  for (int row = 1; row <= kStandardRows; ++row) BlankRow(row, kPlainAttribute);
}

std::uint8_t TextPage::Attribute() const {
  // Bit 4 of the foreground marks blinking (bit 7), and only the background's low three bits are
  // kept: foreground 17 on background 9 gives 1 + 16 + 128 = 145.
  return static_cast<std::uint8_t>((foreground_ & 15) + 16 * (background_ & 7) +
                                   (foreground_ >= 16 ? 128 : 0));
}

void TextPage::SetColours(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) Fail(kIllegalFunctionCall);
  foreground_ = foreground;
  background_ = background;
}

void TextPage::SetPalette(int colour, int ega_value) {
  if (colour < 0 || colour > 15 || ega_value < 0 || ega_value > 63) Fail(kIllegalFunctionCall);
  std::uint8_t& entry = palette_[static_cast<std::size_t>(colour)];
  // An unchanged entry returns early so the version is not bumped.
  if (entry == ega_value) return;
  entry = static_cast<std::uint8_t>(ega_value);
  ++version_;
}

void TextPage::Locate(int row, int column) {
  if (column < 1 || column > kPageColumns) Fail(kIllegalFunctionCall);
  bool in_window = row >= window_top_ && row <= window_bottom_;
  // Besides the window, the page's bottom row is always allowed; with window 1..24 on 25 rows,
  // Locate(25, 1) is legal.
  if (!in_window && row != rows_) {
    // Growth happens only once, before any graphics page, and only for a row below the window;
    // after it the window spans all 50 rows, so any row 1..50 passes.
    bool may_grow = !graphics_shown_ && !Grown() && row > window_bottom_ && row <= kGrownRows;
    if (!may_grow) Fail(kIllegalFunctionCall);
    Grow();
  }
  row_ = row;
  column_ = column;
}

void TextPage::Grow() {
  // Resizing keeps the existing rows at the front; the new rows are then blanked, and the explicit
  // bump records the size change.
  bytes_.resize(static_cast<std::size_t>(kGrownRows) * kRowBytes);
  for (int row = rows_ + 1; row <= kGrownRows; ++row) BlankRow(row, kPlainAttribute);
  rows_ = kGrownRows;
  window_top_ = 1;
  window_bottom_ = kGrownRows;
  ++version_;
}

void TextPage::SetTextWindow(int first_row, int last_row) {
  if (first_row < 1 || first_row > last_row || last_row > rows_) Fail(kIllegalFunctionCall);
  window_top_ = first_row;
  window_bottom_ = last_row;
  row_ = first_row;
  column_ = 1;
}

void TextPage::ResetTextWindow() { SetTextWindow(1, rows_); }

void TextPage::Print(std::string_view text, LineEnd end) {
  // A text that would run past column 80 from a column other than 1 starts on a fresh row: from
  // column 75, 10 characters need column 84, so a line end comes first.
  if (!text.empty() && column_ > 1 && column_ + static_cast<int>(text.size()) - 1 > kPageColumns) NewLine();
  for (char glyph : text) {
    // The wrap is lazy, so filling column 80 leaves the cursor at 81 and only the next glyph moves
    // to the next row or scrolls.
    if (column_ > kPageColumns) NewLine();
    PutGlyph(static_cast<std::uint8_t>(glyph));
  }
  if (end == LineEnd::kEnd) NewLine();
}

void TextPage::PrintNumber(long long value, LineEnd end) { Print(NumberText(value), end); }

void TextPage::PrintNumberMask(std::string_view mask, double value, LineEnd end) {
  Print(FormatNumberMask(mask, value), end);
}

void TextPage::PrintTextMask(std::string_view mask, std::string_view text, LineEnd end) {
  Print(FormatTextMask(mask, text), end);
}

void TextPage::PrintList(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // Rounds up to the next multiple of 20 strictly above the length, so a 5-character name takes
    // 20 columns and a 20-character one 40, always leaving a blank.
    std::size_t width = (name.size() / kListColumnWidth + 1) * kListColumnWidth;
    std::string field = name;
    field.resize(width, ' ');
    Print(field);
  }
  if (column_ != 1) NewLine();
}

void TextPage::Clear() {
  std::uint8_t attribute = Attribute();
  for (int row = window_top_; row <= window_bottom_; ++row) BlankRow(row, attribute);
  // The bottom row is blanked even when it lies outside the window; when it is inside, the second
  // pass changes no byte and so bumps no version.
  BlankRow(rows_, attribute);
  row_ = window_top_;
  column_ = 1;
}

int TextPage::CharacterAt(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > kPageColumns) Fail(kIllegalFunctionCall);
  return bytes_[static_cast<std::size_t>(CellOffset(row, column))];
}

std::uint8_t TextPage::ReadByte(int offset) const {
  if (offset < 0 || offset >= static_cast<int>(bytes_.size())) Fail(kIllegalFunctionCall);
  return bytes_[static_cast<std::size_t>(offset)];
}

void TextPage::WriteByte(int offset, std::uint8_t value) {
  if (offset < 0 || offset >= static_cast<int>(bytes_.size())) Fail(kIllegalFunctionCall);
  PutByte(offset, value);
}

void TextPage::Save(const std::string& file) const {
  std::string image(kImageHeaderSize, '\0');
  auto length = static_cast<unsigned>(bytes_.size());
  image[0] = static_cast<char>(kImageMark);
  image[1] = static_cast<char>(kTextSegment & 0xFF);
  image[2] = static_cast<char>(kTextSegment >> 8);
  image[5] = static_cast<char>(length & 0xFF);
  image[6] = static_cast<char>(length >> 8);
  // With offset bytes 3 and 4 left zero, a 25-row page gets length 4000, stored as 0xA0, 0x0F.
  image.append(bytes_.begin(), bytes_.end());
  WriteHeldFile(file, image);
}

void TextPage::Load(const std::string& file) {
  // The header's 16-bit length says how much of the file can matter.
  std::string image = ReadFileBytes(file, kImageHeaderSize + 0xFFFF);
  Concerning(file, [&] {
    LoadImageData({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()});
  });
}

void TextPage::Restore(const std::string& file) {
  const std::string image = ReadHeldFile(file, kImageHeaderSize + 0xFFFF);
  Concerning(file, [&] {
    LoadImageData({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()});
  });
  // Deleting comes after the load, so the held copy is removed only once its data has been loaded.
  DeleteHeldFile(file);
}

void TextPage::LoadImageData(std::span<const std::uint8_t> data) {
  if (data.size() < kImageHeaderSize || data[0] != kImageMark) Fail(kBadFileMode);
  long segment = data[1] | data[2] << 8;
  long offset = data[3] | data[4] << 8;
  std::size_t length = data[5] | data[6] << 8;
  // A header that claims more bytes than follow is rejected as a whole rather than loaded in part.
  if (data.size() < kImageHeaderSize + length) Fail(kBadFileMode);
  // The page sits at B800:0000; bytes aimed elsewhere in memory have nowhere to go.
  long start = segment * 16 + offset - kTextSegment * 16;
  for (std::size_t k = 0; k < length; ++k) {
    long target = start + static_cast<long>(k);
    // Bytes beyond the current page size are dropped too, so an 8000-byte image loaded into a
    // 25-row page keeps only its first 4000 bytes and never grows the page.
    if (target >= 0 && target < static_cast<long>(bytes_.size())) {
      PutByte(static_cast<int>(target), data[kImageHeaderSize + k]);
    }
  }
}

// Every change of a byte goes through here, so that writing what a cell already holds (the lamps
// and panel fields redrawn on every main-loop pass) does not make a host redraw the window.
void TextPage::PutByte(int offset, std::uint8_t value) {
  std::uint8_t& byte = bytes_[static_cast<std::size_t>(offset)];
  if (byte == value) return;
  byte = value;
  ++version_;
}

void TextPage::PutGlyph(std::uint8_t glyph) {
  int offset = CellOffset(row_, column_);
  PutByte(offset, glyph);
  // The current attribute is written with every glyph, so colours set by SetColours apply from the
  // next character.
  PutByte(offset + 1, Attribute());
  ++column_;
}

void TextPage::NewLine() {
  column_ = 1;
  if (row_ < window_bottom_) {
    ++row_;
    return;
  }
  // On the window's last row, or on the page's bottom row below the window.
  ScrollWindow();
  // When the cursor was on the bottom row below the window, it ends up on the window's last row
  // rather than staying where it was.
  row_ = window_bottom_;
}

void TextPage::ScrollWindow() {
  auto first = bytes_.begin() + CellOffset(window_top_, 1);
  auto last = bytes_.begin() + CellOffset(window_bottom_ + 1, 1);
  // Rotating moves the window's rows up one row and brings its old first row to the bottom, where
  // it is blanked next; with window_bottom_ equal to rows_, last is the vector's end.
  std::rotate(first, first + kRowBytes, last);
  BlankRow(window_bottom_, Attribute());
  // std::rotate bypasses PutByte, so the change is counted here.
  ++version_;
}

void TextPage::BlankRow(int row, std::uint8_t attribute) {
  for (int column = 1; column <= kPageColumns; ++column) {
    int offset = CellOffset(row, column);
    PutByte(offset, kBlank);
    PutByte(offset + 1, attribute);
  }
}

}  // namespace platform
