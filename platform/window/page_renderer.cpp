/*
 * Keeps two textures, one for the painted text page and one for the graphics page, and draws the
 * active surface as one textured quad. DrawIfDue decides from the request flag, page version,
 * blink phase and graphics flag whether a frame is needed. DrawFrame then updates the page image,
 * uploads only changed rows, and swaps buffers. SurfaceRect and ToMouseUnits both depend on the
 * same fit of surface to window and cache their last results.
 */
#include "platform/window/page_renderer.h"

// GLEW before any other GL header.
// clang-format off
#include <GL/glew.h>
#include <GL/glu.h>
#include <GL/freeglut.h>
// clang-format on

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Mouse units per character cell on the text page, across and down.
constexpr int kUnitsPerCell = 8;
constexpr auto kFrameInterval = 16ms;
constexpr auto kBlinkHalfPeriod = 267ms;

}  // namespace

PageRenderer::PageRenderer(const TextPage& page, std::unique_ptr<FontAtlas> font)
    : page_(page), font_(std::move(font)) {
  // Linear filtering gives smooth scaling; edge clamping keeps the quad's border from sampling the
  // opposite edge.
  GLuint textures[2] = {0, 0};
  glGenTextures(2, textures);
  page_texture_ = textures[0];
  graphics_texture_ = textures[1];
  for (GLuint texture : textures) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

PageRenderer::~PageRenderer() {
  if (window_gone_) return;
  GLuint textures[2] = {page_texture_, graphics_texture_};
  glDeleteTextures(2, textures);
}

void PageRenderer::Resize(int width, int height) {
  // A zero size becomes 1, so the viewport and the orthographic projection never collapse to
  // nothing.
  window_width_ = std::max(width, 1);
  window_height_ = std::max(height, 1);
  needs_frame_ = true;
}

void PageRenderer::SetFont(std::unique_ptr<FontAtlas> font) {
  font_ = std::move(font);
  page_image_.Invalidate();
  needs_frame_ = true;
}

void PageRenderer::ShowGraphics(int width, int height, std::vector<std::uint8_t> rgba) {
  graphics_width_ = width;
  graphics_height_ = height;
  graphics_pixels_ = std::move(rgba);
  graphics_changed_ = true;
  surface_ = Surface::kGraphics;
}

void PageRenderer::ShowText() {
  surface_ = Surface::kText;
  graphics_pixels_ = {};
  graphics_width_ = 0;
  graphics_height_ = 0;
  if (!window_gone_) {
    glBindTexture(GL_TEXTURE_2D, graphics_texture_);
    // Shrinking the texture to one undefined pixel lets go of the old image while keeping the
    // texture name for a later ShowGraphics.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  page_image_.Invalidate();
}

int PageRenderer::SurfaceWidth() const {
  return surface_ == Surface::kText ? kPageColumns * font_->CellWidth() : graphics_width_;
}

int PageRenderer::SurfaceHeight() const {
  return surface_ == Surface::kText ? page_.Rows() * font_->CellHeight() : graphics_height_;
}

PageRenderer::Rect PageRenderer::SurfaceRect() {
  Fit fit{window_width_, window_height_, surface_, SurfaceWidth(), SurfaceHeight()};
  if (fit == rect_fit_) return rect_;
  // Example: a 640x400 surface in a 1000x500 window gives scale min(1.5625, 1.25) = 1.25, a rect
  // of 800x500 at x = 100, y = 0, with bands left and right.
  double scale = std::min(static_cast<double>(fit.window_width) / fit.surface_width,
                          static_cast<double>(fit.window_height) / fit.surface_height);
  rect_.width = std::max(1, static_cast<int>(std::lround(fit.surface_width * scale)));
  rect_.height = std::max(1, static_cast<int>(std::lround(fit.surface_height * scale)));
  rect_.x = (fit.window_width - rect_.width) / 2;
  rect_.y = (fit.window_height - rect_.height) / 2;
  rect_fit_ = fit;
  return rect_;
}

MousePoint PageRenderer::ToMouseUnits(int x, int y) {
  Rect rect = SurfaceRect();
  // The fit check catches a resize, font change or surface switch that moves the page under a
  // pointer that stayed still.
  if (x == converted_x_ && y == converted_y_ && rect_fit_ == converted_fit_) return converted_;
  double across = static_cast<double>(x - rect.x) * SurfaceWidth() / rect.width;
  double down = static_cast<double>(y - rect.y) * SurfaceHeight() / rect.height;
  int limit_x = graphics_width_ - 1;
  int limit_y = graphics_height_ - 1;
  if (surface_ == Surface::kText) {
    // Surface pixels become mouse units: with 10-pixel cells, x 25 gives 25*8/10 = 20, inside
    // column 2 (units 16 to 23).
    across = across * kUnitsPerCell / font_->CellWidth();
    down = down * kUnitsPerCell / font_->CellHeight();
    limit_x = kPageColumns * kUnitsPerCell - 1;
    limit_y = page_.Rows() * kUnitsPerCell - 1;
  }
  bool on_page = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
  converted_x_ = x;
  converted_y_ = y;
  converted_fit_ = rect_fit_;
  // Clamping pins positions in the bands to the nearest page edge, while on_page still reports
  // them as beside the page.
  converted_ = {std::clamp(static_cast<int>(std::floor(across)), 0, limit_x),
                std::clamp(static_cast<int>(std::floor(down)), 0, limit_y), on_page};
  return converted_;
}

bool PageRenderer::BlinkVisible(Clock::time_point now) {
  // The phase depends only on the clock's whole milliseconds: even half periods show blinking
  // text, odd ones hide it.
  auto halves =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) / kBlinkHalfPeriod;
  return halves % 2 == 0;
}

void PageRenderer::DrawIfDue(Clock::time_point now) {
  bool due = needs_frame_ ||
             (surface_ == Surface::kText &&
              (page_.Version() != drawn_version_ || BlinkVisible(now) != shown_blink_visible_)) ||
             (surface_ == Surface::kGraphics && graphics_changed_);
  // A due frame that comes too soon is not lost: its condition stays true and a later call draws
  // it.
  if (due && now - last_frame_ >= kFrameInterval) DrawFrame();
}

void PageRenderer::UploadTexture(unsigned texture, int width, int height, const std::uint8_t* pixels,
                                 int first_row, int last_row, bool resized) {
  glBindTexture(GL_TEXTURE_2D, texture);
  // A size change needs a full reallocation; otherwise only rows [first_row, last_row) are
  // replaced, read from that row's byte offset in the buffer.
  if (resized) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else if (first_row < last_row) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first_row, width, last_row - first_row, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels + static_cast<std::size_t>(first_row) * width * 4);
  }
}

void PageRenderer::DrawFrame() {
  if (window_gone_) return;
  unsigned texture = page_texture_;
  if (surface_ == Surface::kText) {
    bool blink = BlinkVisible(Clock::now());
    RowSpan changed = page_image_.Update(page_, *font_, blink);
    shown_blink_visible_ = blink;
    // Recording version and phase before the early return lets an update that painted nothing
    // still clear DrawIfDue's due condition.
    drawn_version_ = page_.Version();
    bool resized = page_image_.Width() != page_texture_width_ || page_image_.Height() != page_texture_height_;
    if (changed.Empty() && !resized && !needs_frame_) return;
    UploadTexture(page_texture_, page_image_.Width(), page_image_.Height(), page_image_.Pixels().data(),
                  changed.first, changed.last, resized);
    page_texture_width_ = page_image_.Width();
    page_texture_height_ = page_image_.Height();
  } else {
    texture = graphics_texture_;
    if (graphics_changed_) {
      UploadTexture(graphics_texture_, graphics_width_, graphics_height_, graphics_pixels_.data(), 0, 0,
                    true);
      graphics_changed_ = false;
    }
  }

  Rect rect = SurfaceRect();
  glViewport(0, 0, window_width_, window_height_);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Projection in window pixels with y downward, so texture row 0, the image's top row, lands at
  // the rect's top edge.
  gluOrtho2D(0, window_width_, window_height_, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2i(rect.x, rect.y);
  glTexCoord2f(1, 0);
  glVertex2i(rect.x + rect.width, rect.y);
  glTexCoord2f(1, 1);
  glVertex2i(rect.x + rect.width, rect.y + rect.height);
  glTexCoord2f(0, 1);
  glVertex2i(rect.x, rect.y + rect.height);
  glEnd();
  glutSwapBuffers();
  ++frames_;
  last_frame_ = Clock::now();
  needs_frame_ = false;
}

}  // namespace platform
