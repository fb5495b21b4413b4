// The window host in a real window under Xvfb: what it draws, the mouse and keys it reports, the
// window closing, the start-up picture and the sound it plays (OpenAL Soft's null and wave
// drivers).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <sstream>

#include "jpeg_files.h"
#include "platform/sound/wav_reader.h"
#include "platform/text/text_page.h"
#include "platform/window/font_atlas.h"
#include "support/files.h"
#include "window_test_support.h"

namespace {

using namespace window_test;
using platform::EgaRgb;
using platform::Rgb;
using test_support::ReadFile;

// Environment for probes whose sound is not checked: OpenAL Soft's null driver plays to nothing.
const std::map<std::string, std::string> kSilent = {{"ALSOFT_DRIVERS", "null"}};

// Sum of the per-channel differences. For example, (220, 30, 30) against (200, 40, 30) gives 20 +
// 10 + 0 = 30.
int ColourDistance(const Rgb& a, const Rgb& b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// Each channel is passed through int, so the stream writes digits.
std::string Describe(const Rgb& colour) {
  std::ostringstream text;
  text << "(" << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue} << ")";
  return text.str();
}

// The RGB that a colour number shows as under the default palette, found through its EGA value.
Rgb Palette(int colour) { return EgaRgb(platform::DefaultPalette()[static_cast<std::size_t>(colour)]); }

// The probe on its first frame: its window, and the size of a cell.
struct RunningProbe {
  // Blocks until the probe has printed both "cell" and "ready", and throws with the transcript if
  // either line is missing. It then parses "cell W H" after the five-character prefix and finds
  // the window by its title.
  RunningProbe(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
               const std::map<std::string, std::string>& environment = kSilent)
      : process(Arguments(arguments), directory, environment) {
    std::optional<std::string> cell = process.LineStartingWith("cell ");
    if (!cell || !process.LineStartingWith("ready")) {
      throw std::runtime_error("the probe did not start:\n" + process.Transcript());
    }
    std::istringstream(cell->substr(5)) >> cell_width >> cell_height;
    window = FindWindow("glut probe");
  }
  // Puts the probe's own path in front, as argv[0].
  static std::vector<std::string> Arguments(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), GLUT_PROBE);
    return arguments;
  }

  // Where the page lies in the window, scaled to fit with its proportions kept, and centred.
  struct PageRect {
    double left;
    double top;
    double scale;
  };
  // The scale is the smaller of the width and height ratios. With 9 x 16 cells the page is 720 x
  // 400. A 1400 x 700 window gives ratios 1.94 and 1.75, so the scale is 1.75 and the page is 1260
  // x 700. That leaves left (1400 - 1260) / 2 = 70 and top 0. The halving is done in integer
  // arithmetic, so an odd leftover rounds down.
  PageRect Page() const {
    auto [width, height] = WindowSize(window);
    double page_width = 80.0 * cell_width;
    double page_height = 25.0 * cell_height;
    double scale = std::min(width / page_width, height / page_height);
    return {static_cast<double>((width - std::lround(page_width * scale)) / 2),
            static_cast<double>((height - std::lround(page_height * scale)) / 2), scale};
  }

  // The centre of a cell in window pixels.
  std::pair<int, int> CellCentre(int row, int column) const {
    // Continuing the 9 x 16 example at scale 1.75 with left 70: cell (1, 1) gives x = 70 + 0.5 * 9
    // * 1.75 = 77.875, truncated to 77, and y = 0.5 * 16 * 1.75 = 14.
    PageRect page = Page();
    return {static_cast<int>(page.left + (column - 0.5) * cell_width * page.scale),
            static_cast<int>(page.top + (row - 0.5) * cell_height * page.scale)};
  }

  // The middle of the band left of the page, or of the band above it when the page fills the width.
  std::pair<int, int> BandPoint() const {
    // A left band at least 2 pixels wide is used. Otherwise the page fills the width and the band
    // above is used. For 500 x 700 with 9 x 16 cells the scale is 0.694 and the page height is
    // 278. That gives top 211 and the point (250, 105).
    auto [width, height] = WindowSize(window);
    PageRect page = Page();
    if (page.left >= 2) return {static_cast<int>(page.left / 2), height / 2};
    return {width / 2, static_cast<int>(page.top / 2)};
  }

  // The probe process, whose output lines the tests wait on.
  Process process;
  // Cell size in pixels, as reported in the probe's "cell" line.
  int cell_width = 0;
  int cell_height = 0;
  // X window id, found by the title "glut probe".
  unsigned long window = 0;
};

// --- Drawing ---

class GlyphPage : public ::testing::Test {
 protected:
  // The window once it shows the page: the title row blue, the full block yellow.
  Image Shot() const {
    // Screenshots are taken until the window is exactly 80 x 25 cells, the top-left pixel is
    // palette blue and the full block is yellow. This keeps a half-drawn frame out of every check.
    // If that never happens within the patience, the method throws.
    Image image;
    bool shown = Eventually([&] {
      image = Screenshot(probe.window);
      return image.width == 80 * probe.cell_width && image.height == 25 * probe.cell_height &&
             image.At(0, 0) == Palette(1) && GlyphCell(image, 0xDB)[0] == Palette(14);
    });
    if (!shown) throw std::runtime_error("the glyph page was not shown");
    return image;
  }
  // The pixels of a cell of the shot, row by row.
  std::vector<Rgb> Cell(const Image& image, int row, int column) const {
    // Rows and columns are 1-based. Pixels come out row-major, so pixel (x, y) of the cell is at
    // index y * cell_width + x.
    std::vector<Rgb> pixels;
    for (int y = 0; y < probe.cell_height; ++y) {
      for (int x = 0; x < probe.cell_width; ++x) {
        pixels.push_back(image.At((column - 1) * probe.cell_width + x, (row - 1) * probe.cell_height + y));
      }
    }
    return pixels;
  }
  // The glyph grid puts code c at row 3 + c / 16, column 5 + 2 * (c % 16).
  std::vector<Rgb> GlyphCell(const Image& image, int code) const {
    // For example, 0xDB = 219 lies at row 3 + 13 = 16, column 5 + 2 * 11 = 27.
    return Cell(image, 3 + code / 16, 5 + 2 * (code % 16));
  }
  // A pixel is inked when its channel distance from the blue background exceeds 150, so yellow
  // glyph pixels count and antialiased fringes close to blue do not.
  bool Inked(const Rgb& pixel) const { return ColourDistance(pixel, Palette(1)) > 150; }

  TempDirectory directory;
  RunningProbe probe{{"glyphs"}, directory.Path()};
};

// Codes 0, 32 and 255 must show no ink, and all others some. The shot is also saved as a PNG for
// inspection.
TEST_F(GlyphPage, EveryGlyphPutsInkInItsCellAndBlanksStayBlank) {
  Image image = Shot();
  SavePng(image, GLYPH_PAGE_PNG);
  for (int code = 0; code < 256; ++code) {
    std::vector<Rgb> cell = GlyphCell(image, code);
    auto ink = std::count_if(cell.begin(), cell.end(), [&](const Rgb& pixel) { return Inked(pixel); });
    bool blank = code == 0 || code == 32 || code == 255;
    if (blank) {
      EXPECT_EQ(ink, 0) << "code " << code;
    } else {
      EXPECT_GT(ink, 0) << "code " << code;
    }
  }
}

// Box-drawing and block glyphs must touch the cell edges, so neighbouring cells join up. row_inked
// looks down pixel column x at every y, and column_inked scans along pixel row y. For example,
// 0xC9 touches only the right and bottom edges.
TEST_F(GlyphPage, LinesAndBlocksReachTheCellEdges) {
  Image image = Shot();
  int width = probe.cell_width;
  int height = probe.cell_height;
  auto inked_at = [&](int code, int x, int y) { return Inked(GlyphCell(image, code)[y * width + x]); };
  auto row_inked = [&](int code, int x) {
    for (int y = 0; y < height; ++y) {
      if (inked_at(code, x, y)) return true;
    }
    return false;
  };
  auto column_inked = [&](int code, int y) {
    for (int x = 0; x < width; ++x) {
      if (inked_at(code, x, y)) return true;
    }
    return false;
  };
  struct Edges {
    int code;
    bool left, right, top, bottom;
  };
  for (const Edges& glyph : {Edges{0xC4, true, true, false, false}, Edges{0xB3, false, false, true, true},
                             Edges{0xCD, true, true, false, false}, Edges{0xBA, false, false, true, true},
                             Edges{0xC5, true, true, true, true}, Edges{0xC9, false, true, false, true},
                             Edges{0xBC, true, false, true, false}, Edges{0xDC, true, true, false, true},
                             Edges{0xDF, true, true, true, false}, Edges{0xDD, true, false, true, true},
                             Edges{0xDE, false, true, true, true}}) {
    EXPECT_EQ(row_inked(glyph.code, 0), glyph.left) << "code " << glyph.code;
    EXPECT_EQ(row_inked(glyph.code, width - 1), glyph.right) << "code " << glyph.code;
    EXPECT_EQ(column_inked(glyph.code, 0), glyph.top) << "code " << glyph.code;
    EXPECT_EQ(column_inked(glyph.code, height - 1), glyph.bottom) << "code " << glyph.code;
  }
  // The full block must be pure yellow in every pixel, with no background showing at its edges.
  std::vector<Rgb> full = GlyphCell(image, 0xDB);
  EXPECT_TRUE(std::all_of(full.begin(), full.end(), [](const Rgb& pixel) { return pixel == Palette(14); }));
}

// Each swatch is a lower half block, drawn in foreground f on background b at row 3 + b, column 42
// + 2 * f.
TEST_F(GlyphPage, EveryForegroundOnEveryBackgroundThroughThePalette) {
  Image image = Shot();
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      // A lower half block: background above, foreground below.
      std::vector<Rgb> cell = Cell(image, 3 + background, 42 + 2 * foreground);
      // Samples the middle pixel column two rows in from the top and three rows up from the
      // bottom, well inside each half.
      const Rgb& top = cell[2 * probe.cell_width + probe.cell_width / 2];
      const Rgb& bottom = cell[(probe.cell_height - 3) * probe.cell_width + probe.cell_width / 2];
      EXPECT_EQ(top, Palette(background)) << background << " " << foreground << " " << Describe(top);
      EXPECT_EQ(bottom, Palette(foreground)) << background << " " << foreground << " " << Describe(bottom);
    }
  }
}

TEST_F(GlyphPage, PaletteChangeShowsAtOnce) {
  // Focusing with --sync first makes sure the key reaches the probe's window.
  RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(probe.window)});
  RunCommand({"xdotool", "key", "p"});
  ASSERT_TRUE(probe.process.LineStartingWith("palette")) << probe.process.Transcript();
  // Colour 6 is shown as EGA 55 from now on: the brown foreground column turns.
  auto shown = [&] {
    std::vector<Rgb> cell = Cell(Screenshot(probe.window), 3, 42 + 2 * 6);
    return cell[(probe.cell_height - 3) * probe.cell_width + probe.cell_width / 2];
  };
  // The comparison is retried, because the redraw with the new palette entry follows the key at a
  // later frame.
  EXPECT_TRUE(Eventually([&] { return shown() == EgaRgb(55); })) << Describe(shown());
}

TEST_F(GlyphPage, BlinkingForegroundComesAndGoes) {
  // "BLINK" in yellow on red at row 12, column 42: its "B" is seen with and without ink.
  bool seen_on = false;
  bool seen_off = false;
  // Screenshots are taken every 50 ms until both states have been seen or the patience runs out.
  // Any yellow pixel in the "B" cell counts as on.
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!(seen_on && seen_off) && std::chrono::steady_clock::now() < deadline) {
    std::vector<Rgb> cell = Cell(Screenshot(probe.window), 12, 42);
    bool ink = std::any_of(cell.begin(), cell.end(), [](const Rgb& pixel) { return pixel == Palette(14); });
    (ink ? seen_on : seen_off) = true;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(seen_on);
  EXPECT_TRUE(seen_off);
}

// --- Mouse ---

class Mouse : public ::testing::Test {
 protected:
  // Clicks xdotool's button (1 left, 3 right) at the centre of a cell.
  void ClickCell(int row, int column, int button) {
    // The pointer moves relative to the probe's window, so the coordinates are window pixels from
    // CellCentre.
    auto [x, y] = probe.CellCentre(row, column);
    RunCommand({"xdotool", "mousemove", "--window", std::to_string(probe.window), std::to_string(x),
                std::to_string(y), "click", std::to_string(button)});
  }
  std::string ExpectedPress(int buttons, int row, int column) {
    return "mouse " + std::to_string(buttons) + " " + std::to_string(row) + " " + std::to_string(column);
  }
  void ExpectClicksReported() {
    struct Click {
      int row, column, xdotool_button, buttons;
    };
    // The table covers both corners, the middle and cells near the edges. xdotool's button 3 is
    // reported as buttons value 2. Each click must produce a press line at its cell and then a
    // release line reading no button.
    for (const Click& click : {Click{1, 1, 1, 1}, Click{25, 80, 1, 1}, Click{13, 40, 1, 1}, Click{7, 3, 3, 2},
                               Click{20, 77, 3, 2}, Click{2, 79, 1, 1}}) {
      ClickCell(click.row, click.column, click.xdotool_button);
      std::optional<std::string> press = probe.process.LineStartingWith("mouse ");
      ASSERT_TRUE(press) << probe.process.Transcript();
      EXPECT_EQ(*press, ExpectedPress(click.buttons, click.row, click.column));
      std::optional<std::string> release = probe.process.LineStartingWith("mouse ");
      ASSERT_TRUE(release) << probe.process.Transcript();
      EXPECT_TRUE(release->starts_with("mouse 0 ")) << *release;
    }
  }

  TempDirectory directory;
  RunningProbe probe{{"mouse"}, directory.Path()};
};

TEST_F(Mouse, EveryQuickClickIsReportedOnceAtItsCell) { ExpectClicksReported(); }

TEST_F(Mouse, ClicksAfterTheWindowIsResizedAndNoneInTheBandsBesideThePage) {
  const std::string window = std::to_string(probe.window);
  // 1400 x 700 leaves bands left and right of the page, 500 x 700 leaves bands above and below,
  // and 641 x 401 is just off the page's proportions.
  for (auto [width, height] : {std::pair{1400, 700}, std::pair{500, 700}, std::pair{641, 401}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    RunCommand({"xdotool", "windowsize", "--sync", window, std::to_string(width), std::to_string(height)});
    // The band clicks must produce no line. ExpectClicksReported shows this, because its first
    // line read must be the press at (1, 1).
    auto [band_x, band_y] = probe.BandPoint();
    for (const char* button : {"1", "3"}) {
      RunCommand({"xdotool", "mousemove", "--window", window, std::to_string(band_x), std::to_string(band_y),
                  "click", button});
    }
    ExpectClicksReported();

    // A button held while the pointer leaves the page reads as none.
    auto [x, y] = probe.CellCentre(5, 6);
    RunCommand(
        {"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "mousedown", "1"});
    EXPECT_EQ(probe.process.LineStartingWith("mouse "), ExpectedPress(1, 5, 6));
    RunCommand({"xdotool", "mousemove", "--window", window, std::to_string(band_x), std::to_string(band_y),
                "mouseup", "1"});
    std::optional<std::string> off = probe.process.LineStartingWith("mouse ");
    ASSERT_TRUE(off) << probe.process.Transcript();
    EXPECT_TRUE(off->starts_with("mouse 0 ")) << *off;
  }
}

TEST_F(Mouse, BothButtonsTogether) {
  // Both buttons held together read as 3, that is left 1 plus right 2.
  auto [x, y] = probe.CellCentre(10, 10);
  RunCommand({"xdotool", "mousemove", "--window", std::to_string(probe.window), std::to_string(x),
              std::to_string(y), "mousedown", "1", "mousedown", "3", "mouseup", "3", "mouseup", "1"});
  std::optional<std::string> both = probe.process.LineStartingWith("mouse 3 ");
  ASSERT_TRUE(both) << probe.process.Transcript();
  EXPECT_EQ(*both, "mouse 3 10 10");
}

// Every press made while the program reads no status waits for a read of its own, in order: left,
// right, both buttons held together, and none for a press beside the page.
TEST(MouseQueue, PressesMadeWhileTheProgramIsBusyComeOneARead) {
  // In queue mode the probe blocks on a key and only then reads the mouse status five times.
  TempDirectory directory;
  RunningProbe probe({"queue", "5"}, directory.Path());
  ASSERT_TRUE(probe.process.LineStartingWith("waiting"));
  const std::string window = std::to_string(probe.window);
  auto at = [&](int row, int column) {
    auto [x, y] = probe.CellCentre(row, column);
    return std::vector<std::string>{"mousemove", "--window", window, std::to_string(x), std::to_string(y)};
  };
  // Widens the window so that a band lies beside the page for the last press.
  RunCommand({"xdotool", "windowsize", "--sync", window, "1400", "700"});
  std::vector<std::string> clicks = {"xdotool"};
  auto add = [&](std::vector<std::string> words) { clicks.insert(clicks.end(), words.begin(), words.end()); };
  add(at(2, 3));
  add({"click", "1"});
  add(at(4, 5));
  add({"click", "3"});
  add(at(6, 7));
  add({"mousedown", "1", "mousedown", "3", "mouseup", "3", "mouseup", "1"});
  auto [band_x, band_y] = probe.BandPoint();
  add({"mousemove", "--window", window, std::to_string(band_x), std::to_string(band_y), "click", "1"});
  // All presses go in one xdotool run while the probe waits for a key. The key "a" then releases
  // it to read. The fourth read is the band press, reading no button; the fifth finds the queue
  // empty. Only the prefix is checked for those two, since their cell is not fixed.
  RunCommand(clicks);
  RunCommand({"xdotool", "windowfocus", "--sync", window, "key", "a"});

  for (const char* expected : {"mouse 1 2 3", "mouse 2 4 5", "mouse 3 6 7", "mouse 0 ", "mouse 0 "}) {
    std::optional<std::string> read = probe.process.LineStartingWith("mouse ");
    ASSERT_TRUE(read) << probe.process.Transcript();
    EXPECT_TRUE(read->starts_with(expected)) << *read << " for " << expected;
  }
}

// Forty quick clicks: the first 32 reads return the queued presses, and the 33rd returns the live
// state, no button, at the same cell.
TEST(MouseQueue, AtMostThirtyTwoPressesWait) {
  TempDirectory directory;
  RunningProbe probe({"queue", "33"}, directory.Path());
  ASSERT_TRUE(probe.process.LineStartingWith("waiting"));
  auto [x, y] = probe.CellCentre(9, 9);
  const std::string window = std::to_string(probe.window);
  RunCommand({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click",
              "--repeat", "40", "--delay", "5", "1"});
  RunCommand({"xdotool", "windowfocus", "--sync", window, "key", "a"});
  for (int read = 1; read <= 33; ++read) {
    std::optional<std::string> status = probe.process.LineStartingWith("mouse ");
    ASSERT_TRUE(status) << probe.process.Transcript();
    EXPECT_EQ(*status, read <= 32 ? "mouse 1 9 9" : "mouse 0 9 9") << read;
  }
}

// --- Keyboard ---

TEST(Keyboard, KeysArriveInTheQueueAsTheirClassicCodes) {
  TempDirectory directory;
  RunningProbe probe({"keys"}, directory.Path());
  RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(probe.window)});
  struct Key {
    std::string name;  // xdotool's
    std::string reported;
  };
  // Plain keys arrive as one byte. Cursor, function and editing keys arrive as 00 followed by a
  // scan code, and é arrives as its code page 437 byte, 0x82.
  for (const Key& key :
       {Key{"a", "key 61"}, Key{"shift+z", "key 5A"}, Key{"1", "key 31"}, Key{"space", "key 20"},
        Key{"Return", "key 0D"}, Key{"BackSpace", "key 08"}, Key{"Escape", "key 1B"}, Key{"Tab", "key 09"},
        Key{"Up", "key 00 48"}, Key{"Down", "key 00 50"}, Key{"Left", "key 00 4B"}, Key{"Right", "key 00 4D"},
        Key{"F1", "key 00 3B"}, Key{"F10", "key 00 44"}, Key{"Delete", "key 00 53"}, Key{"Home", "key 00 47"},
        Key{"eacute", "key 82"}}) {
    RunCommand({"xdotool", "key", key.name});
    std::optional<std::string> reported = probe.process.LineStartingWith("key");
    ASSERT_TRUE(reported) << key.name << "\n" << probe.process.Transcript();
    EXPECT_EQ(*reported, key.reported) << key.name;
  }
}

TEST(Keyboard, LineInputEchoesAndTakesBackWithBackspace) {
  TempDirectory directory;
  RunningProbe probe({"line"}, directory.Path());
  RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(probe.window)});
  RunCommand({"xdotool", "type", "abx"});
  // "abx", a backspace removing x, then "c", gives "abc". The probe must then exit with 0.
  RunCommand({"xdotool", "key", "BackSpace", "c", "Return"});
  std::optional<std::string> line = probe.process.LineStartingWith("line ");
  ASSERT_TRUE(line) << probe.process.Transcript();
  EXPECT_EQ(*line, "line abc");
  EXPECT_EQ(probe.process.Wait(), 0);
}

TEST(Keyboard, ClosingPromptEndsAtTheNextKeyWithEveryFileClosed) {
  TempDirectory directory;
  RunningProbe probe({"prompt"}, directory.Path());
  // "Press any key to continue" on the bottom row, light grey on black.
  auto prompt_shown = [&] {
    Image image = Screenshot(probe.window);
    int bottom = 24 * probe.cell_height;
    for (int y = bottom; y < image.height; ++y) {
      for (int x = 0; x < 25 * probe.cell_width; ++x) {
        if (image.At(x, y) == Palette(7)) return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(Eventually(prompt_shown));
  RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(probe.window)});
  RunCommand({"xdotool", "key", "x"});
  EXPECT_TRUE(probe.process.LineStartingWith("done")) << probe.process.Transcript();
  EXPECT_EQ(probe.process.Wait(), 0);
  // The file holds the CRLF-ended line, which shows the prompt closed the file that was left open.
  EXPECT_EQ(ReadFile(directory.Path() / "left-open.txt"), "written before the prompt\r\n");
}

// --- Window ---

TEST(Window, ClosingOrDestroyingTheWindowEndsTheProgramWithEveryWrittenLineOnDisk) {
  // Both a close request and a destroyed window must print "closed" within 10 s, exit with 0 and
  // leave both lines on disk.
  for (bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "destroyed" : "closed");
    TempDirectory directory;
    RunningProbe probe({"write", "out.txt"}, directory.Path());
    if (destroyed) {
      DestroyWindow(probe.window);
    } else {
      RequestClose(probe.window);
    }
    EXPECT_TRUE(probe.process.LineStartingWith("closed", 10s)) << probe.process.Transcript();
    EXPECT_EQ(probe.process.Wait(), 0);
    EXPECT_EQ(ReadFile(directory.Path() / "out.txt"), "first line\r\nsecond line\r\n");
  }
}

// X errors that do not say the window is gone, one of them with the window's id as its bad
// value, are written and the program goes on; the handler found at the start comes back at the end.
TEST(Window, OtherXErrorsAreWrittenAndTheProgramGoesOn) {
  // The probe installs its own X error handler before the host. Standard error joins standard
  // output, so the host's "X error ignored" lines can be waited for.
  TempDirectory directory;
  RunningProbe probe({"xerror"}, directory.Path());
  EXPECT_TRUE(probe.process.LineStartingWith("glut_probe: X error ignored: BadPixmap"))
      << probe.process.Transcript();
  std::optional<std::string> atom = probe.process.LineStartingWith("glut_probe: X error ignored: BadAtom");
  ASSERT_TRUE(atom) << probe.process.Transcript();
  std::ostringstream window_id;
  window_id << "resource 0x" << std::hex << probe.window << ")";
  // The BadAtom line must name the window's id in hex as the bad resource value.
  EXPECT_TRUE(atom->ends_with(window_id.str())) << *atom;
  ASSERT_TRUE(probe.process.LineStartingWith("survived")) << probe.process.Transcript();
  RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(probe.window)});
  RunCommand({"xdotool", "key", "x"});
  // Once the host has ended, its handler is gone and the probe's own one receives the last failing
  // request, with error code 4 (BadPixmap).
  EXPECT_TRUE(probe.process.LineStartingWith("own handler 4")) << probe.process.Transcript();
  EXPECT_EQ(probe.process.Wait(), 0);
}

// Adds P101_EDITOR, pointing at a waiting editor written into the directory. The tests wait for
// its "started" file and end it by creating "done".
std::map<std::string, std::string> WithWaitingEditor(const std::filesystem::path& directory) {
  std::map<std::string, std::string> environment = kSilent;
  environment["P101_EDITOR"] = WriteWaitingEditor(directory).string();
  return environment;
}

TEST(Editor, WindowGoesOnDrawingWhileTheEditorRunsAndInputMadeMeanwhileIsDropped) {
  TempDirectory directory;
  RunningProbe probe({"editor", "notes.txt"}, directory.Path(), WithWaitingEditor(directory.Path()));
  ASSERT_TRUE(probe.process.LineStartingWith("editing"));
  ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(directory.Path() / "started"); }));
  const std::string window = std::to_string(probe.window);
  // 120 cells wide and 37.5 cells high is exactly 1.5 times the 80 x 25 page, so the page fills
  // the window at scale 1.5 with no bands.
  const int width = 120 * probe.cell_width;
  const int height = 75 * probe.cell_height / 2;
  RunCommand({"xdotool", "windowsize", "--sync", window, std::to_string(width), std::to_string(height)});
  // The page at one and a half times its size, where the window has grown: the title row reaches
  // the right edge, and the green full block at row 20, column 69 is in its place.
  EXPECT_TRUE(Eventually(
      [&] {
        Image image = Screenshot(probe.window);
        // The title row's right end must be blue. The full block at row 20, column 69 must be
        // green, sampled at its centre (68.5 and 19.5 cells in, times 1.5).
        return image.width == width && image.At(width - 3, 3) == Palette(1) &&
               image.At(static_cast<int>(68.5 * 1.5 * probe.cell_width),
                        static_cast<int>(19.5 * 1.5 * probe.cell_height)) == Palette(10);
      },
      10s))
      << "the page was not drawn again";

  // This click and the key below are made while the editor runs. The "after none 0" line shows
  // that both were dropped.
  auto [x, y] = probe.CellCentre(10, 10);
  RunCommand(
      {"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
  RunCommand({"xdotool", "windowfocus", "--sync", window, "key", "a"});
  // Creating "done" lets the waiting editor end, so RunCommand returns.
  std::ofstream(directory.Path() / "done");
  EXPECT_EQ(probe.process.LineStartingWith("after "), "after none 0") << probe.process.Transcript();
}

TEST(Editor, ClosingTheWindowWhileTheEditorRunsEndsTheProgram) {
  TempDirectory directory;
  RunningProbe probe({"editor", "notes.txt"}, directory.Path(), WithWaitingEditor(directory.Path()));
  ASSERT_TRUE(probe.process.LineStartingWith("editing"));
  ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(directory.Path() / "started"); }));
  RequestClose(probe.window);
  EXPECT_TRUE(probe.process.LineStartingWith("closed", 10s)) << probe.process.Transcript();
  // The probe must exit with 0 within 10 s. "done" is written afterwards so the waiting editor
  // does not remain.
  EXPECT_EQ(probe.process.Wait(10s), 0);
  std::ofstream(directory.Path() / "done");
}

TEST(Window, FontIsTheNamedFileElseTheChosenOneElseTheSystemMonospace) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  TempDirectory directory;
  std::filesystem::copy_file(dejavu + "DejaVuSans.ttf", directory.Path() / "wide.ttf");
  std::ofstream(directory.Path() / "broken.ttf") << "not a font";
  // The expected fallback cell is computed here by loading the system monospace bold font at size
  // 20 in the same way.
  platform::SystemFonts fonts;
  std::ifstream system_file(fonts.MonospaceBold(), std::ios::binary);
  platform::FontAtlas system_font(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(system_file),
                                                            std::istreambuf_iterator<char>()),
                                  nullptr, 20, "monospace,bold");
  std::string system_cell =
      "font " + std::to_string(system_font.CellWidth()) + " " + std::to_string(system_font.CellHeight());
  // The proportional DejaVu Sans has wider cells than the monospace fonts.
  struct Case {
    std::string file;
    std::string size;
    std::string chosen;  // P101_FONT
    std::string expected;
  };
  // The named Windows path does not exist, so the system font is used unless P101_FONT names a
  // font that loads. WIDE.TTF matches wide.ttf (a DejaVu Sans copy) and wins over the chosen mono
  // font. A broken file fails with error 5.
  for (const Case& font : {Case{"\\Fonts\\cour.ttf", "20", "", system_cell},
                           Case{"\\Fonts\\cour.ttf", "20", dejavu + "DejaVuSans.ttf", "font 17 24"},
                           Case{"\\Fonts\\cour.ttf", "20", "/no/such/font.ttf", system_cell},
                           Case{"WIDE.TTF", "20", dejavu + "DejaVuSansMono.ttf", "font 17 24"},
                           Case{"broken.ttf", "20", "", "error 5"}}) {
    std::map<std::string, std::string> environment = kSilent;
    if (!font.chosen.empty()) environment["P101_FONT"] = font.chosen;
    Process probe({GLUT_PROBE, "font", font.file, font.size}, directory.Path(), environment);
    // The first five characters, "font " or "error", choose which kind of line to wait for.
    std::optional<std::string> reported = probe.LineStartingWith(font.expected.substr(0, 5));
    ASSERT_TRUE(reported) << font.file << " " << font.chosen << "\n" << probe.Transcript();
    EXPECT_EQ(*reported, font.expected) << font.file << " " << font.chosen;
  }
}

TEST(Window, WindowTakesTheSizeOfTheNewFontsPage) {
  TempDirectory directory;
  // RunningProbe has already read the first "cell" line, so cell_height is the size before the
  // smaller font loaded.
  RunningProbe probe({"font", "missing.ttf", "16"}, directory.Path());
  // The probe reported the new cell before it was ready.
  std::string transcript = probe.process.Transcript();
  std::size_t font = transcript.find("\nfont ");
  ASSERT_NE(font, std::string::npos) << transcript;
  int width = 0;
  int height = 0;
  // The offset of 6 skips the leading newline and "font ".
  std::istringstream(transcript.substr(font + 6)) >> width >> height;
  EXPECT_LT(height, probe.cell_height);
  // The window must resize to 80 x 25 of the new cells.
  EXPECT_TRUE(Eventually([&] { return WindowSize(probe.window) == std::pair(80 * width, 25 * height); }));
}

// A 320 x 200 picture: red left half, blue right half.
void WritePicture(const std::filesystem::path& file) {
  // Three bytes (R, G, B) per pixel, row by row: the first 160 columns are red and the rest blue.
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      pixels.insert(pixels.end(), x < 160 ? std::initializer_list<std::uint8_t>{220, 30, 30}
                                          : std::initializer_list<std::uint8_t>{30, 30, 220});
    }
  }
  // Saved as JPEG at quality 95, so colours come back close to, but not exactly, the written
  // values.
  stbi_write_jpg(file.c_str(), 320, 200, 3, pixels.data(), 95);
}

TEST(Window, StartUpPictureIsShownAtItsOwnSizeThenTheTextPage) {
  TempDirectory directory;
  WritePicture(directory.Path() / "intro.jpg");
  RunningProbe probe({"picture", "INTRO.JPG"}, directory.Path());
  auto picture_shown = [&] {
    // The window must take the picture's own 320 x 200 size. The two halves are sampled at (80,
    // 100) and (240, 100), with a tolerance of 40 for JPEG loss.
    if (WindowSize(probe.window) != std::pair(320, 200)) return false;
    Image image = Screenshot(probe.window);
    return ColourDistance(image.At(80, 100), Rgb{220, 30, 30}) < 40 &&
           ColourDistance(image.At(240, 100), Rgb{30, 30, 220}) < 40;
  };
  EXPECT_TRUE(Eventually(picture_shown));

  RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(probe.window)});
  RunCommand({"xdotool", "key", "space"});
  ASSERT_TRUE(probe.process.LineStartingWith("text")) << probe.process.Transcript();
  // After a key the window returns to the text page's 80 x 25 cells.
  EXPECT_TRUE(Eventually(
      [&] { return WindowSize(probe.window) == std::pair(80 * probe.cell_width, 25 * probe.cell_height); }));
}

// A picture whose header declares more pixels than a window can use fails as one that cannot be
// decoded, at once.
TEST(Window, PictureThatIsMissingUndecodableOrTooLargeFails) {
  TempDirectory directory;
  std::ofstream(directory.Path() / "broken.jpg") << "not a picture";
  // A small valid JPEG whose header is changed to claim 16384 x 16384 pixels.
  const std::vector<std::uint8_t> huge =
      picture_test::DeclaringSize(picture_test::SmallJpeg(16, 8), 16384, 16384);
  std::ofstream(directory.Path() / "huge.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(huge.data()), static_cast<std::streamsize>(huge.size()));
  // A missing file reports error 53. Undecodable and oversized pictures both report error 5.
  for (auto [file, error] : {std::pair{"missing.jpg", "error 53"}, std::pair{"broken.jpg", "error 5"},
                             std::pair{"huge.jpg", "error 5"}}) {
    Process probe({GLUT_PROBE, "picture", file}, directory.Path(), kSilent);
    std::optional<std::string> reported = probe.LineStartingWith("error");
    ASSERT_TRUE(reported) << probe.Transcript();
    EXPECT_EQ(*reported, error);
  }
}

// --- Sound ---

// OpenAL Soft writes what it plays to a 16-bit WAV file in the directory.
std::map<std::string, std::string> WaveDriver(const std::filesystem::path& directory) {
  // The configuration selects the wave driver with 16-bit samples and names played.wav in the
  // directory as its output.
  std::filesystem::path configuration = directory / "alsoft.conf";
  std::ofstream(configuration) << "[general]\ndrivers = wave\nsample-type = int16\n[wave]\nfile = "
                               << (directory / "played.wav").string() << "\n";
  return {{"ALSOFT_CONF", configuration.string()}, {"ALSOFT_DRIVERS", "wave"}};
}

struct Heard {
  // Both stay 0 when no sample is audible.
  double seconds = 0;    // from the first to the last audible sample
  double frequency = 0;  // rising zero crossings per second in between
};

// Only the left channel is analysed: every channels-th sample, starting at 0.
Heard Listen(const std::filesystem::path& file) {
  std::optional<platform::PcmSound> sound = platform::ReadWavFile(file.string(), 0);
  if (!sound) throw std::runtime_error("no WAV file was written");
  std::vector<int> left;
  for (std::size_t k = 0; k < sound->samples.size(); k += static_cast<std::size_t>(sound->channels)) {
    left.push_back(sound->samples[k]);
  }
  // Samples at or below 1000 in magnitude count as silence, which trims quiet tails.
  constexpr int kAudible = 1000;
  auto first = std::find_if(left.begin(), left.end(), [](int s) { return std::abs(s) > kAudible; });
  auto last = std::find_if(left.rbegin(), left.rend(), [](int s) { return std::abs(s) > kAudible; });
  if (first == left.end()) return {};
  auto begin = static_cast<std::size_t>(first - left.begin());
  // rend() - last is one past the last audible index. For 10 samples with the last audible at
  // index 7, it gives 10 - 2 = 8.
  auto end = static_cast<std::size_t>(left.rend() - last);
  int crossings = 0;
  std::size_t first_crossing = 0;
  std::size_t last_crossing = 0;
  for (std::size_t k = begin + 1; k < end; ++k) {
    if (left[k - 1] < 0 && left[k] >= 0) {
      if (crossings == 0) first_crossing = k;
      last_crossing = k;
      ++crossings;
    }
  }
  Heard heard;
  heard.seconds = static_cast<double>(end - begin) / sound->rate;
  // Whole periods between the first and last rising crossings. For example, 441 crossings spanning
  // 44,100 samples at 44,100 Hz give 440 * 44100 / 44100 = 440 Hz.
  if (crossings > 1)
    heard.frequency = (crossings - 1) * static_cast<double>(sound->rate) / (last_crossing - first_crossing);
  return heard;
}

TEST(Sound, BeepAndTonesSoundAtTheirPitchForTheirTime) {
  struct Case {
    std::vector<std::string> arguments;
    double frequency;
    double seconds;
  };
  // Ticks are eighteenths of a second at 18.2 per second, so 9.1 ticks last 0.5 s. 30000 Hz must
  // stay silent, giving frequency and length 0.
  for (const Case& sound : {Case{{"beep"}, 783.99, 0.2}, Case{{"tone", "440", "9.1"}, 440, 0.5},
                            Case{{"tone", "37", "18.2"}, 37, 1.0}, Case{{"tone", "30000", "9.1"}, 0, 0}}) {
    TempDirectory directory;
    std::vector<std::string> arguments = sound.arguments;
    arguments.insert(arguments.begin(), GLUT_PROBE);
    Process probe(arguments, directory.Path(), WaveDriver(directory.Path()));
    ASSERT_EQ(probe.Wait(), 0) << probe.Transcript();
    Heard heard = Listen(directory.Path() / "played.wav");
    // A tone above what the device's rate carries keeps silent rather than sound at a false pitch.
    EXPECT_NEAR(heard.frequency, sound.frequency, sound.frequency / 100) << sound.arguments[0];
    EXPECT_NEAR(heard.seconds, sound.seconds, 0.01) << sound.arguments[0];
  }
}

// A sine of a frequency as a WAV file of 8 or 16 bits, mono or stereo.
void WriteSine(const std::filesystem::path& file, int rate, int bits, int channels, double frequency,
               double seconds) {
  std::string data;
  // The sine is at half amplitude. 8-bit samples are unsigned around 128, and 16-bit samples are
  // signed little-endian.
  auto frames = static_cast<int>(rate * seconds);
  for (int k = 0; k < frames; ++k) {
    double value = 0.5 * std::sin(2 * std::numbers::pi * frequency * k / rate);
    for (int channel = 0; channel < channels; ++channel) {
      if (bits == 8) {
        data += static_cast<char>(static_cast<int>(128 + 127 * value));
      } else {
        auto sample = static_cast<std::int16_t>(32767 * value);
        data += static_cast<char>(sample & 0xFF);
        data += static_cast<char>((sample >> 8) & 0xFF);
      }
    }
  }
  auto put32 = [](std::string& text, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) text += static_cast<char>((value >> (8 * k)) & 0xFF);
  };
  auto put16 = [](std::string& text, std::uint16_t value) {
    text += static_cast<char>(value & 0xFF);
    text += static_cast<char>(value >> 8);
  };
  // The standard 44-byte PCM header: the RIFF size counts the 36 header bytes after it plus the
  // data.
  std::string wav = "RIFF";
  put32(wav, static_cast<std::uint32_t>(36 + data.size()));
  wav += "WAVEfmt ";
  put32(wav, 16);
  put16(wav, 1);
  put16(wav, static_cast<std::uint16_t>(channels));
  put32(wav, static_cast<std::uint32_t>(rate));
  // Byte rate and block align, both from channels * bits / 8. For 22050 Hz 16-bit stereo that
  // gives 88,200 bytes per second and 4 bytes per frame.
  put32(wav, static_cast<std::uint32_t>(rate * channels * bits / 8));
  put16(wav, static_cast<std::uint16_t>(channels * bits / 8));
  put16(wav, static_cast<std::uint16_t>(bits));
  wav += "data";
  put32(wav, static_cast<std::uint32_t>(data.size()));
  std::ofstream(file, std::ios::binary) << wav << data;
}

TEST(Sound, WaveFilePlaysAtItsPitchAndLengthAfterResampling) {
  struct Case {
    int rate, bits, channels;
    double frequency;
  };
  // The source rates lie below and above the device rate, so resampling goes both ways. The 8-bit
  // mono and 16-bit stereo files also exercise the format conversion.
  for (const Case& sound : {Case{11025, 8, 1, 1000}, Case{22050, 16, 2, 440}, Case{96000, 16, 1, 2500}}) {
    TempDirectory directory;
    WriteSine(directory.Path() / "tone.wav", sound.rate, sound.bits, sound.channels, sound.frequency, 0.5);
    Process probe({GLUT_PROBE, "play", "TONE.WAV"}, directory.Path(), WaveDriver(directory.Path()));
    ASSERT_EQ(probe.Wait(), 0) << probe.Transcript();
    Heard heard = Listen(directory.Path() / "played.wav");
    EXPECT_NEAR(heard.frequency, sound.frequency, sound.frequency / 100) << sound.rate;
    EXPECT_NEAR(heard.seconds, 0.5, 0.01) << sound.rate;
  }
}

// 22,050 Hz mono is held at the output's rate (44,100 or 48,000 Hz), twice as large or more: 20 s
// take less than 2 MiB there, 30 s more, and that sound is not opened.
TEST(Sound, ASoundTooLargeAtTheOutputsRateIsNotOpened) {
  // 20 s of 22,050 Hz 16-bit mono is 882,000 bytes. At least doubled, that is 1,764,000 at 44,100
  // Hz or 1,920,000 at 48,000 Hz, both under 2 MiB (2,097,152). 30 s at 44,100 Hz gives 2,646,000
  // and is refused.
  for (auto [seconds, opened] : {std::pair{20.0, true}, std::pair{30.0, false}}) {
    TempDirectory directory;
    WriteSine(directory.Path() / "long.wav", 22050, 16, 1, 440, seconds);
    Process probe({GLUT_PROBE, "play", "long.wav"}, directory.Path(), kSilent);
    std::optional<std::string> handle = probe.LineStartingWith("handle ");
    ASSERT_TRUE(handle) << probe.Transcript();
    // A handle of 0 means the sound was not opened, and the probe then exits with 1.
    EXPECT_EQ(*handle != "handle 0", opened) << seconds << " s: " << *handle;
    EXPECT_EQ(probe.Wait(), opened ? 0 : 1) << seconds << " s";
  }
}

// Without an audio device the program ends with code 111 and a hint that the user reads first;
// what the sound libraries say about the device follows it.
TEST(Sound, NoAudioDeviceEndsTheProgramWithCode111AndTheHintFirst) {
  struct Case {
    const char* name;
    std::function<std::map<std::string, std::string>(const std::filesystem::path&)> environment;
    std::string libraries_say;  // a part of the libraries' lines, empty when they write none
  };
  // Two ways of having no device: a driver name OpenAL Soft does not know, and the environment
  // from NoSoundDevice, whose libraries report an unknown PCM.
  const Case cases[] = {
      {"unknown driver",
       [](const std::filesystem::path&) {
         return std::map<std::string, std::string>{{"ALSOFT_DRIVERS", "no-such-driver"}};
       },
       ""},
      {"no device", NoSoundDevice, "Unknown PCM no-such-pcm"},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    // The probe's error output is read from errors.txt in the directory.
    Process probe({GLUT_PROBE, "beep"}, directory.Path(), c.environment(directory.Path()),
                  directory.Path() / "errors.txt");
    EXPECT_EQ(probe.Wait(), 111) << c.name;
    const std::string errors = ReadFile(directory.Path() / "errors.txt");
    // The hint must be the whole first line. An empty libraries_say is found at 0, so that case
    // checks only the hint.
    EXPECT_EQ(errors.substr(0, errors.find('\n')), kNoAudioDeviceHint) << c.name << ":\n" << errors;
    EXPECT_NE(errors.find(c.libraries_say), std::string::npos) << c.name << ":\n" << errors;
  }
}

// What the sound libraries write while the device opens is held back, not lost, when it opens.
TEST(Sound, TheSoundLibrariesLinesAreKeptWhenTheDeviceOpens) {
  TempDirectory directory;
  Process probe({GLUT_PROBE, "beep"}, directory.Path(),
                {{"ALSOFT_DRIVERS", "null"}, {"ALSOFT_LOGLEVEL", "3"}}, directory.Path() / "errors.txt");
  EXPECT_EQ(probe.Wait(), 0);
  EXPECT_NE(ReadFile(directory.Path() / "errors.txt").find("AL lib: (II) alc_initconfig"), std::string::npos);
}

}  // namespace
