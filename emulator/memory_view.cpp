// Two windows over the whole calculator screen, opened from the menu: the memory view (registers,
// instruction pointer and the 120 program steps, constants and reference steps in colours of their
// own) and the ten help pages.
#include <algorithm>
#include <array>
#include <string>

#include "emulator/emulator.h"
#include "emulator/key_codes.h"

namespace {

constexpr int kMemoryViewRow = 3;
constexpr int kHelpRow = 4;
constexpr int kLastHelpPage = 9;

// Where each register is shown: screen row, foreground colour (on blue), field start and width.
// Every value ends at column 32.
struct RegisterRow {
  int index;
  int row;
  int foreground;
  int column;
  int width;
};
constexpr std::array<RegisterRow, 13> kRegisterRows{{
    {kRegM, 3, 15, 9, 24},
    {kRegA, 5, 15, 8, 25},
    {kRegR, 7, 15, 9, 24},
    {kRegB, 9, 15, 9, 24},
    {kRegBSlash, 10, 15, 9, 24},
    {kRegC, 11, 14, 9, 24},
    {kRegCSlash, 12, 14, 9, 24},
    {kRegD, 13, 15, 9, 24},
    {kRegDSlash, 14, 15, 9, 24},
    {kRegE, 15, 14, 9, 24},
    {kRegESlash, 16, 14, 9, 24},
    {kRegF, 17, 15, 9, 24},
    {kRegFSlash, 18, 15, 9, 24},
}};

// Step colours, on light grey.
constexpr int kStepColour = 4;
constexpr int kConstantColour = 12;
constexpr int kReferenceColour = 9;
constexpr int kRegisterAreaColour = 0;

// The last mouse status was the left button alone on the cell.
bool IsClick(const Machine& m, int row, int column) {
  return m.MouseRegisters.bx == 1 && m.MouseRow == row && m.MouseColumn == column;
}

}  // namespace

void Emulator::OpenFullWindow(int menu_row) {
  MouseFunction(2);
  WithMenuRowMarked(menu_row, [&] {
    BusyWait(0.4f);
    page_.SetPalette(3, 3);
    // The window does not open: the calculator keeps its own colours.
    platform::WithCleanUp([&] { page_.Save(kScreenCopy); }, [&] { page_.SetPalette(3, 63); });
  });
}

void Emulator::CloseFullWindow(int menu_row) {
  MouseFunction(2);
  page_.SetPalette(3, 63);
  page_.Restore(kScreenCopy);
  PaintAttributes(menu_row, menu_row, 61, 77, 113);
  MouseFunction(1);
}

void Emulator::ShowPointerAndCloseFullWindow(int menu_row) {
  // The pointer may be hidden by the opening or by an arrow click; the closing steps hide it once
  // more, so it is shown first to come back visible. Showing a shown pointer changes nothing.
  MouseFunction(1);
  CloseFullWindow(menu_row);
}

bool Emulator::WindowCloseRequested() {
  if (!host_.TakeKey().empty()) return true;
  ReadMouseStatus();
  return IsClick(machine_, 1, 79);
}

void Emulator::MemoryView() {
  OpenFullWindow(kMemoryViewRow);
  // A background that cannot be read, or any later failure, still gives the calculator screen back.
  platform::WithCleanUp(
      [&] {
        page_.Load("schermi\\p101mem.bld");
        PrintMemoryRegisters();
        PrintMemorySteps();
        page_.SetColours(7, 0);
        MouseFunction(1);
        // Only a key pressed while the view is shown closes it.
        FlushKeyboard();
        while (!WindowCloseRequested()) {
        }
      },
      [&] { ShowPointerAndCloseFullWindow(kMemoryViewRow); });
  CloseFullWindow(kMemoryViewRow);
}

void Emulator::PrintMemoryRegisters() {
  const Machine& m = machine_;
  for (const RegisterRow& reg : kRegisterRows) {
    page_.SetColours(reg.foreground, 1);
    page_.Locate(reg.row, reg.column);
    page_.Print(RightAlign(m.RegisterSet[static_cast<std::size_t>(reg.index)], reg.width));
  }
  page_.SetColours(15, 1);
  page_.Locate(24, 9);
  page_.Print("Instruction Pointer: " + ZeroPad(std::clamp<int>(m.InstructionPointer, 0, 120), 3));
}

void Emulator::PrintMemorySteps() {
  const Machine& m = machine_;
  int colour = kStepColour;
  bool in_constant = false;
  for (int n = 1; n <= 120; ++n) {
    std::string text = m.ProgramMemory[n];
    if (!text.empty() && text[0] == 'M') text.erase(0, 1);

    if (text.starts_with(kConstantStart)) {
      colour = kConstantColour;
      in_constant = true;
    } else if (in_constant && !text.empty() && (text[0] == 'D' || text[0] == 'E')) {
      in_constant = false;  // the step that ends the constant still shows in its colour
    }
    if (!in_constant && !text.empty() &&
        std::string_view("VWYZ").find(text.back()) != std::string_view::npos &&
        std::string_view("ABEF").find(text[0]) != std::string_view::npos) {
      colour = kReferenceColour;
    }
    // The first steps of the register areas D, E and F are marked when empty.
    if (text.empty() && (n == 59 || n == 83 || n == 107)) {
      text = "___";
      colour = kRegisterAreaColour;
    }

    const int column = (n - 1) / 24 + 1;
    const std::string cell = "   " + text;
    page_.SetColours(colour, 7);
    page_.Locate(n - 24 * (column - 1) + 1, 9 * column + 30);
    page_.Print(std::string_view(cell).substr(cell.size() - 3));
    if (!in_constant) colour = kStepColour;
  }
}

void Emulator::HelpViewer() {
  OpenFullWindow(kHelpRow);
  // Only a key pressed while the pages are shown closes them.
  FlushKeyboard();
  // A page that cannot be read still gives the calculator screen back.
  platform::WithCleanUp([&] { TurnHelpPages(); }, [&] { ShowPointerAndCloseFullWindow(kHelpRow); });
  CloseFullWindow(kHelpRow);
}

void Emulator::TurnHelpPages() {
  int help_page = 0;
  for (;;) {
    if (!host_.TakeKey().empty()) {
      // The pointer is hidden here (by the opening or by the arrow click); the closing steps hide it
      // once more, so it is shown first to come back visible.
      MouseFunction(1);
      return;
    }
    page_.Load("schermi\\p101hlp" + std::to_string(help_page) + ".bld");
    MouseFunction(1);
    for (;;) {
      if (WindowCloseRequested()) return;
      const Machine& m = machine_;
      if (IsClick(m, 2, 80) && page_.CharacterAt(2, 80) == kArrowUp) {
        help_page = std::max(help_page - 1, 0);
        break;
      }
      if (IsClick(m, 25, 80) && page_.CharacterAt(25, 80) == kArrowDown) {
        help_page = std::min(help_page + 1, kLastHelpPage);
        break;
      }
    }
    MouseFunction(2);
    BusyWait(0.3f);
  }
}
