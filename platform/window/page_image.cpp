/*
 * Paints a text page into an RGBA buffer cell by cell. Each cell's two bytes are compared with the
 * copy kept from the last Update, so only differing cells are repainted. The returned span of
 * touched pixel rows lets the caller upload just those rows.
 */
#include "platform/window/page_image.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::uint8_t kBlinkBit = 0x80;

}  // namespace

RowSpan PageImage::Update(const TextPage& page, const FontAtlas& font, bool blink_visible) {
  std::span<const std::uint8_t> bytes = page.Bytes();
  int width = page.Columns() * font.CellWidth();
  int height = page.Rows() * font.CellHeight();
  // A full repaint comes from a different byte count (including the empty copy Invalidate leaves),
  // a new pixel size, or a palette change.
  bool everything = shown_.size() != bytes.size() || width != width_ || height != height_ ||
                    shown_palette_ != page.Palette();
  if (width != width_ || height != height_) {
    // The size changes only with the pixels: memory that cannot be had leaves both as they were.
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    width_ = width;
    height_ = height;
  }
  bool blink_changed = blink_visible != shown_blink_visible_;
  std::array<Rgb, 16> colours;
  for (int colour = 0; colour < 16; ++colour) colours[colour] = EgaRgb(page.Palette()[colour]);

  int first_row = page.Rows();
  int last_row = -1;
  for (int row = 0; row < page.Rows(); ++row) {
    for (int column = 0; column < page.Columns(); ++column) {
      // Each cell is two bytes, character then attribute: on an 80-column page, row 1, column 3
      // starts at (1*80+3)*2 = 166.
      std::size_t offset = (static_cast<std::size_t>(row) * page.Columns() + column) * 2;
      std::uint8_t character = bytes[offset];
      std::uint8_t attribute = bytes[offset + 1];
      // Blinking cells are repainted on a phase change even with unchanged bytes, since their
      // foreground appears or disappears.
      bool changed = everything || shown_[offset] != character || shown_[offset + 1] != attribute ||
                     (blink_changed && (attribute & kBlinkBit) != 0);
      if (!changed) continue;
      PaintCell(row, column, character, attribute, font, colours, blink_visible);
      first_row = std::min(first_row, row);
      last_row = std::max(last_row, row);
    }
  }
  shown_.assign(bytes.begin(), bytes.end());
  shown_palette_ = page.Palette();
  shown_blink_visible_ = blink_visible;
  // With no changed cell, first_row stays at Rows() and last_row at -1, so an empty span is
  // returned.
  if (last_row < 0) return {};
  // Cell rows become pixel rows: rows 2 to 4 with 16-pixel cells give [32, 80).
  return {first_row * font.CellHeight(), (last_row + 1) * font.CellHeight()};
}

void PageImage::PaintCell(int row, int column, std::uint8_t character, std::uint8_t attribute,
                          const FontAtlas& font, const std::array<Rgb, 16>& colours, bool blink_visible) {
  // Background takes attribute bits 4 to 6, because bit 7 is the blink flag; foreground takes the
  // low four bits.
  const Rgb& background = colours[(attribute >> 4) & 0x07];
  const Rgb& foreground = colours[attribute & 0x0F];
  bool hidden = (attribute & kBlinkBit) != 0 && !blink_visible;
  std::span<const std::uint8_t> glyph = font.Glyph(character);
  int cell_width = font.CellWidth();
  int cell_height = font.CellHeight();
  for (int y = 0; y < cell_height; ++y) {
    std::uint8_t* pixel =
        &pixels_[((static_cast<std::size_t>(row) * cell_height + y) * width_ + column * cell_width) * 4];
    for (int x = 0; x < cell_width; ++x, pixel += 4) {
      int ink = hidden ? 0 : glyph[y * cell_width + x];
      // Linear blend by glyph coverage: ink 0 gives the background, 255 the foreground; red from 0
      // to 170 at ink 128 gives 170*128/255 = 85.
      pixel[0] = static_cast<std::uint8_t>(background.red + (foreground.red - background.red) * ink / 255);
      pixel[1] =
          static_cast<std::uint8_t>(background.green + (foreground.green - background.green) * ink / 255);
      pixel[2] = static_cast<std::uint8_t>(background.blue + (foreground.blue - background.blue) * ink / 255);
      pixel[3] = 255;
    }
  }
}

}  // namespace platform
