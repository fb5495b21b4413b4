/*
 * Drives the window tests from outside. Process starts a program with posix_spawn and a merged
 * environment, then reads its standard output line by line through a pipe, each read bounded by a
 * deadline. RunCommand and FindWindow use Process to run xdotool. Screenshots come from XGetImage
 * on one shared Xlib connection, retried until the window is viewable, and are decoded into Image
 * through the visual's colour masks. StillScreenshot repeats captures until the raw bytes stop
 * changing, and the remaining helpers send a close request, write a helper script or configuration
 * file, or save a PNG.
 */
#include "window_test_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

// The test's own environment, which Process copies into the child's before adding the requested
// variables.
extern char** environ;

namespace window_test {
namespace {

// Swallows the errors XGetImage raises while a window is unmapped or being resized, so Xlib's
// default handler does not end the test process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Builds the null-terminated char* array that spawn calls take, with each pointer aimed into a
// string of texts; texts must outlive the array and stay unchanged while it is used.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The X display of the tests; opened once.
Display* TestDisplay() {
  // Initialized on the first call only; if that fails the static stays null, and every later call
  // throws again.
  static Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw std::runtime_error("no X display (run the window tests under xvfb-run)");
  return display;
}

// Counts the trailing zero bits of a colour mask, which is the shift that brings the channel down
// to bit 0: 0xFF0000 gives 16 and 0x00FF00 gives 8. A zero mask gives 0.
int Shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Lets unique_ptr free a captured image with XDestroyImage, which releases the image's pixel data
// along with it.
struct XImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using Capture = std::unique_ptr<XImage, XImageDeleter>;

// The window's pixels as the X server sends them.
Capture CaptureWindow(unsigned long window) {
  Display* display = TestDisplay();
  XImage* shot = nullptr;
  // A window that is not mapped yet, or that the program resizes between the two requests, makes
  // the capture fail with BadMatch: asked again a little later, it succeeds.
  for (int attempt = 0; shot == nullptr && attempt < 50; ++attempt) {
    // Up to 50 tries 100 ms apart, so about five seconds before giving up.
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) throw std::runtime_error("no such window");
    // An unmapped window is not asked for its pixels: shot stays null and the loop tries again.
    if (attributes.map_state != IsViewable) continue;
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                     static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // XSync makes the server answer, so that any error reaches IgnoreXError before the previous
    // handler is restored; otherwise the error could arrive later under the default handler.
    XSync(display, False);
    XSetErrorHandler(previous);
  }
  if (shot == nullptr) throw std::runtime_error("XGetImage failed");
  return Capture(shot);
}

// Byte for byte: bits that carry no colour can only make two equal pictures differ.
bool SameCapture(const XImage& a, const XImage& b) {
  return a.width == b.width && a.height == b.height && a.bytes_per_line == b.bytes_per_line &&
         std::memcmp(a.data, b.data, static_cast<std::size_t>(a.bytes_per_line) * a.height) == 0;
}

// Reads each pixel with XGetPixel, which hides the image's byte order and bits per pixel, then
// masks and shifts each channel. With red_mask 0xFF0000, the pixel 0x123456 gives red 0x12, green
// 0x34 and blue 0x56. Pixels are stored row by row at y * width + x, the index Image::At reads.
Image Decode(XImage& shot) {
  Image image;
  image.width = shot.width;
  image.height = shot.height;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  int red_shift = Shift(shot.red_mask);
  int green_shift = Shift(shot.green_mask);
  int blue_shift = Shift(shot.blue_mask);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      unsigned long pixel = XGetPixel(&shot, x, y);
      image.pixels[static_cast<std::size_t>(y) * image.width + x] = {
          static_cast<std::uint8_t>((pixel & shot.red_mask) >> red_shift),
          static_cast<std::uint8_t>((pixel & shot.green_mask) >> green_shift),
          static_cast<std::uint8_t>((pixel & shot.blue_mask) >> blue_shift)};
    }
  }
  return image;
}

}  // namespace

Process::Process(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                 const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& error_file) {
  int pipe_ends[2];
  // O_CLOEXEC keeps both ends out of the child except for the write end duplicated onto its
  // standard output, since dup2 clears the flag on the copy. A stray copy of the write end would
  // keep the pipe open, and the reader would never see the end.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::map<std::string, std::string> variables;
  // Entries without '=' are dropped, and the given variables then replace any inherited variable
  // of the same name.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : environment) variables[name] = value;
  std::vector<std::string> environment_texts;
  // std::map hands the child its environment sorted by name.
  for (const auto& [name, value] : variables) environment_texts.push_back(name + "=" + value);
  std::vector<std::string> argument_texts = arguments;
  std::vector<char*> argv = Pointers(argument_texts);
  std::vector<char*> envp = Pointers(environment_texts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  if (!error_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_file.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
  }
  // File actions run in the order they were added, so a relative error_file is opened from the
  // test's directory before the child moves to `directory`.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t every_signal;
  sigfillset(&every_signal);
  posix_spawnattr_setsigdefault(&attributes, &every_signal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  int failed = posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end at once, so that reads see end of file when the child and
  // everything that inherited its standard output have ended.
  close(pipe_ends[1]);
  output_ = pipe_ends[0];
  if (failed != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + arguments[0]);
  }
}

Process::~Process() {
  if (pid_ > 0 && !ended_) {
    // SIGKILL cannot be caught, and waitpid reaps the child so that no zombie remains.
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (output_ >= 0) close(output_);
}

// Returns true once at least one whole line has been added to lines_, and false at the deadline,
// at end of file or on an error. Bytes after the last newline wait in pending_: reading "ab\ncd"
// adds "ab" and keeps "cd" for a later call. The time left is recomputed on each pass, so a poll
// or read interrupted by a signal is retried within the same deadline.
bool Process::ReadMore(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd request{output_, POLLIN, 0};
    int ready = poll(&request, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    ssize_t count = read(output_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(count));
    bool whole_line = false;
    // Moves every complete line out of pending_; the newline itself is dropped.
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      lines_.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      whole_line = true;
    }
    if (whole_line) return true;
  }
}

// Scans from next_line_ the lines not yet handed out; skipped lines stay in lines_ for Transcript.
// The empty prefix matches any line and so yields the next one. Text that never gets a newline is
// never returned.
std::optional<std::string> Process::LineStartingWith(const std::string& prefix,
                                                     std::chrono::milliseconds patience) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    while (next_line_ < lines_.size()) {
      const std::string& line = lines_[next_line_++];
      if (line.starts_with(prefix)) return line;
    }
    if (!ReadMore(deadline)) return std::nullopt;
  }
}

std::string Process::Transcript() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text + pending_;
}

// Polls every 10 ms with WNOHANG instead of blocking, so the deadline holds. Once the child is
// reaped, ended_ and status_ keep the result: later calls return it at once, and the destructor
// leaves the process alone.
std::optional<int> Process::Wait(std::chrono::milliseconds patience) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  while (!ended_) {
    pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) {
      ended_ = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  if (!WIFEXITED(status_)) return std::nullopt;
  return WEXITSTATUS(status_);
}

// Reads lines until the command closes its output, waiting up to kPatience for each, then reaps
// it. A nonzero exit code, a timeout and a death by signal all throw, because an empty optional
// also compares unequal to 0. A last line without a newline is not part of the result.
std::string RunCommand(const std::vector<std::string>& arguments) {
  Process command(arguments, std::filesystem::current_path());
  std::string output;
  while (auto line = command.LineStartingWith("", kPatience)) output += *line + "\n";
  std::optional<int> code = command.Wait();
  if (code != 0) throw std::runtime_error("command failed: " + arguments[0]);
  return output;
}

unsigned long FindWindow(const std::string& title, unsigned long other) {
  if (other == 0) {
    // --sync makes xdotool wait until such a window exists; stoul reads the first id and stops at
    // the newline.
    std::string output = RunCommand({"xdotool", "search", "--sync", "--limit", "1", "--name", title});
    return std::stoul(output);
  }
  unsigned long found = 0;
  // Repeats the search until a window with the title other than `other` is listed; when several
  // are, the last one listed wins. Empty lines are skipped, and each search is reaped before the
  // next one starts.
  Eventually([&] {
    // Ends with status 1 while no window has the title.
    Process search({"xdotool", "search", "--name", title}, std::filesystem::current_path());
    while (auto line = search.LineStartingWith("")) {
      if (!line->empty() && std::stoul(*line) != other) found = std::stoul(*line);
    }
    search.Wait();
    return found != 0;
  });
  if (found == 0) throw std::runtime_error("no second window named " + title);
  return found;
}

bool SameImage(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

Image Screenshot(unsigned long window) { return Decode(*CaptureWindow(window)); }

// Compares each new capture byte for byte with the picture shown so far. A change restarts the
// clock, and a picture unchanged for `quiet` is decoded and returned; with 700 ms and 20 ms pauses
// that takes some thirty unchanged looks in a row. The deadline is checked after the comparison,
// so a picture that has just become still on the last look is still returned.
std::optional<Image> StillScreenshot(unsigned long window, std::chrono::milliseconds quiet,
                                     std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  Capture shown = CaptureWindow(window);
  // Counted from the end of the look that first saw the picture, which is no earlier than its
  // drawing.
  auto shown_since = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(20ms);
    Capture now = CaptureWindow(window);
    const auto looked = std::chrono::steady_clock::now();
    if (!SameCapture(*now, *shown)) {
      shown = std::move(now);
      shown_since = looked;
    } else if (looked - shown_since >= quiet) {
      return Decode(*shown);
    }
    if (looked > deadline) return std::nullopt;
  }
}

std::pair<int, int> WindowSize(unsigned long window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(TestDisplay(), window, &attributes) == 0)
    throw std::runtime_error("no such window");
  return {attributes.width, attributes.height};
}

// Packs the pixels as RGB triples in row order, three bytes per pixel, so each row is width * 3
// bytes, the stride stbi_write_png is given.
void SavePng(const Image& image, const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes;
  for (const platform::Rgb& pixel : image.pixels) {
    bytes.insert(bytes.end(), {pixel.red, pixel.green, pixel.blue});
  }
  stbi_write_png(file.c_str(), image.width, image.height, 3, bytes.data(), image.width * 3);
}

void RequestClose(unsigned long window) {
  Display* display = TestDisplay();
  // Zero-initialized, so the unused fields of the message are zero. A WM_PROTOCOLS message
  // carrying WM_DELETE_WINDOW in its first data word is the window manager's request, and the
  // client decides whether to close.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask, the event goes to the client that created the window. XFlush sends it at
  // once, since no reply is awaited that would flush Xlib's buffer.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

// The script moves into the directory, creates "started" and checks every 0.05 s, ending when
// "done" appears or "started" is gone. owner_all gives mode 0700, so the test user can run it.
std::filesystem::path WriteWaitingEditor(const std::filesystem::path& directory) {
  const std::filesystem::path editor = directory / "editor.sh";
  std::ofstream(editor) << "#!/bin/sh\ncd '" << directory.string()
                        << "'\ntouch started\nwhile [ -e started ] && [ ! -e done ]; do sleep 0.05; done\n";
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  return editor;
}

// The returned variables limit the sound library to its ALSA backend and point it at the
// configuration written here, whose device name matches no ALSA device.
std::map<std::string, std::string> NoSoundDevice(const std::filesystem::path& directory) {
  const std::filesystem::path configuration = directory / "alsoft.conf";
  std::ofstream(configuration) << "[alsa]\ndevice = no-such-pcm\n";
  return {{"ALSOFT_DRIVERS", "alsa"}, {"ALSOFT_CONF", configuration.string()}};
}

// Runs through RunCommand, so a failing xdotool windowclose throws like any failed command.
void DestroyWindow(unsigned long window) { RunCommand({"xdotool", "windowclose", std::to_string(window)}); }

}  // namespace window_test
