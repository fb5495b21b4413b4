// A small program on the window host, driven by the window tests: it shows a page, reports what
// the host reports on standard output (one line each), and plays sounds.
//
//   glut_probe glyphs         the glyph page; key "p" changes palette entry 6 to 55
//   glut_probe mouse          reports every change of the mouse status: "mouse BUTTONS ROW COLUMN"
//   glut_probe queue COUNT    "waiting", then once a key is typed reads the mouse status COUNT
//                             times and reports each read: "mouse BUTTONS ROW COLUMN"
//   glut_probe editor FILE    the glyph page, "editing", the text editor on FILE; once it has ended
//                             "after KEY BUTTONS": the key and the mouse buttons read next ("none"
//                             for no key)
//   glut_probe keys           reports every key taken: "key" and its bytes in hex
//   glut_probe line           a line input: "line TEXT"
//   glut_probe write FILE     writes two lines to FILE and waits for the window to close
//   glut_probe font FILE SIZE loads the font and reports its cell: "font WIDTH HEIGHT"
//   glut_probe prompt         the closing prompt, with a file left open: "done" once it ends
//   glut_probe beep           one beep
//   glut_probe tone HZ TICKS  one tone
//   glut_probe play FILE      plays a sound file to its end
//   glut_probe picture FILE   the start-up display with the picture, then the text page on a key
//   glut_probe xerror         with an X error handler of its own installed before the host: two
//                             X requests that fail while the window stays (one with the window's
//                             id as its bad value), then "survived"; on a key the host ends and
//                             one more request fails: "own handler CODE". Standard error joins
//                             standard output.
//
// Every mode first prints "cell WIDTH HEIGHT" and, once the first frame is drawn, "ready". The
// program ends with "closed" when its window is closed.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files/files.h"
#include "platform/runtime_error.h"
#include "platform/window/glut_host.h"

namespace {

using platform::GlutHost;
using platform::TextPage;

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The window goes to the desktop's top-left corner, where the tests look for it.
void WaitForFirstFrame(GlutHost& host) {
  host.MoveWindow(0, 0);
  while (host.Frames() == 0) host.Idle();
  Say("ready");
}

void PrintAt(TextPage& page, int row, int column, std::string_view text, int foreground, int background) {
  page.SetColours(foreground, background);
  page.Locate(row, column);
  page.Print(text);
}

const char kHex[] = "0123456789ABCDEF";

std::string MouseLine(const platform::MouseStatus& status) {
  return "mouse " + std::to_string(status.buttons) + " " + std::to_string(status.y / 8 + 1) + " " +
         std::to_string(status.x / 8 + 1);
}

// Rows 3-18: the 256 glyphs, glyph 16 * r + c at row 3 + r, column 5 + 2 * c, yellow on blue.
// Rows 3-10: per background b (row 3 + b) and foreground f, a lower half block at column
// 42 + 2 * f. Row 12: "BLINK" blinking. Rows 20-23: a box of double and single lines.
void DrawGlyphPage(TextPage& page) {
  page.SetColours(7, 0);
  page.Clear();
  PrintAt(page, 1, 1, std::string(80, ' '), 15, 1);
  PrintAt(page, 1, 3, "Code page 437 on the window host: 256 glyphs, 16 colours on 8 backgrounds", 15, 1);
  for (int column = 0; column < 16; ++column) {
    PrintAt(page, 2, 5 + 2 * column, std::string(1, kHex[column]), 11, 0);
  }
  for (int row = 0; row < 16; ++row) {
    PrintAt(page, 3 + row, 2, std::string{kHex[row], '_'}, 11, 0);
    PrintAt(page, 3 + row, 4, std::string(33, ' '), 14, 1);
    for (int column = 0; column < 16; ++column) {
      page.WriteByte(platform::CellOffset(3 + row, 5 + 2 * column),
                     static_cast<std::uint8_t>(16 * row + column));
    }
  }
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      PrintAt(page, 3 + background, 42 + 2 * foreground, "\xDC ", foreground, background);
    }
  }
  PrintAt(page, 12, 42, "BLINK", 16 + 14, 4);
  PrintAt(page, 12, 48, "blinking yellow on red", 7, 0);
  PrintAt(page, 20, 42, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xBB", 15, 1);
  PrintAt(page, 21, 42, "\xBA P101 \xBA QB45 \xBA", 15, 1);
  PrintAt(page, 22, 42, "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xD7\xC4\xC4\xC4\xC4\xC4\xC4\xB6", 15, 1);
  PrintAt(page, 23, 42, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xCD\xCD\xBC", 15, 1);
  PrintAt(page, 20, 60, "\xDA\xC4\xC2\xC4\xBF \xB0\xB1\xB2\xDB", 10, 0);
  PrintAt(page, 21, 60, "\xC3\xC4\xC5\xC4\xB4 \xDC\xDF\xDD\xDE", 10, 0);
  PrintAt(page, 22, 60, "\xC0\xC4\xC1\xC4\xD9", 10, 0);
}

std::string Hex(const std::string& bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    text += ' ';
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

int Run(GlutHost& host, const std::string& mode, const std::string& argument, const std::string& third) {
  TextPage& page = host.Page();
  if (mode == "glyphs") {
    host.SetTitle("glut probe");
    DrawGlyphPage(page);
    WaitForFirstFrame(host);
    for (;;) {
      if (host.WaitKey() == "p") {
        page.SetPalette(6, 55);
        Say("palette");
      }
    }
  }
  if (mode == "mouse") {
    host.SetTitle("glut probe");
    host.MouseReset();
    host.MouseShow();
    WaitForFirstFrame(host);
    platform::MouseStatus last{0, -1, -1};
    for (;;) {
      platform::MouseStatus status = host.MouseGetStatus();
      if (status.buttons != last.buttons ||
          (status.buttons != 0 && (status.x != last.x || status.y != last.y))) {
        Say(MouseLine(status));
      }
      last = status;
    }
  }
  if (mode == "queue") {
    host.SetTitle("glut probe");
    WaitForFirstFrame(host);
    Say("waiting");
    host.WaitKey();
    for (int read = std::stoi(argument); read > 0; --read) Say(MouseLine(host.MouseGetStatus()));
    for (;;) host.WaitKey();
  }
  if (mode == "editor") {
    host.SetTitle("glut probe");
    DrawGlyphPage(page);
    WaitForFirstFrame(host);
    Say("editing");
    host.RunCommand("notepad", argument);
    std::string key = host.TakeKey();
    Say("after " + (key.empty() ? std::string("none") : Hex(key).substr(1)) + " " +
        std::to_string(host.MouseGetStatus().buttons));
    for (;;) host.WaitKey();
  }
  if (mode == "keys") {
    host.SetTitle("glut probe");
    WaitForFirstFrame(host);
    for (;;) Say("key" + Hex(host.WaitKey()));
  }
  if (mode == "line") {
    host.SetTitle("glut probe");
    WaitForFirstFrame(host);
    Say("line " + host.LineInput("Name"));
    return 0;
  }
  if (mode == "write") {
    platform::Files files;
    files.Open(1, argument, platform::FileMode::kOutput);
    files.WriteLine(1, "first line");
    files.WriteLine(1, "second line");
    host.SetTitle("glut probe");
    WaitForFirstFrame(host);
    for (;;) host.WaitKey();
  }
  if (mode == "beep") {
    host.Beep();
    // Time for the sound output to write out the tail before the device closes.
    host.Delay(1);
    return 0;
  }
  if (mode == "tone") {
    double ticks = std::stod(third);
    host.Tone(std::stod(argument), ticks);
    host.Delay(ticks / 18.2 + 1);
    return 0;
  }
  if (mode == "font") {
    host.LoadFont(argument, std::stoi(third), "monospace,bold");
    Say("font " + std::to_string(host.CellWidth()) + " " + std::to_string(host.CellHeight()));
    host.SetTitle("glut probe");
    WaitForFirstFrame(host);
    for (;;) host.WaitKey();
  }
  if (mode == "prompt") {
    host.SetTitle("glut probe");
    platform::Files files;
    files.Open(1, "left-open.txt", platform::FileMode::kOutput);
    files.WriteLine(1, "written before the prompt");
    WaitForFirstFrame(host);
    host.ClosingPrompt(files);
    Say("done");
    return 0;
  }
  if (mode == "play") {
    long handle = host.SoundOpen(argument, "sync,vol");
    Say("handle " + std::to_string(handle));
    if (handle == 0) return 1;
    host.SoundVolume(handle, 1);
    host.SoundPlay(handle);
    host.SoundClose(handle);
    host.Delay(1.5);
    return 0;
  }
  if (mode == "picture") {
    host.SetTitle("glut probe");
    host.ShowGraphicsPage(800, 600);
    host.ShowPicture(argument);
    host.MoveWindow(0, 0);
    WaitForFirstFrame(host);
    host.WaitKey();
    host.ShowTextPage();
    page.Print("text page", platform::LineEnd::kEnd);
    Say("text");
    for (;;) host.WaitKey();
  }
  Say("unknown mode " + mode);
  return 2;
}

void SayCell(const GlutHost& host) {
  Say("cell " + std::to_string(host.CellWidth()) + " " + std::to_string(host.CellHeight()));
}

int OwnXErrorHandler(Display*, XErrorEvent* error) {
  Say("own handler " + std::to_string(error->error_code));
  return 0;
}

// A request that fails with BadPixmap: an id nothing uses.
void FreeNoPixmap(Display* display) {
  XFreePixmap(display, XAllocID(display));
  XSync(display, False);
}

int XErrors(int argc, char** argv) {
  dup2(STDOUT_FILENO, STDERR_FILENO);
  XSetErrorHandler(OwnXErrorHandler);
  Display* display = nullptr;
  {
    GlutHost host(argc, argv);
    SayCell(host);
    host.SetTitle("glut probe");
    WaitForFirstFrame(host);
    display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    FreeNoPixmap(display);
    // BadAtom, the window's id as the atom.
    XDeleteProperty(display, window, window);
    XSync(display, False);
    host.Delay(0.5);
    Say("survived");
    host.WaitKey();
  }
  FreeNoPixmap(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "xerror") return XErrors(argc, argv);
  GlutHost host(argc, argv);
  SayCell(host);
  try {
    return Run(host, argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : "", argc > 3 ? argv[3] : "");
  } catch (const platform::WindowClosed&) {
    Say("closed");
    return 0;
  } catch (const platform::RuntimeError& error) {
    Say("error " + std::to_string(error.number));
    return 3;
  }
}
