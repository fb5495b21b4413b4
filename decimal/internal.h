// Helpers shared by the library's sources; not part of its interface.
#pragma once

#include <string>

// The digit value of a character: 0 to 9 for "0" to "9", 0 for anything else.
inline int DigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// Takes one key through the host hook; true when it is the abort key.
bool AbortKeyPressed();

// Sounds the low error tone through the host hook.
void SoundToneLow();
