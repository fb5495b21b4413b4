// The text page painted as pixels from a font's glyphs: per cell the glyph's coverage blends the
// background colour into the foreground colour, both through the page's palette; a blinking
// foreground is hidden during the blink's off phase. Only cells that changed are repainted.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/text/text_page.h"
#include "platform/window/font_atlas.h"

namespace platform {

// Pixel rows [first, last) that a repaint changed; empty when first == last.
struct RowSpan {
  int first = 0;
  int last = 0;
  bool Empty() const { return first >= last; }
};

class PageImage {
 public:
  // Repaints what differs from the last call: changed cells, every blinking cell when the phase
  // changed, everything after a change of size or palette or after Invalidate().
  RowSpan Update(const TextPage& page, const FontAtlas& font, bool blink_visible);
  // The next Update() repaints every cell (the font changed).
  void Invalidate() { shown_.clear(); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // RGBA bytes, Width() x Height() pixels row by row from the top.
  std::span<const std::uint8_t> Pixels() const { return pixels_; }

 private:
  void PaintCell(int row, int column, std::uint8_t character, std::uint8_t attribute, const FontAtlas& font,
                 const std::array<Rgb, 16>& colours, bool blink_visible);

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> shown_;  // the page bytes the pixels show
  std::array<std::uint8_t, 16> shown_palette_{};
  bool shown_blink_visible_ = true;
};

}  // namespace platform
