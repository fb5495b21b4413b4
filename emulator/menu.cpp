// The drop-down menu over the name plate, the two menu actions that hand over to the tape files,
// and the general reset with its warning box.
#include <array>
#include <string>

#include "emulator/emulator.h"
#include "emulator/key_codes.h"
#include "platform/text/print_format.h"

namespace {

using platform::LineEnd;

constexpr int kMenuColumn = 60;
// A menu text shows its first 16 characters, blank-padded.
constexpr std::string_view kMenuItemMask = "\\              \\";

// The name plate under the menu: rows 2 to 5 one text in dark grey on black; rows 6 to 10 a frame
// part in light grey on brown, then a text in dark grey on black.
constexpr std::array<std::string_view, 4> kNamePlateTop{
    " Programma 101   Ol",
    "i Programma 101   O",
    "ti Programma 101   ",
    "tti Programma 101  ",
};
constexpr std::string_view kNamePlateFrameTop = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr std::string_view kNamePlateFrameSide = "            \xB3";
constexpr std::array<std::string_view, 5> kNamePlateBottom{
    "ma 101 ", "mma 101", "amma 10", "ramma 1", "ramma 1",
};

}  // namespace

void Emulator::OpenMenu() {
  Machine& m = machine_;
  platform::CheckedTable<std::string, 1, 25> map;
  // The click map is read before anything is drawn: one that cannot be read leaves the screen, the
  // arrow and ClickMap as they were.
  ReadClickMap("form\\p101-1.frm", map);

  page_.SetColours(1, 7);
  for (int item = 1; item <= 7; ++item) {
    page_.Locate(item + 1, kMenuColumn);
    page_.Print(kBoxVertical + std::string(" ") + platform::FormatTextMask(kMenuItemMask, m.MenuItems[item]) +
                kBoxVertical);
    DrawShadowRight(1, 7);
  }
  page_.Locate(9, kMenuColumn);
  page_.Print(kBoxUpRight + std::string(17, kBoxHorizontal) + kBoxUpLeft, LineEnd::kEnd);
  DrawShadowBelow(10, 62, 18);
  page_.WriteByte(platform::CellOffset(1, 77), static_cast<std::uint8_t>(kArrowUp));
  m.ClickMap = map;
}

void Emulator::CloseMenu() {
  platform::CheckedTable<std::string, 1, 25> map;
  ReadClickMap("form\\p101.frm", map);
  DrawNamePlate();
  page_.WriteByte(platform::CellOffset(1, 77), static_cast<std::uint8_t>(kArrowDown));
  machine_.ClickMap = map;
}

void Emulator::DrawNamePlate() {
  page_.SetColours(8, 0);
  for (std::size_t i = 0; i < kNamePlateTop.size(); ++i) {
    page_.Locate(static_cast<int>(i) + 2, kMenuColumn);
    page_.Print(kNamePlateTop[i], LineEnd::kEnd);
  }
  for (std::size_t i = 0; i < kNamePlateBottom.size(); ++i) {
    page_.Locate(static_cast<int>(i) + 6, kMenuColumn);
    page_.SetColours(7, 6);
    page_.Print(i == 0 ? kNamePlateFrameTop : kNamePlateFrameSide);
    page_.SetColours(8, 0);
    page_.Print(kNamePlateBottom[i], LineEnd::kEnd);
  }
}

void Emulator::WithMenuRowMarked(int row, const std::function<void()>& steps) {
  PaintAttributes(row, row, 61, 77, 7);
  platform::WithCleanUp(steps, [&] { PaintAttributes(row, row, 61, 77, 113); });
}

void Emulator::TapeFilesKey() { ViewTapeFiles(machine_.NoDebug); }

void Emulator::FreshTapeKey() { ResetTape(machine_.NoDebug); }

void Emulator::GeneralReset() {
  Machine& m = machine_;
  MouseFunction(2);
  page_.Save(kScreenCopy);
  DrawResetBox("  AVVISO");

  for (std::string& reg : m.RegisterSet) reg = "0";
  m.InstructionPointer = 1;
  m.RegisterRExtension = "0";
  m.ProgramInRegisters = kFalse;
  m.SimulatedTime = 0;
  m.ErrorState = 0;
  m.ProgramMemory.Fill("");
  m.ProgramLength = 0;

  BusyWait(0.4f);
  page_.Restore(kScreenCopy);
  ShowTimer();
  ErrorLamp(false);
  m.InstructionComplete = kTrue;
  m.EntryDigits.clear();
  m.RecordProgramSwitch = "OFF";
  m.PrintProgramSwitch = "OFF";
  m.KeyboardLock = "UNLOCK";
  StatusPanel();
  MouseFunction(1);
}

void Emulator::DrawResetBox(const std::string& title) {
  page_.SetColours(15, 2);
  page_.Locate(14, 24);
  page_.PrintTextMask("\\" + std::string(26, ' ') + "\\", title, LineEnd::kEnd);

  const std::string side(1, kBoxVertical);
  page_.SetColours(7, 1);
  for (int row = 15; row <= 17; ++row) {
    page_.Locate(row, 24);
    page_.Print(side + std::string(26, ' ') + side);
    DrawShadowRight(7, 1);
  }
  page_.Locate(16, 24);
  page_.Print(side + " RESET IN CORSO ....      " + side);
  DrawShadowRight(7, 1);
  page_.Locate(18, 24);
  page_.Print(kBoxUpRight + std::string(26, kBoxHorizontal) + kBoxUpLeft);
  DrawShadowRight(7, 1);
  DrawShadowBelow(19, 26, 27);
  page_.SetColours(7, 1);
}
