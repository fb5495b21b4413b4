// Named code-page-437 bytes of the emulator: key codes that are no printable ASCII, and the drawing
// characters of the panel, dialogs and menu. The operation codes of program steps (kArrowUp,
// kArrowDown, kArrowUpDown, kDiamond, kDivide, kRoot) come from the step notation.
#pragma once

#include "emulator/step_notation.h"

inline constexpr char kSun = '\x0F';       // configuration dialog key
inline constexpr char kPound = '\x9C';     // fresh paper tape (menu)
inline constexpr char kIntegral = '\xF5';  // simulated time back to 0 (menu)
inline constexpr char kEscape = '\x1B';

inline constexpr char kFullBlock = '\xDB';  // lamps
inline constexpr char kBoxVertical = '\xB3';
inline constexpr char kBoxHorizontal = '\xC4';
inline constexpr char kBoxUpRight = '\xC0';   // bottom-left corner
inline constexpr char kBoxUpLeft = '\xD9';    // bottom-right corner
inline constexpr char kBoxDownLeft = '\xBF';  // top-right corner

// The key sound sets, tested as substrings (so the empty key code belongs to both).
inline constexpr char kResetSoundCodes[] = "rpktO";
inline constexpr char kKeySoundCodes[] = "0123456789.NbABCDEFRSVWYZ/\x04*\x18\x19\x17L+-x\xF6\xFB";
