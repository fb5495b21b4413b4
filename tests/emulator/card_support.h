// Working the card slot in tests: a click on the slot, then the card number on the keypad.
#pragma once

#include <functional>
#include <string_view>

#include "emulator_fixture.h"

class CardSlotTest : public EmulatorTest {
 protected:
  // Pushes a left click on the keypad cell that carries the code, held for `reads` polls.
  void PushKeypad(char code, int reads = 1) {
    for (int row = 1; row <= 25; ++row) {
      const std::size_t at = machine().KeypadClickMap[row].find(code);
      if (at != std::string::npos) {
        host().PushMouse(row, static_cast<int>(at) + 1, 1, reads);
        return;
      }
    }
    ADD_FAILURE() << "no keypad cell carries " << code;
  }

  // A click on the card slot followed by one keypad click per character ("R" OK, "X" cancel, "C"
  // CE); the clicks after them are pushed by `more` before the pass runs.
  void CardKey(
      std::string_view keypad, const std::function<void()>& more = [] {}) {
    int row = 0;
    int column = 0;
    ASSERT_TRUE(FindCell(";", row, column));
    host().PushMouse(row, column, 1, 1);
    for (char code : keypad) PushKeypad(code);
    more();
    emulator_->Pass();
  }
};
