// Test access to the emulator's subroutines that no key reaches on its own yet (the menu's tape actions)
// or whose arguments no key passes (a tape line that does not advance the paper).
#pragma once

#include "emulator/emulator.h"

struct EmulatorTestAccess {
  static void PrintTapeLine(Emulator& e, const std::string& line, int16_t no_advance, int16_t ink) {
    e.PrintTapeLine(line, no_advance, ink);
  }
  static void ErrorLamp(Emulator& e, bool on) { e.ErrorLamp(on); }
  static void ResetTape(Emulator& e, int16_t no_debug) { e.ResetTape(no_debug); }
  static void ViewTapeFiles(Emulator& e, int16_t no_debug) { e.ViewTapeFiles(no_debug); }
  static void DrawDialogBox(Emulator& e, const std::string& title) { e.DrawDialogBox(title); }
  static void ToneLow(Emulator& e) { e.ToneLow(); }
};
