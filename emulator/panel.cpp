// The front panel (lamps, switch texts, decimal wheel, timer), the wheel and lock keys, the
// configuration dialog and the small screen helpers the dialogs share.
#include <string>

#include "emulator/emulator.h"
#include "emulator/key_codes.h"
#include "platform/text/print_format.h"

namespace {

using platform::LineEnd;

constexpr std::string_view kTimerMask = "#,###,###.### ";

// Trims only blanks. Empty or all-blank text gives an empty view.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

// Text that is still too long after trimming keeps its last width characters: ("12345", 3) gives
// "345". Shorter text is padded with blanks on the left: ("7", 3) gives "  7".
std::string RightJustify(std::string_view text, int width) {
  const std::string_view trimmed = Trim(text);
  const std::size_t size = static_cast<std::size_t>(width);
  if (trimmed.size() >= size) return std::string(trimmed.substr(trimmed.size() - size));
  return std::string(size - trimmed.size(), ' ') + std::string(trimmed);
}

// Keeps the first width characters when the trimmed text is too long, and pads with blanks on the
// right otherwise.
std::string LeftJustify(std::string_view text, int width) {
  const std::string_view trimmed = Trim(text);
  const std::size_t size = static_cast<std::size_t>(width);
  if (trimmed.size() >= size) return std::string(trimmed.substr(0, size));
  return std::string(trimmed) + std::string(size - trimmed.size(), ' ');
}

// ZeroPad(7, 3) gives "007". Too many digits keep the last width of them, so ZeroPad(1234, 3)
// gives "234".
std::string ZeroPad(int n, int width) {
  const std::string digits = std::to_string(n);
  const std::size_t size = static_cast<std::size_t>(width);
  if (digits.size() >= size) return digits.substr(digits.size() - size);
  return std::string(size - digits.size(), '0') + digits;
}

// Unlike RightJustify, this neither trims nor keeps the end: too long a text keeps its first width
// characters.
std::string RightAlign(std::string_view text, int width) {
  const std::size_t size = static_cast<std::size_t>(width);
  if (text.size() >= size) return std::string(text.substr(0, size));
  return std::string(size - text.size(), ' ') + std::string(text);
}

void Emulator::StatusPanel() {
  Machine& m = machine_;
  const int wheel = m.DecimalWheel;
  // The wheel window shows the neighbours of the current value, wrapping at 16 positions. Wheel 0
  // shows 1 on row 19 and 15 on row 21.
  const int next = wheel < 15 ? wheel + 1 : 0;
  const int previous = wheel >= 1 ? wheel - 1 : (wheel == 0 ? 15 : 0);

  page_.SetColours(9, 5);
  page_.Locate(19, 59);
  page_.PrintNumberMask("##", next, LineEnd::kEnd);
  page_.Locate(21, 59);
  page_.PrintNumberMask("##", previous, LineEnd::kEnd);
  page_.SetColours(15, 5);
  page_.Locate(20, 59);
  page_.PrintNumberMask("##", wheel, LineEnd::kEnd);

  page_.SetColours(15, 0);
  page_.Locate(14, 39);
  page_.PrintTextMask("\\ \\", m.RecordProgramSwitch, LineEnd::kEnd);
  page_.Locate(14, 45);
  page_.PrintTextMask("\\ \\", m.PrintProgramSwitch, LineEnd::kEnd);
  page_.Locate(14, 51);
  page_.PrintTextMask("\\    \\", m.KeyboardLock, LineEnd::kEnd);

  // PrintMask is built from 24 '#' characters. The point goes at index 23 minus the wheel, and a
  // '#' is prepended to make 25 characters. With wheel 2 the point lands at index 22, leaving two
  // '#' after it. Wheel 0 has no point.
  m.PrintMask = std::string(24, '#');
  if (wheel != 0) {
    const int position = 24 - wheel;
    if (position >= 1 && position <= 24) m.PrintMask[static_cast<std::size_t>(position - 1)] = '.';
  }
  m.PrintMask = "#" + m.PrintMask;

  BusyWait(0.3f);
}

void Emulator::ReadyLamp(bool on) {
  page_.Locate(14, 59);
  if (on) {
    // When switched on, the lamp shows dark grey instead of green while an error is pending.
    page_.SetColours(machine_.ErrorState != 0 ? 8 : 2, 0);
  } else {
    page_.SetColours(26, 2);
  }
  page_.Print(std::string(8, kFullBlock));
  page_.SetColours(7, 0);
}

void Emulator::ErrorLamp(bool on) {
  page_.Locate(14, 67);
  if (on) {
    page_.SetColours(12, 0);
    // Lighting the error lamp also stops a running program.
    machine_.Running = kFalse;
  } else {
    page_.SetColours(8, 0);
  }
  page_.Print(std::string(4, kFullBlock));
  page_.SetColours(7, 0);
}

void Emulator::ShowTimer() {
  page_.SetColours(15, 4);
  page_.Locate(25, 60);
  page_.Print("Timer ");
  // A time too long for the mask keeps its overflow mark but stays in its field: on the bottom row a
  // longer text would scroll the whole screen.
  page_.Print(
      platform::FormatNumberMask(kTimerMask, machine_.SimulatedTime / 1000).substr(0, kTimerMask.size()));
  page_.SetColours(7, 0);
}

// The title bar starts with two blanks at column 24, and the X at row 14, column 52 is the cell
// that ConfigurationDialog waits for. The body is 30 columns wide on rows 15 to 18, with the
// shadow on row 20.
void Emulator::DrawDialogBox(const std::string& title) {
  page_.SetColours(15, 2);
  page_.Locate(14, 24);
  page_.Print("  ");
  page_.PrintTextMask("\\" + std::string(26, ' ') + "\\", title, LineEnd::kEnd);
  page_.Locate(14, 52);
  page_.Print("X", LineEnd::kEnd);

  page_.SetColours(7, 1);
  const std::string body = kBoxVertical + std::string(28, ' ') + kBoxVertical;
  for (int row = 15; row <= 18; ++row) {
    page_.Locate(row, 24);
    page_.Print(body);
    DrawShadowRight(7, 1);
  }
  page_.Locate(19, 24);
  page_.Print(kBoxUpRight + std::string(28, kBoxHorizontal) + kBoxUpLeft);
  DrawShadowRight(7, 1);
  DrawShadowBelow(20, 26, 29);
  page_.SetColours(7, 1);
}

// Reprints the two cells right of the cursor in dark grey on black, keeping their characters. It
// relies on the cursor standing just after the printed line, and restores the given colours
// afterwards.
void Emulator::DrawShadowRight(int foreground, int background) {
  page_.SetColours(8, 0);
  const int row = page_.CursorRow();
  const int column = page_.CursorColumn();
  std::string cells;
  cells += static_cast<char>(page_.CharacterAt(row, column));
  cells += static_cast<char>(page_.CharacterAt(row, column + 1));
  page_.Print(cells);
  page_.SetColours(foreground, background);
}

void Emulator::DrawShadowBelow(int row, int column, int n) {
  page_.SetColours(8, 0);
  std::string cells;
  // Covers n+1 cells, from column to column+n.
  for (int i = 0; i <= n; ++i) cells += static_cast<char>(page_.CharacterAt(row, column + i));
  page_.Locate(row, column);
  page_.Print(cells);
}

void Emulator::PaintAttributes(int first_row, int last_row, int first_column, int last_column,
                               int attribute) {
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = first_column; column <= last_column; ++column) {
      // Each screen cell is a character byte followed by its attribute byte, so offset +1 changes
      // only the colour. The rectangle includes both of its ends.
      page_.WriteByte(platform::CellOffset(row, column) + 1, static_cast<std::uint8_t>(attribute));
    }
  }
}

void Emulator::ToneLow() { host_.Tone(60, 1); }

void Emulator::ToneHigh() { host_.Tone(600, 0.5); }

void Emulator::FlushKeyboard() {
  while (!host_.TakeKey().empty()) {
  }
}

void Emulator::WheelDown() {
  int wheel = machine_.DecimalWheel - 1;
  // Wraps from 0 to 15. The overflow limit is recomputed before the panel redraws the wheel and
  // print mask.
  if (wheel < 0) wheel = 15;
  machine_.DecimalWheel = static_cast<int16_t>(wheel);
  ComputeOverflowLimit();
  StatusPanel();
}

void Emulator::WheelUp() {
  int wheel = machine_.DecimalWheel + 1;
  // Wraps from 15 to 0, the mirror of WheelDown.
  if (wheel >= 16) wheel = 0;
  machine_.DecimalWheel = static_cast<int16_t>(wheel);
  ComputeOverflowLimit();
  StatusPanel();
}

void Emulator::LockKey() {
  // Any text other than "UNLOCK" becomes "UNLOCK". KeyExecutor derives KeyboardUnlocked from this
  // text at the next key.
  machine_.KeyboardLock = machine_.KeyboardLock == "UNLOCK" ? "LOCK" : "UNLOCK";
  StatusPanel();
}

void Emulator::ConfigurationDialog() {
  const Machine& m = machine_;
  MouseFunction(2);
  page_.Save(kScreenCopy);
  DrawDialogBox("CONFIGURAZIONE 32/64bit");
  MouseFunction(1);
  page_.SetColours(7, 1);

  page_.Locate(15, 26);
  page_.Print(std::string("Tipo Tastiera     : ") + (m.ItalianKeyboard != kFalse ? "IT" : "US"),
              LineEnd::kEnd);
  page_.Locate(16, 26);
  page_.Print(std::string("File Debug        : ") + (m.NoDebug == kTrue ? "NO" : "SI"), LineEnd::kEnd);
  page_.Locate(17, 26);
  page_.Print("Stampante esterna : " +
                  (m.ExternalPrinter == kFalse ? std::string("Nessuna") : "LPT" + m.PrinterPort + ":"),
              LineEnd::kEnd);
  page_.Locate(18, 26);
  page_.Print(std::string("Suono             : ") + (m.SoundEnabled != kFalse ? "SI" : "NO"), LineEnd::kEnd);

  // The dialog only shows the settings. Keys do not close it; only the left button alone on the X
  // cell does.
  do {
    ReadMouseStatus();
  } while (!(m.MouseRegisters.bx == 1 && m.MouseRow == 14 && m.MouseColumn == 52));

  page_.SetColours(7, 0);
  // The pointer is hidden while the saved screen is restored, matching the hide before the save.
  MouseFunction(2);
  page_.Restore(kScreenCopy);
  MouseFunction(1);
}
