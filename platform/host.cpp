/*
 * Implements the parts of Host that every host shares: the mouse show counter, waiting for keys,
 * bookkeeping of sound handles, range checks for tones, and line input on the TextPage. Device
 * work goes to the virtual calls of the concrete host. WaitKey is the common wait loop: it pumps
 * events, takes a key and otherwise idles, so LineInput and ClosingPrompt can throw WindowClosed
 * through it. SoundOpen records each handle it returns in sounds_, and volume, play and close fail
 * with error 5 for any handle not recorded there.
 */
#include "platform/host.h"

#include <climits>
#include <cmath>

#include "platform/files/files.h"
#include "platform/runtime_error.h"

namespace platform {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kTicksPerSecond = 18.2;
constexpr double kBeepFrequency = 783.99;
constexpr double kBeepSeconds = 0.2;
constexpr double kBeepPause = 0.25;
constexpr std::size_t kLongestInput = 255;

}  // namespace

float TimerReading(double seconds_since_midnight) {
  double seconds = std::fmod(seconds_since_midnight, kSecondsPerDay);
  // fmod keeps the sign of its dividend, so -10 s comes out as -10 and is moved to 86390 s.
  if (seconds < 0) seconds += kSecondsPerDay;
  // The small margin keeps a time on a tick boundary (3600 s) from falling one tick short.
  return static_cast<float>(std::floor(seconds * kTicksPerSecond + 1e-9) / kTicksPerSecond);
}

std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string line;
  for (int k = 1; k < argc; ++k) {
    // The blank goes before every argument after the first, so there is no trailing blank:
    // {"prog", "a", "b"} gives "a b", and argc of 1 or less gives "".
    if (k > 1) line += ' ';
    line += argv[k];
  }
  return line;
}

MouseResetAnswer Host::MouseReset() {
  pointer_counter_ = -1;
  return {-1, 2};
}

void Host::MouseShow() {
  if (pointer_counter_ < 0) ++pointer_counter_;
}

void Host::MouseHide() {
  // The guard keeps repeated hides from overflowing the int.
  if (pointer_counter_ > INT_MIN) --pointer_counter_;
}

std::string Host::WaitKey() {
  for (;;) {
    PumpEvents();
    std::string key = TakeKey();
    if (!key.empty()) return key;
    Idle();
  }
}

long Host::SoundOpen(std::string_view file, std::string_view options) {
  long handle = OpenSound(ResolvePath(file), options);
  // Only positive answers are recorded; a negative answer from the host is returned as 0, the same
  // as a failed open.
  if (handle > 0) sounds_.insert(handle);
  return handle > 0 ? handle : 0;
}

void Host::SoundVolume(long handle, double level) {
  // Written as a negated range test so that a NaN level, which fails every comparison, is rejected
  // too.
  if (!sounds_.contains(handle) || !(level >= 0.0 && level <= 1.0)) Fail(kIllegalFunctionCall);
  SetSoundVolume(handle, level);
}

void Host::SoundPlay(long handle) {
  if (!sounds_.contains(handle)) Fail(kIllegalFunctionCall);
  PlaySound(handle);
}

void Host::SoundClose(long handle) {
  // 0 is what SoundOpen returns when an open fails, so closing it is accepted without any check.
  if (handle == 0) return;
  if (!sounds_.contains(handle)) Fail(kIllegalFunctionCall);
  sounds_.erase(handle);
  CloseSound(handle);
}

void Host::Beep() {
  // The caller is held for the tone itself and then for the wait that follows it.
  StartBeep();
  Delay(kBeepSeconds + kBeepPause);
}

// The length is in ticks: 0.2 s × 18.2 gives 3.64 ticks.
void Host::StartBeep() { StartTone(kBeepFrequency, kBeepSeconds * kTicksPerSecond); }

void Host::Tone(double frequency, double length) {
  if (!(frequency >= 37 && frequency <= 32767) || !(length >= 0 && length <= 65535))
    Fail(kIllegalFunctionCall);
  // A length of 0 passes the check but starts no tone.
  if (length > 0) StartTone(frequency, length);
}

void Host::ShowGraphicsPage(int width, int height) {
  if (width <= 0 || height <= 0) Fail(kIllegalFunctionCall);
  page_.MarkGraphicsShown();
  OpenGraphicsPage(width, height);
}

std::string Host::LineInput(std::string_view prompt) {
  page_.Print(prompt);
  page_.Print("? ");
  std::string typed;
  struct Cell {
    int row;
    int column;
  };
  std::vector<Cell> echoed;
  for (;;) {
    std::string key = WaitKey();
    if (key == "\r") break;
    if (key == "\b") {
      if (typed.empty()) continue;
      typed.pop_back();
      // typed and echoed grow and shrink together, so echoed is never empty here. The cell of the
      // last echoed character is blanked and the cursor is put back on it.
      Cell cell = echoed.back();
      echoed.pop_back();
      page_.WriteByte(CellOffset(cell.row, cell.column), ' ');
      page_.Locate(cell.row, cell.column);
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && typed.size() < kLongestInput) {
      typed += key;
      page_.Print(key);
      // Print leaves the cursor after the character, so the cell where the character was echoed is
      // one column to the left.
      echoed.push_back({page_.CursorRow(), page_.CursorColumn() - 1});
    }
  }
  page_.Print("", LineEnd::kEnd);
  return typed;
}

void Host::ClosingPrompt(Files& files) {
  files.CloseAll();
  int bottom = page_.Rows();
  page_.Locate(bottom, 1);
  page_.Print(std::string(kPageColumns, ' '));
  page_.Locate(bottom, 1);
  page_.Print("Press any key to continue");
  PumpEvents();
  // Keys already waiting are discarded, so a key pressed before the prompt appeared does not
  // answer it.
  while (!TakeKey().empty()) {
  }
  WaitKey();
}

}  // namespace platform
