#include "platform/window/font_atlas.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "platform/runtime_error.h"
#include "platform/text/cp437.h"

namespace platform {
namespace {

constexpr int kFirstCellFilling = 0xB0;
constexpr int kLastCellFilling = 0xDF;

// Arms of a box-drawing glyph: 0 none, 1 single line, 2 double line.
struct Arms {
  int up, down, left, right;
};

// 0xB3 to 0xDA in code page order.
constexpr std::array<Arms, 40> kBoxArms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0},  // │ ┤ ╡ ╢ ╖
    {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0},  // ╕ ╣ ║ ╗ ╝
    {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1},  // ╜ ╛ ┐ └ ┴
    {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // ┬ ├ ─ ┼ ╞
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2},  // ╟ ╚ ╔ ╩ ╦
    {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},  // ╠ ═ ╬ ╧ ╨
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},  // ╤ ╥ ╙ ╘ ╒
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // ╓ ╫ ╪ ┘ ┌
}};

class CellCanvas {
 public:
  CellCanvas(int width, int height, std::span<std::uint8_t> coverage)
      : width_(width), height_(height), coverage_(coverage) {}
  // Fills x in [x0, x1), y in [y0, y1), clipped to the cell.
  void Fill(int x0, int x1, int y0, int y1) {
    for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) coverage_[y * width_ + x] = 255;
    }
  }

 private:
  int width_;
  int height_;
  std::span<std::uint8_t> coverage_;
};

// Where a line of an arm stops next to the perpendicular arms: at the near or the far line of a
// double perpendicular, or at the centre. `near_side` and `far_side` are the perpendicular arms
// on this line's side and on the other side.
int DoubleLineStop(int near_side, int far_side, int near_line, int centre, int far_line) {
  if (near_side == 2) return near_line;
  if (near_side == 1) return centre;
  if (far_side == 2) return far_line;
  return centre;
}

// Where a single line stops against the perpendicular arms (a and b): through the centre when
// the opposite arm continues it, else against the near line of a double on both sides or the
// far line of a double on one side.
int SingleLineStop(bool opposite, int a, int b, int near_line, int centre, int far_line) {
  if (opposite) return centre;
  if (a == 2 && b == 2) return near_line;
  if (a == 2 || b == 2) return far_line;
  return centre;
}

void DrawBox(const Arms& arms, int width, int height, CellCanvas& canvas) {
  int thickness = std::max(1, (height + 6) / 12);
  int offset = thickness + 1;  // of a double line's two strokes from the centre line
  int xc = (width - thickness) / 2;
  int yc = (height - thickness) / 2;
  int x_left = xc - offset;
  int x_right = xc + offset;
  int y_top = yc - offset;
  int y_bottom = yc + offset;
  int t = thickness;

  if (arms.left == 1) {
    canvas.Fill(0, SingleLineStop(arms.right != 0, arms.up, arms.down, x_left, xc, x_right) + t, yc, yc + t);
  }
  if (arms.right == 1) {
    canvas.Fill(SingleLineStop(arms.left != 0, arms.up, arms.down, x_right, xc, x_left), width, yc, yc + t);
  }
  if (arms.up == 1) {
    canvas.Fill(xc, xc + t, 0,
                SingleLineStop(arms.down != 0, arms.left, arms.right, y_top, yc, y_bottom) + t);
  }
  if (arms.down == 1) {
    canvas.Fill(xc, xc + t, SingleLineStop(arms.up != 0, arms.left, arms.right, y_bottom, yc, y_top), height);
  }
  if (arms.left == 2) {
    canvas.Fill(0, DoubleLineStop(arms.up, arms.down, x_left, xc, x_right) + t, y_top, y_top + t);
    canvas.Fill(0, DoubleLineStop(arms.down, arms.up, x_left, xc, x_right) + t, y_bottom, y_bottom + t);
  }
  if (arms.right == 2) {
    canvas.Fill(DoubleLineStop(arms.up, arms.down, x_right, xc, x_left), width, y_top, y_top + t);
    canvas.Fill(DoubleLineStop(arms.down, arms.up, x_right, xc, x_left), width, y_bottom, y_bottom + t);
  }
  if (arms.up == 2) {
    canvas.Fill(x_left, x_left + t, 0, DoubleLineStop(arms.left, arms.right, y_top, yc, y_bottom) + t);
    canvas.Fill(x_right, x_right + t, 0, DoubleLineStop(arms.right, arms.left, y_top, yc, y_bottom) + t);
  }
  if (arms.down == 2) {
    canvas.Fill(x_left, x_left + t, DoubleLineStop(arms.left, arms.right, y_bottom, yc, y_top), height);
    canvas.Fill(x_right, x_right + t, DoubleLineStop(arms.right, arms.left, y_bottom, yc, y_top), height);
  }
}

// Light, medium and dark shade as ordered patterns of a quarter, a half and three quarters.
bool ShadeInked(std::uint8_t code, int x, int y) {
  int quarter = (x + 2 * (y % 2)) % 4;
  switch (code) {
    case 0xB0:
      return quarter == 0;
    case 0xB1:
      return (x + y) % 2 == 0;
    default:
      return quarter != 2;
  }
}

// --- Symbols drawn as shapes ---

struct Point {
  double x, y;
};

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(Point a, double factor) { return {a.x * factor, a.y * factor}; }

// Shapes in pixel coordinates painted with anti-aliased coverage: a pixel's coverage is the share
// of an 8 x 8 grid of points in it that lies inside any of the shapes.
class ShapeCanvas {
 public:
  // A convex polygon, corners in either turning order.
  void Polygon(std::vector<Point> corners) { polygons_.push_back(std::move(corners)); }
  // A straight stroke between two points, cut square at both ends.
  void Line(Point from, Point to, double thickness) {
    Point along = to - from;
    double length = std::hypot(along.x, along.y);
    if (length == 0) return;
    Point side = Point{-along.y, along.x} * (thickness / 2 / length);
    Polygon({from + side, to + side, to - side, from - side});
  }
  // An arrow from the tail to the tip: a shaft of the stroke's thickness and a solid head.
  void Arrow(Point tail, Point tip, double head_length, double head_width, double stroke) {
    Point along = tip - tail;
    double length = std::hypot(along.x, along.y);
    if (length == 0) return;
    Point unit = along * (1 / length);
    Point base = tip - unit * head_length;
    Point side = Point{-unit.y, unit.x} * (head_width / 2);
    Line(tail, base, stroke);
    Polygon({tip, base + side, base - side});
  }
  void Ring(Point centre, double inner_radius, double outer_radius) {
    rings_.push_back({centre, inner_radius, outer_radius});
  }

  void Paint(int width, int height, std::span<std::uint8_t> coverage) const {
    constexpr int kGrid = 8;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int inside = 0;
        for (int sy = 0; sy < kGrid; ++sy) {
          for (int sx = 0; sx < kGrid; ++sx) {
            inside += Inside({x + (sx + 0.5) / kGrid, y + (sy + 0.5) / kGrid}) ? 1 : 0;
          }
        }
        coverage[y * width + x] =
            static_cast<std::uint8_t>((inside * 255 + kGrid * kGrid / 2) / (kGrid * kGrid));
      }
    }
  }

 private:
  struct RingShape {
    Point centre;
    double inner_radius, outer_radius;
  };

  static bool InsidePolygon(const std::vector<Point>& corners, Point point) {
    bool left = false;
    bool right = false;
    for (std::size_t k = 0; k < corners.size(); ++k) {
      Point edge = corners[(k + 1) % corners.size()] - corners[k];
      Point to_point = point - corners[k];
      double turn = edge.x * to_point.y - edge.y * to_point.x;
      left = left || turn < 0;
      right = right || turn > 0;
    }
    return !(left && right);
  }

  bool Inside(Point point) const {
    for (const auto& corners : polygons_) {
      if (InsidePolygon(corners, point)) return true;
    }
    for (const RingShape& ring : rings_) {
      double distance = std::hypot(point.x - ring.centre.x, point.y - ring.centre.y);
      if (distance >= ring.inner_radius && distance <= ring.outer_radius) return true;
    }
    return false;
  }

  std::vector<std::vector<Point>> polygons_;
  std::vector<RingShape> rings_;
};

// The symbols the fonts draw thin and small next to the letters, or squat where a fallback font
// supplies them: ☼ ↨ ↑ ↓ → ←.
bool DrawnAsShape(int code) { return code == 0x0F || (code >= 0x17 && code <= 0x1B); }

// Draws one of those symbols to span its cell, its lines as thick as the letters' strokes.
void DrawShape(std::uint8_t code, int width, int height, double stroke, std::span<std::uint8_t> coverage) {
  // Whole-pixel margins keep the tips and the tails sharp.
  double margin_x = std::round(width / 12.0);
  double margin_y = std::round(height / 10.0);
  double centre_x = width / 2.0;
  double centre_y = height / 2.0;
  double head_width = width - 2 * margin_x;
  double head_length = head_width * 0.6;
  double top = margin_y;
  double bottom = height - margin_y;
  ShapeCanvas canvas;
  switch (code) {
    case 0x0F: {  // ☼: a ring with eight rays
      double reach = centre_x - margin_x / 2;
      double line = stroke * 0.6;
      double ring = reach * 0.5;
      canvas.Ring({centre_x, centre_y}, std::max(0.0, ring - line), ring);
      for (int ray = 0; ray < 8; ++ray) {
        double angle = ray * std::numbers::pi / 4;
        Point direction{std::cos(angle), std::sin(angle)};
        canvas.Line(Point{centre_x, centre_y} + direction * (ring + line / 2),
                    Point{centre_x, centre_y} + direction * reach, line);
      }
      break;
    }
    case 0x17: {  // ↨: up and down arrow on a base line
      double base = bottom - stroke;
      double down_tip = base - stroke * 0.6;
      Point middle{centre_x, (top + down_tip) / 2};
      canvas.Arrow(middle, {centre_x, top}, head_length, head_width, stroke);
      canvas.Arrow(middle, {centre_x, down_tip}, head_length, head_width, stroke);
      canvas.Line({margin_x, base + stroke / 2}, {width - margin_x, base + stroke / 2}, stroke);
      break;
    }
    case 0x18:
      canvas.Arrow({centre_x, bottom}, {centre_x, top}, head_length, head_width, stroke);
      break;
    case 0x19:
      canvas.Arrow({centre_x, top}, {centre_x, bottom}, head_length, head_width, stroke);
      break;
    case 0x1A:
      canvas.Arrow({margin_x, centre_y}, {width - margin_x, centre_y}, head_length, head_width, stroke);
      break;
    default:
      canvas.Arrow({width - margin_x, centre_y}, {margin_x, centre_y}, head_length, head_width, stroke);
      break;
  }
  canvas.Paint(width, height, coverage);
}

// The thickness of the letters' strokes: the ink across the middle row of the font's I.
double StrokeWeight(std::span<const std::uint8_t> glyph, int width, int height) {
  int top = height;
  int bottom = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (glyph[y * width + x] == 0) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (top >= bottom) return width / 5.0;  // a font without an I: a bold weight
  int middle = (top + bottom) / 2;
  double ink = 0;
  for (int x = 0; x < width; ++x) ink += glyph[middle * width + x] / 255.0;
  return std::max(1.0, ink);
}

struct FreeTypeLibrary {
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&library) != 0) Fail(kIllegalFunctionCall);
  }
  ~FreeTypeLibrary() { FT_Done_FreeType(library); }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  FT_Library library = nullptr;
};

struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

Face OpenFace(FT_Library library, std::span<const std::uint8_t> data, int pixel_size) {
  FT_Face face = nullptr;
  if (data.empty() ||
      FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), 0, &face) != 0) {
    return nullptr;
  }
  Face owned(face);
  if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0)
    return nullptr;
  return owned;
}

int Pixels(FT_Pos value_26_6) { return static_cast<int>((value_26_6 + 63) >> 6); }

// Renders one glyph of the face into the cell with its baseline `baseline` pixels from the top,
// centred across the cell's width.
bool RenderGlyph(FT_Face face, char32_t character, bool embolden, int baseline, int width, int height,
                 std::span<std::uint8_t> cell) {
  FT_UInt index = FT_Get_Char_Index(face, character);
  if (index == 0) return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return false;
  if (embolden) FT_GlyphSlot_Embolden(face->glyph);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return bitmap.rows == 0 || bitmap.width == 0;
  int advance = static_cast<int>(face->glyph->advance.x >> 6);
  int left = face->glyph->bitmap_left + (width - advance) / 2;
  int top = baseline - face->glyph->bitmap_top;
  for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
    int y = top + row;
    if (y < 0 || y >= height) continue;
    const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
      int x = left + column;
      if (x < 0 || x >= width) continue;
      std::uint8_t& target = cell[y * width + x];
      target = std::max(target, static_cast<std::uint8_t>(source[column]));
    }
  }
  return true;
}

// Renders a glyph of a face other than the page's own: at the page's pixel size, or smaller
// where the face's lines are taller than the cell or the glyph is wider.
bool RenderFallbackGlyph(FT_Face face, char32_t character, bool bold, int pixel_size, int baseline, int width,
                         int height, std::span<std::uint8_t> cell) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) return false;
  double scale = 1.0;
  int line = Pixels(face->size->metrics.ascender) + Pixels(-face->size->metrics.descender);
  if (line > height) scale = static_cast<double>(height) / line;
  if (FT_Load_Char(face, character, FT_LOAD_NO_BITMAP) == 0) {
    const FT_Glyph_Metrics& glyph = face->glyph->metrics;
    int extent = std::max(Pixels(face->glyph->advance.x), Pixels(glyph.horiBearingX + glyph.width));
    if (extent * scale > width) scale = static_cast<double>(width) / extent;
  }
  if (scale < 1.0) {
    auto scaled = static_cast<FT_UInt>(std::max(1.0, std::floor(pixel_size * scale)));
    if (FT_Set_Pixel_Sizes(face, 0, scaled) != 0) return false;
  }
  bool embolden = bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
  return RenderGlyph(face, character, embolden, baseline, width, height, cell);
}

bool StyleHas(std::string_view style, std::string_view word) {
  while (!style.empty()) {
    std::size_t comma = style.find(',');
    std::string_view item = style.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (item.size() == word.size() &&
        std::equal(item.begin(), item.end(), word.begin(), [](char a, char b) { return (a | 0x20) == b; })) {
      return true;
    }
    if (comma == std::string_view::npos) break;
    style.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

// Everything fontconfig and FreeType hold for the fallback glyphs. The fonts are sorted and
// FreeType started only when a page font first lacks a glyph.
struct SystemFonts::Fallback {
  Fallback() = default;
  Fallback(const Fallback&) = delete;
  Fallback& operator=(const Fallback&) = delete;
  ~Fallback() {
    faces.clear();
    if (freetype != nullptr) FT_Done_FreeType(freetype);
    if (sorted != nullptr) FcFontSetDestroy(sorted);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    if (config != nullptr) FcConfigDestroy(config);
  }

  // The face of the most preferred font that has the character, or null.
  FT_Face Covering(char32_t character) {
    auto [known, inserted] = covering.try_emplace(character, nullptr);
    if (!inserted) return known->second;
    if (!Prepare()) return nullptr;
    for (int i = 0; i < sorted->nfont; ++i) {
      FcPattern* font = sorted->fonts[i];
      FcCharSet* charset = nullptr;
      FcBool scalable = FcTrue;
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
          !FcCharSetHasChar(charset, character)) {
        continue;
      }
      if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      FT_Face face = Open(reinterpret_cast<const char*>(file), index);
      if (face != nullptr && FT_Get_Char_Index(face, character) != 0) return known->second = face;
    }
    return nullptr;
  }

  bool Prepare() {
    if (sorted == nullptr && config != nullptr && pattern != nullptr) {
      FcResult result = FcResultNoMatch;
      // Trimmed: a font that adds no character to those before it can never be the first to have one.
      sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    }
    if (freetype == nullptr && sorted != nullptr && FT_Init_FreeType(&freetype) != 0) freetype = nullptr;
    return sorted != nullptr && freetype != nullptr;
  }

  // The face of a font file, opened once; null when FreeType cannot scale it.
  FT_Face Open(const char* file, int index) {
    auto [face, inserted] = faces.try_emplace(std::string(file) + '\n' + std::to_string(index));
    if (inserted) {
      FT_Face opened = nullptr;
      if (FT_New_Face(freetype, file, index, &opened) == 0) {
        face->second.reset(opened);
        if (!FT_IS_SCALABLE(opened)) face->second.reset();
      }
    }
    return face->second.get();
  }

  FcConfig* config = nullptr;
  FcPattern* pattern = nullptr;  // "monospace:bold", substituted
  FcFontSet* sorted = nullptr;
  FT_Library freetype = nullptr;
  std::map<std::string, Face> faces;  // by file and index
  std::unordered_map<char32_t, FT_Face> covering;
};

bool DrawCellFillingGlyph(std::uint8_t code, int width, int height, std::span<std::uint8_t> coverage) {
  if (code < kFirstCellFilling || code > kLastCellFilling || width <= 0 || height <= 0) return false;
  std::fill(coverage.begin(), coverage.end(), 0);
  CellCanvas canvas(width, height, coverage);
  if (code <= 0xB2) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (ShadeInked(code, x, y)) canvas.Fill(x, x + 1, y, y + 1);
      }
    }
  } else if (code <= 0xDA) {
    DrawBox(kBoxArms[code - 0xB3], width, height, canvas);
  } else if (code == 0xDB) {
    canvas.Fill(0, width, 0, height);
  } else if (code == 0xDC) {
    canvas.Fill(0, width, height / 2, height);
  } else if (code == 0xDD) {
    canvas.Fill(0, width / 2, 0, height);
  } else if (code == 0xDE) {
    canvas.Fill(width / 2, width, 0, height);
  } else {
    canvas.Fill(0, width, 0, height / 2);
  }
  return true;
}

FontAtlas::FontAtlas(int cell_width, int cell_height)
    : cell_width_(cell_width), cell_height_(cell_height), coverage_(256 * CellArea()) {
  DrawCellFillingGlyphs();
}

FontAtlas::FontAtlas(std::span<const std::uint8_t> font, SystemFonts* fallback, int pixel_size,
                     std::string_view style) {
  if (pixel_size < 4 || pixel_size > 200) Fail(kIllegalFunctionCall);
  FreeTypeLibrary freetype;
  Face face = OpenFace(freetype.library, font, pixel_size);
  if (!face) Fail(kIllegalFunctionCall);

  const FT_Size_Metrics& metrics = face->size->metrics;
  int ascender = Pixels(metrics.ascender);
  int descender = Pixels(-metrics.descender);
  cell_height_ = std::max(ascender + descender, pixel_size);
  int advance = 0;
  if (FT_Load_Char(face.get(), U'M', FT_LOAD_NO_BITMAP) == 0) advance = Pixels(face->glyph->advance.x);
  cell_width_ = advance > 0 ? advance : Pixels(metrics.max_advance);
  if (cell_width_ <= 0) Fail(kIllegalFunctionCall);
  int baseline = ascender + (cell_height_ - ascender - descender) / 2;

  bool bold = StyleHas(style, "bold");
  bool embolden = bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;

  coverage_.assign(256 * CellArea(), 0);
  DrawCellFillingGlyphs();
  for (int code = 0; code < 256; ++code) {
    if ((code >= kFirstCellFilling && code <= kLastCellFilling) || DrawnAsShape(code)) continue;
    auto cell = std::span(coverage_).subspan(code * CellArea(), CellArea());
    char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    if (character == U' ' || character == 0xA0) continue;
    if (RenderGlyph(face.get(), character, embolden, baseline, cell_width_, cell_height_, cell)) continue;
    FT_Face other = fallback != nullptr ? fallback->fallback_->Covering(character) : nullptr;
    if (other != nullptr) {
      RenderFallbackGlyph(other, character, bold, pixel_size, baseline, cell_width_, cell_height_, cell);
    }
  }
  double stroke = StrokeWeight(Glyph('I'), cell_width_, cell_height_);
  for (int code = 0; code < 256; ++code) {
    if (!DrawnAsShape(code)) continue;
    DrawShape(static_cast<std::uint8_t>(code), cell_width_, cell_height_, stroke,
              std::span(coverage_).subspan(code * CellArea(), CellArea()));
  }
}

void FontAtlas::DrawCellFillingGlyphs() {
  for (int code = kFirstCellFilling; code <= kLastCellFilling; ++code) {
    DrawCellFillingGlyph(static_cast<std::uint8_t>(code), cell_width_, cell_height_,
                         std::span(coverage_).subspan(code * CellArea(), CellArea()));
  }
}

SystemFonts::SystemFonts() : fallback_(std::make_unique<Fallback>()) {
  // A configuration of our own, destroyed with this object, so that nothing stays allocated.
  Fallback& fonts = *fallback_;
  fonts.config = FcInitLoadConfigAndFonts();
  if (fonts.config == nullptr) return;
  fonts.pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace:bold"));
  if (fonts.pattern == nullptr) return;
  FcConfigSubstitute(fonts.config, fonts.pattern, FcMatchPattern);
  FcDefaultSubstitute(fonts.pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(fonts.config, fonts.pattern, &result);
  if (match != nullptr) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
      monospace_bold_ = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
}

SystemFonts::~SystemFonts() = default;

}  // namespace platform
