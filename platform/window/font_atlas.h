// The page's font: the 256 code page 437 glyphs of a TrueType font rendered by FreeType into
// cells of one size, as coverage maps the page image is painted from.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The system's fonts as fontconfig finds them with its current configuration, in the order it
// prefers them for a monospace bold page. They supply the page's font where the program's own
// does not exist, and each glyph a page font lacks. Faces opened for one atlas stay open for the
// next.
class SystemFonts {
 public:
  SystemFonts();
  ~SystemFonts();
  SystemFonts(const SystemFonts&) = delete;
  SystemFonts& operator=(const SystemFonts&) = delete;

  // The file of the best monospace bold font; "" when there is none.
  const std::string& MonospaceBold() const { return monospace_bold_; }

 private:
  friend class FontAtlas;
  struct Fallback;

  std::string monospace_bold_;
  std::unique_ptr<Fallback> fallback_;
};

class FontAtlas {
 public:
  // Renders the glyphs of the font file's bytes at a pixel size. The style is a comma-separated
  // list of words; "bold" thickens a face that is not bold already. A glyph that the font lacks
  // is taken from the first of the system fonts that has it (none when `fallback` is null),
  // scaled down where it would not fit the cell. Box-drawing, block and shade glyphs are drawn to
  // fill the cell so that lines and blocks join; the arrows ↑ ↓ → ← ↨ and the sun ☼ are drawn as
  // shapes that span the cell, with lines as thick as the letters'. Data FreeType cannot use fails
  // with error 5.
  FontAtlas(std::span<const std::uint8_t> font, SystemFonts* fallback, int pixel_size,
            std::string_view style);
  // Cells of the given size with only the cell-filling glyphs: the page before any font loads.
  FontAtlas(int cell_width, int cell_height);

  int CellWidth() const { return cell_width_; }
  int CellHeight() const { return cell_height_; }
  // Coverage 0-255 of a glyph, CellWidth() x CellHeight() bytes row by row.
  std::span<const std::uint8_t> Glyph(std::uint8_t code) const {
    return std::span(coverage_).subspan(static_cast<std::size_t>(code) * CellArea(), CellArea());
  }

 private:
  std::size_t CellArea() const { return static_cast<std::size_t>(cell_width_) * cell_height_; }
  void DrawCellFillingGlyphs();

  int cell_width_ = 0;
  int cell_height_ = 0;
  std::vector<std::uint8_t> coverage_;
};

// Draws a box-drawing (0xB3-0xDA), block (0xDB-0xDF) or shade (0xB0-0xB2) glyph into a cell's
// coverage map (width x height, cleared first) so that it reaches the cell's edges; false, and
// nothing drawn, for any other code.
bool DrawCellFillingGlyph(std::uint8_t code, int width, int height, std::span<std::uint8_t> coverage);

}  // namespace platform
