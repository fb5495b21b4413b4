/*
 * Implements the scripted test host. The script setters fill queues of mouse states and keys. The
 * Host calls drain those queues, move a virtual clock that wraps each day, and log every request
 * as a text event. Status reads, key takes, timer reads and delays all pass through Poll first, so
 * a closed window or failing frames stop them before any script is used. Typed-key entries sit in
 * the mouse script in push order and move into the key queue when a status read reaches them,
 * which keeps keys and mouse states in the order they were pushed.
 */
#include "platform/scripted_host.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <sstream>

#include "platform/files/files.h"
#include "platform/process/shell.h"
#include "platform/runtime_error.h"

namespace platform {

namespace {

// One turn of the clock; AdvanceClock keeps clock_ within [0, 86400).
constexpr double kSecondsPerDay = 86400.0;

// Joins the parts with single spaces through operator<<, so numbers print in the stream's default
// format. The fold writes a space before every part but the first: Words("move", 3, 4) gives "move
// 3 4", and an empty last part leaves a trailing space.
template <typename... Parts>
std::string Words(const Parts&... parts) {
  std::ostringstream text;
  bool first = true;
  ((text << (first ? "" : " ") << parts, first = false), ...);
  return text.str();
}

// True only when the path exists and is a regular file; a missing path and a directory both give
// false.
bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void ScriptedHost::PushMouse(int row, int column, int buttons, int reads) {
  // Out-of-range input is clamped rather than refused: PushMouse(0, 999, 1, 0) becomes row 1, the
  // last column, one read. The empty typed text marks the entry as a mouse state.
  row = std::clamp(row, 1, Page().Rows());
  column = std::clamp(column, 1, kPageColumns);
  mouse_script_.push_back({buttons, row, column, std::max(reads, 1), ""});
}

void ScriptedHost::PushKeys(std::string_view keys) {
  // Each byte becomes its own one-character key, so a two-byte key such as an arrow needs PushKey
  // instead.
  for (char key : keys) keys_.emplace_back(1, key);
}

void ScriptedHost::PushKey(std::string key) { keys_.push_back(std::move(key)); }

void ScriptedHost::PushLaterKeys(std::string_view keys) {
  // These keys wait in their own queue until Idle moves them into keys_.
  for (char key : keys) later_keys_.emplace_back(1, key);
}

void ScriptedHost::PushTypedKeys(std::string_view keys) {
  // ReadMouse tells this entry from a mouse state only by its non-empty typed text.
  mouse_script_.push_back({0, 1, 1, 0, std::string(keys)});
}

void ScriptedHost::SetClock(double seconds_since_midnight) {
  // Resetting to 0 and then advancing wraps the value the same way AdvanceClock does:
  // SetClock(90000) gives 3600, and SetClock(-1) gives 86399.
  clock_ = 0;
  AdvanceClock(seconds_since_midnight);
}

void ScriptedHost::AdvanceClock(double seconds) {
  // fmod keeps the sign of its first operand, which is why the next line is needed: at 100,
  // advancing by -200 gives -100, and adding a day gives 86300.
  clock_ = std::fmod(clock_ + seconds, kSecondsPerDay);
  if (clock_ < 0) clock_ += kSecondsPerDay;
}

void ScriptedHost::SetEnvironment(std::string name, std::string value) {
  environment_[std::move(name)] = std::move(value);
}

std::size_t ScriptedHost::CountEvents(std::string_view prefix) const {
  return static_cast<std::size_t>(
      std::count_if(events_.begin(), events_.end(), [prefix](const std::string& event) {
        // substr clips to the event's length, so a shorter event simply compares unequal. An empty
        // prefix counts every event.
        return std::string_view(event).substr(0, prefix.size()) == prefix;
      }));
}

void ScriptedHost::Record(std::string event) {
  events_.push_back(std::move(event));
  // The event is stored before the throw so the failing call still shows in Events(). The prefix
  // is cleared first, so only the first matching event fails.
  if (!out_of_memory_at_.empty() && events_.back().starts_with(out_of_memory_at_)) {
    out_of_memory_at_.clear();
    throw std::bad_alloc();
  }
}

void ScriptedHost::ThrowIfClosed() const {
  if (closed_) throw WindowClosed{};
}

void ScriptedHost::Poll() const {
  // The closed check comes first, so a closed window throws WindowClosed even while frames are set
  // to fail.
  ThrowIfClosed();
  if (frames_fail_) Fail(kOutOfMemory, "window");
}

void ScriptedHost::PumpEvents() { Poll(); }

void ScriptedHost::Idle() {
  ThrowIfClosed();
  // Later keys come in only when no ordinary key is left. After the swap, later_keys_ holds the
  // old, empty queue. With neither queue holding keys, the window is marked closed so that every
  // later poll throws too.
  if (keys_.empty() && !later_keys_.empty()) {
    keys_.swap(later_keys_);
    return;
  }
  if (keys_.empty()) {
    closed_ = true;
    throw WindowClosed{};
  }
}

std::string ScriptedHost::TakeKey() {
  Poll();
  // An empty queue yields an empty key. The window closes only with close-when-idle on and nothing
  // left in the mouse script or later keys, and typed entries still in the script count as left.
  if (keys_.empty()) {
    if (close_when_idle_ && mouse_script_.empty() && later_keys_.empty()) {
      closed_ = true;
      throw WindowClosed{};
    }
    return "";
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

MouseStatus ScriptedHost::ReadMouse() {
  Poll();
  // Typed entries at the front are moved into the key queue before a state is answered. Keys
  // pushed after a state therefore arrive at the read that follows that state's last read.
  while (!mouse_script_.empty() && !mouse_script_.front().typed.empty()) {
    PushKeys(mouse_script_.front().typed);
    mouse_script_.pop_front();
  }
  if (mouse_script_.empty()) {
    if (close_when_idle_ && keys_.empty() && later_keys_.empty()) {
      closed_ = true;
      throw WindowClosed{};
    }
    // Once the script is used up, the reply is no button at the last reported position.
    return {0, last_mouse_.x, last_mouse_.y};
  }
  MouseState& state = mouse_script_.front();
  // On a graphics page, integer division gives the top-left pixel of the cell. On the text page
  // each cell is 8 by 8 pixels, so row 3, column 5 gives (32, 16).
  if (graphics_width_ > 0) {
    last_mouse_ = {state.buttons, (state.column - 1) * graphics_width_ / kPageColumns,
                   (state.row - 1) * graphics_height_ / Page().Rows()};
  } else {
    last_mouse_ = {state.buttons, (state.column - 1) * 8, (state.row - 1) * 8};
  }
  // Each read uses up one of the state's reads, and the state is dropped after its last one.
  if (--state.reads == 0) mouse_script_.pop_front();
  return last_mouse_;
}

float ScriptedHost::Timer() {
  Poll();
  // The reading is taken before the clock advances, so the first read after SetClock sees the set
  // time. With the 1 ms default step, 400 reads move the clock 0.4 s.
  float reading = TimerReading(clock_);
  AdvanceClock(timer_read_step_);
  return reading;
}

void ScriptedHost::Delay(double seconds) {
  Poll();
  // A zero or negative delay leaves the clock where it is.
  if (seconds > 0) AdvanceClock(seconds);
}

void ScriptedHost::RunCommand(std::string_view command, std::string_view file) {
  // The command is recorded before anything can fail. The failure check comes first, so with both
  // flags set nothing runs.
  Record(Words("run", command, file));
  if (commands_fail_) Fail(kFileNotFound);
  if (commands_run_) RunAndWait(command, file);
}

std::string ScriptedHost::Environment(std::string_view name) {
  auto found = environment_.find(name);
  // An unset name gives an empty string, just as a variable set to empty does.
  return found == environment_.end() ? "" : found->second;
}

void ScriptedHost::SetTitle(std::string_view title) {
  title_ = title;
  Record(Words("title", title));
}

void ScriptedHost::OpenGraphicsPage(int width, int height) {
  // Written with an x between the sizes, for example "graphics 640x480".
  Record("graphics " + std::to_string(width) + "x" + std::to_string(height));
  graphics_width_ = width;
  graphics_height_ = height;
}

void ScriptedHost::ShowPicture(std::string_view file) {
  Record(Words("picture", file));
  // The picture is logged before the check, so a missing file still appears in Events() and then
  // fails with kFileNotFound.
  if (!IsFile(ResolvePath(file))) Fail(kFileNotFound);
}

void ScriptedHost::MoveWindow(int x, int y) { Record(Words("move", x, y)); }

void ScriptedHost::LoadFont(std::string_view file, int size, std::string_view style) {
  Record(Words("font", file, size, style));
}

void ScriptedHost::ShowTextPage() {
  Record("text-page");
  // Zero width sends ReadMouse back to 8-pixel text cells.
  graphics_width_ = 0;
  graphics_height_ = 0;
}

long ScriptedHost::OpenSound(const std::string& path, std::string_view options) {
  // Handles count up from 1 and are used only for existing files. A missing file gets handle 0 and
  // no entry in sound_files_.
  long handle = IsFile(path) ? next_sound_++ : 0;
  if (handle > 0) sound_files_[handle] = path;
  Record(Words("sound-open", handle, path, options));
  return handle;
}

void ScriptedHost::SetSoundVolume(long handle, double level) { Record(Words("sound-volume", handle, level)); }

void ScriptedHost::PlaySound(long handle) { Record(Words("sound-play", handle, sound_files_[handle])); }

void ScriptedHost::CloseSound(long handle) {
  Record(Words("sound-close", handle, sound_files_[handle]));
  // The entry is erased only after recording, so the close event still names the file.
  sound_files_.erase(handle);
}

void ScriptedHost::StartTone(double frequency, double length) { Record(Words("tone", frequency, length)); }

void ScriptedHost::StartBeep() { Record("beep"); }

}  // namespace platform
