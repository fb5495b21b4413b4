// Draws what the window shows, the text page or a graphics page (the start-up picture), as one
// OpenGL texture scaled smoothly to the window with its proportions kept and centred, black bands
// beside or above it. The text page is painted through the font into a page image, and only its
// changed rows are uploaded again; a frame is drawn when something changed, at most about 60 a
// second. Also converts window positions to mouse units, as the drawn surface places them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text/text_page.h"
#include "platform/window/font_atlas.h"
#include "platform/window/mouse_presses.h"
#include "platform/window/page_image.h"

namespace platform {

class PageRenderer {
 public:
  using Clock = std::chrono::steady_clock;

  // Needs the window's OpenGL context current with its entry points loaded; the page is shown.
  PageRenderer(const TextPage& page, std::unique_ptr<FontAtlas> font);
  // Deletes the textures unless the context is gone.
  ~PageRenderer();
  PageRenderer(const PageRenderer&) = delete;
  PageRenderer& operator=(const PageRenderer&) = delete;

  // The window is gone, and its context with it: nothing is drawn or deleted any more.
  void WindowGone() { window_gone_ = true; }
  // The window's new size in pixels.
  void Resize(int width, int height);

  const FontAtlas& Font() const { return *font_; }
  // The page is drawn in this font from the next frame on.
  void SetFont(std::unique_ptr<FontAtlas> font);

  // A graphics page of width x height RGBA pixels, row by row from the top, shown in place of
  // the text page.
  void ShowGraphics(int width, int height, std::vector<std::uint8_t> rgba);
  // Back to the text page; the graphics page's memory, and its texture's, are given back.
  void ShowText();
  bool TextShown() const { return surface_ == Surface::kText; }
  // The shown surface's own size in pixels, before scaling.
  int SurfaceWidth() const;
  int SurfaceHeight() const;

  // A window position in mouse units: 8 a cell on the text page, pixels on a graphics page.
  MousePoint ToMouseUnits(int x, int y);

  // The next frame is drawn even if nothing changed (the window was exposed or resized).
  void RequestFrame() { needs_frame_ = true; }
  // Draws a frame when one is due: requested, or the page, its blinking or the graphics page
  // changed since the last one, and the last is at least a frame interval old.
  void DrawIfDue(Clock::time_point now);
  // Frames drawn so far.
  std::uint64_t Frames() const { return frames_; }

 private:
  enum class Surface { kText, kGraphics };
  struct Rect {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
  };
  // The sizes a surface rectangle was computed for.
  struct Fit {
    int window_width = 0;
    int window_height = 0;
    Surface surface = Surface::kText;
    int surface_width = 0;
    int surface_height = 0;
    friend bool operator==(const Fit&, const Fit&) = default;
  };

  static bool BlinkVisible(Clock::time_point now);
  void DrawFrame();
  void UploadTexture(unsigned texture, int width, int height, const std::uint8_t* pixels, int first_row,
                     int last_row, bool resized);
  // Where the shown surface lies in the window: scaled to fit, aspect kept, centred.
  Rect SurfaceRect();

  const TextPage& page_;
  std::unique_ptr<FontAtlas> font_;
  PageImage page_image_;
  bool window_gone_ = false;
  int window_width_ = 1;
  int window_height_ = 1;

  Surface surface_ = Surface::kText;
  int graphics_width_ = 0;
  int graphics_height_ = 0;
  std::vector<std::uint8_t> graphics_pixels_;  // RGBA
  bool graphics_changed_ = false;

  unsigned page_texture_ = 0;
  int page_texture_width_ = 0;
  int page_texture_height_ = 0;
  unsigned graphics_texture_ = 0;

  Fit rect_fit_;
  Rect rect_;
  bool needs_frame_ = true;
  bool shown_blink_visible_ = true;
  std::uint64_t drawn_version_ = ~std::uint64_t{0};  // the page version of the last frame
  std::uint64_t frames_ = 0;
  Clock::time_point last_frame_{};

  // The last position converted to mouse units, what it was converted with, and the result:
  // run-mode passes read the mouse at every step, and the pointer seldom moves.
  int converted_x_ = -1;
  int converted_y_ = -1;
  Fit converted_fit_;
  MousePoint converted_;
};

}  // namespace platform
