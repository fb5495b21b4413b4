/*
 * Renders the start-up picture in software and encodes it as a JPEG. DrawPicture reads the
 * directives line by line and calls Gradient, Box and Text on the one Canvas made by the picture
 * line, all painting into a buffer of floating-point RGB pixels. Box is the only shape, so grids
 * and even text glyphs become anti-aliased rectangles blended over what is already there. At the
 * end the pixels are rounded to bytes and passed to stb_image_write, whose callback appends to a
 * string.
 */
#include "picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

namespace p101data {

namespace {

using Colour = std::array<double, 3>;

// Pixels are stored row-major as doubles on the 0 to 255 scale, start black and are clamped only
// when Bytes converts them.
class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width * height)) {}

  void Gradient(const Colour& top, const Colour& bottom) {
    for (int y = 0; y < height_; ++y) {
      // f runs from 0 on the top row to 1 on the bottom row; a one-row picture takes the top
      // colour alone.
      const double f = height_ > 1 ? static_cast<double>(y) / (height_ - 1) : 0;
      for (int x = 0; x < width_; ++x) {
        for (int k = 0; k < 3; ++k) At(x, y)[k] = top[k] + (bottom[k] - top[k]) * f;
      }
    }
  }

  // Anti-aliased rounded rectangle: coverage from the distance to its outline.
  void Box(double x0, double y0, double x1, double y1, double radius, const Colour& colour) {
    // Pixels are sampled at their centres (x + 0.5); outside is the signed distance to an inner
    // rectangle shrunk by radius, so outside minus radius is the distance to the rounded outline,
    // and a centre on the outline gets coverage 0.5.
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // Clamping the radius to the half sizes keeps the inner rectangle from going negative; radius
    // 0 gives a plain rectangle with soft edges.
    radius = std::min({radius, hx, hy});
    for (int y = std::max(0, static_cast<int>(y0) - 1); y < std::min(height_, static_cast<int>(y1) + 2);
         ++y) {
      for (int x = std::max(0, static_cast<int>(x0) - 1); x < std::min(width_, static_cast<int>(x1) + 2);
           ++x) {
        const double qx = std::abs(x + 0.5 - cx) - (hx - radius);
        const double qy = std::abs(y + 0.5 - cy) - (hy - radius);
        const double outside =
            std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
        Blend(x, y, colour, std::clamp(0.5 - (outside - radius), 0.0, 1.0));
      }
    }
  }

  void Text(double centre_x, double top_y, double scale, const Colour& colour, const std::string& text) {
    // stb_easy_font takes a writable char*, hence the copy; print fills buffer with vertex data
    // and returns the number of quads.
    std::vector<char> buffer(text.size() * 270 + 1000);
    std::string copy = text;
    const int width = stb_easy_font_width(copy.data());
    const int quads =
        stb_easy_font_print(0, 0, copy.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
    // Glyphs are laid out from x = 0 and then shifted to centre the scaled width: width 40, scale
    // 2 and centre 200 give left 160.
    const double left = centre_x - width * scale / 2;
    for (int q = 0; q < quads; ++q) {
      // 64 bytes are four vertices of 16 bytes; floats 8 and 9 are the x and y of corner 2.
      const auto* vertex = reinterpret_cast<const float*>(buffer.data() + q * 64);
      // Each vertex is x, y, z and a colour: 16 bytes; corners 0 and 2 are opposite.
      Box(left + vertex[0] * scale, top_y + vertex[1] * scale, left + vertex[8] * scale,
          top_y + vertex[9] * scale, 0, colour);
    }
  }

  std::vector<unsigned char> Bytes() const {
    std::vector<unsigned char> bytes;
    bytes.reserve(pixels_.size() * 3);
    for (const Colour& pixel : pixels_) {
      for (const double channel : pixel)
        bytes.push_back(static_cast<unsigned char>(std::lround(std::clamp(channel, 0.0, 255.0))));
    }
    return bytes;
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  Colour& At(int x, int y) { return pixels_[static_cast<size_t>(y * width_ + x)]; }
  void Blend(int x, int y, const Colour& colour, double alpha) {
    if (alpha <= 0) return;
    // Each channel moves the fraction alpha of the way to colour: alpha 1 replaces it, 0.5
    // averages the two.
    for (int k = 0; k < 3; ++k) At(x, y)[k] += (colour[k] - At(x, y)[k]) * alpha;
  }

  int width_;
  int height_;
  std::vector<Colour> pixels_;
};

void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

std::string DrawPicture(std::string_view source, const std::string& name) {
  std::istringstream lines{std::string(source)};
  std::string line;
  int line_number = 0;
  // Holding zero or one Canvas shows whether a picture line has come yet; a second picture line
  // starts a new black canvas.
  std::vector<Canvas> canvas;
  int quality = 90;
  while (std::getline(lines, line)) {
    ++line_number;
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword[0] == '#') continue;
    const auto fail = [&](const std::string& what) {
      throw std::runtime_error(name + ":" + std::to_string(line_number) + ": " + what);
    };
    const auto colour = [&] {
      std::string word;
      words >> word;
      if (word.size() != 7 || word[0] != '#') fail("bad colour \"" + word + "\"");
      const unsigned long value = std::stoul(word.substr(1), nullptr, 16);
      return Colour{static_cast<double>(value >> 16 & 0xFF), static_cast<double>(value >> 8 & 0xFF),
                    static_cast<double>(value & 0xFF)};
    };
    if (keyword == "picture") {
      int width = 0, height = 0;
      if (!(words >> width >> height >> quality) || width < 1 || height < 1 || width > 4096 ||
          height > 4096) {
        fail("bad picture line");
      }
      canvas.assign(1, Canvas(width, height));
      continue;
    }
    if (canvas.empty()) fail("drawing before the picture line");
    Canvas& picture = canvas.front();
    if (keyword == "gradient") {
      const Colour top = colour();
      picture.Gradient(top, colour());
    } else if (keyword == "box") {
      double x0, y0, x1, y1, radius;
      words >> x0 >> y0 >> x1 >> y1 >> radius;
      picture.Box(x0, y0, x1, y1, radius, colour());
    } else if (keyword == "grid") {
      double x0, y0, width, height, pitch_x, pitch_y, radius;
      int columns = 0, rows = 0;
      // Boxes start at x0 + column * pitch_x and y0 + row * pitch_y, so 3 columns with x0 10 and
      // pitch 20 start at 10, 30 and 50.
      words >> x0 >> y0 >> columns >> rows >> width >> height >> pitch_x >> pitch_y >> radius;
      const Colour fill = colour();
      for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
          const double x = x0 + column * pitch_x, y = y0 + row * pitch_y;
          picture.Box(x, y, x + width, y + height, radius, fill);
        }
      }
    } else if (keyword == "text") {
      double centre_x, top_y, scale;
      words >> centre_x >> top_y >> scale;
      const Colour ink = colour();
      std::string text;
      // The text is the rest of the line after the colour, leading blanks skipped, so it may
      // contain spaces.
      std::getline(words >> std::ws, text);
      picture.Text(centre_x, top_y, scale, ink, text);
    } else {
      fail("unknown directive " + keyword);
    }
    // A field that could not be read sets failbit without having reached the end of the line, and
    // that case is reported here.
    if (!words && !words.eof()) fail("bad " + keyword + " line");
  }
  if (canvas.empty()) throw std::runtime_error(name + ": no picture line");
  std::string jpeg;
  const std::vector<unsigned char> bytes = canvas.front().Bytes();
  // Three components means RGB bytes in the row order that Bytes produces; a zero return means
  // encoding failed.
  if (!stbi_write_jpg_to_func(AppendBytes, &jpeg, canvas.front().width(), canvas.front().height(), 3,
                              bytes.data(), quality)) {
    throw std::runtime_error(name + ": JPEG encoding failed");
  }
  return jpeg;
}

}  // namespace p101data
