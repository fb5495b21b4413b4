// The character page both window programs draw on: 80 columns of CP437 cells, 25 rows (50 once
// grown), with cursor, colours, text window, palette and screen-image files. Pure code: hosts draw
// it from Bytes() and Palette() whenever Version() has changed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kPageColumns = 80;
inline constexpr int kStandardRows = 25;
inline constexpr int kGrownRows = 50;
inline constexpr int kRowBytes = kPageColumns * 2;

// Offset of the character byte of cell (row, column), both counted from 1; the attribute byte
// follows it. Row 1, column 1 is offset 0.
constexpr int CellOffset(int row, int column) { return column * 2 + row * kRowBytes - 162; }

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Colour of an EGA value 0-63 (two bits per primary); values outside wrap modulo 64.
Rgb EgaRgb(int ega_value);

// The standard EGA values of the 16 colour numbers (6 is 20, 8 to 15 are 56 to 63).
const std::array<std::uint8_t, 16>& DefaultPalette();

// Whether a print ends its line.
enum class LineEnd { kStay, kEnd };

class TextPage {
 public:
  // A blank 80x25 page in light grey on black (attribute 7), cursor at row 1, column 1, text
  // window rows 1 to 25, default palette.
  TextPage();

  // --- What a host draws ---
  int Rows() const { return rows_; }  // 25, or 50 once grown
  int Columns() const { return kPageColumns; }
  // The page row by row, per cell the character byte then the attribute byte; Rows() * 160 bytes.
  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  // EGA value (0-63) shown for each colour number 0-15.
  const std::array<std::uint8_t, 16>& Palette() const { return palette_; }
  // Bumped on every change of cells, palette or size; cursor moves and rewriting what the page
  // already holds do not count.
  std::uint64_t Version() const { return version_; }

  // --- Graphics page and growth ---
  // Told by the host when the program opens a graphics page; a page that was ever shown one never
  // grows to 50 rows.
  void MarkGraphicsShown() { graphics_shown_ = true; }
  bool GraphicsShown() const { return graphics_shown_; }
  bool Grown() const { return rows_ == kGrownRows; }

  // --- Colours ---
  // Foreground 0-15, or 16 + n for colour n blinking; background 0-15 (8-15 show as 0-7).
  // Anything else fails with error 5. Used by every later print, clear and scroll.
  void SetColours(int foreground, int background);
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  // foreground + 16 x background, plus 128 for blinking.
  std::uint8_t Attribute() const;

  // Colour number 0-15 shown as EGA value 0-63; anything else fails with error 5.
  void SetPalette(int colour, int ega_value);

  // --- Cursor and text window ---
  // Row within the text window or the page's bottom row, column 1-80; anything else fails with
  // error 5, except once on a page that never showed a graphics page: a row below the text window,
  // not the bottom row and at most 50, grows the page to 80x50 (rows so far kept at the top, the
  // new rows blank in attribute 7, text window the whole page) and then places the cursor.
  void Locate(int row, int column);
  int CursorRow() const { return row_; }
  // Where the next print starts; 81 after a print that filled the row's last column (the next
  // character, or a line end, then moves to the next row).
  int CursorColumn() const { return column_; }
  // Later prints and scrolls stay within first_row..last_row (1 <= first <= last <= Rows(), else
  // error 5); the cursor goes to column 1 of first_row.
  void SetTextWindow(int first_row, int last_row);
  // The text window becomes the whole page; the cursor goes to row 1, column 1.
  void ResetTextWindow();
  int WindowTop() const { return window_top_; }
  int WindowBottom() const { return window_bottom_; }

  // --- Printing ---
  // Prints the bytes as glyphs (no control codes) from the cursor in the current colours. A text
  // that does not fit in the rest of the row, the cursor not in column 1, starts on the next row;
  // a longer text wraps. Moving past the window's last row scrolls the window up one row (a line
  // end on the page's bottom row outside the window does the same and leaves the cursor on the
  // window's last row). kEnd then moves to column 1 of the next row.
  void Print(std::string_view text, LineEnd end = LineEnd::kStay);
  // A number as NumberText() gives it: " 12 ", "-3 ".
  void PrintNumber(long long value, LineEnd end = LineEnd::kStay);
  // Through a numeric or backslash mask (see print_format.h); a bad mask fails with error 5.
  void PrintNumberMask(std::string_view mask, double value, LineEnd end = LineEnd::kStay);
  void PrintTextMask(std::string_view mask, std::string_view text, LineEnd end = LineEnd::kStay);
  // Names in columns of 20 characters from the cursor, then a line end (the file-list layout).
  void PrintList(const std::vector<std::string>& names);

  // The rows of the text window and the page's bottom row become blanks in the current colours;
  // the cursor goes to column 1 of the window's first row.
  void Clear();

  // --- Direct access ---
  // Character code of cell (row 1..Rows(), column 1..80); anything else fails with error 5.
  int CharacterAt(int row, int column) const;
  // Byte at offset 0..Rows()*160-1 (character bytes even, attribute bytes odd); else error 5.
  std::uint8_t ReadByte(int offset) const;
  void WriteByte(int offset, std::uint8_t value);

  // --- Screen-image files ---
  // Writes 0xFD, segment 0xB800, offset 0, length Rows()*160 (little-endian) and the page. The
  // name may use '\' and is matched case-insensitively (files.h). The file is a screen copy, made
  // anew and held until Restore takes it back (held_files.h): one that another running program
  // holds, or a symbolic link, fails with 75 and stays as it is. A missing directory fails with
  // error 76, a full disk with 61, any other failure to create it with 75.
  void Save(const std::string& file) const;
  // Loads the screen copy that Save wrote under the name, then deletes it. A name that no longer
  // names that copy fails (53 when it names nothing, 75 when something else) and what it names
  // stays; a copy that does not load (54, as Load says) stays too.
  void Restore(const std::string& file);
  // Reads a file written by Save: missing fails with 53 (76 when its directory is missing); no
  // 0xFD first byte, or fewer bytes than its header's length, with 54. The bytes go to the segment and offset
  // of its header; what falls outside the page is dropped.
  void Load(const std::string& file);
  // Load() on the bytes of a file.
  void LoadImageData(std::span<const std::uint8_t> data);

 private:
  void PutByte(int offset, std::uint8_t value);
  void PutGlyph(std::uint8_t glyph);
  void NewLine();
  void ScrollWindow();
  void BlankRow(int row, std::uint8_t attribute);
  void Grow();

  std::vector<std::uint8_t> bytes_;
  std::array<std::uint8_t, 16> palette_;
  std::uint64_t version_ = 0;
  int rows_ = kStandardRows;
  int row_ = 1;
  int column_ = 1;
  int window_top_ = 1;
  int window_bottom_ = kStandardRows;
  int foreground_ = 7;
  int background_ = 0;
  bool graphics_shown_ = false;
};

}  // namespace platform
