// Helpers shared by the library's sources; not part of its interface.
#pragma once

#include <string>

// The digit value of a character: 0 to 9 for "0" to "9", 0 for anything else.
inline int DigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// x is in canonical form already (DecimalNormalize would leave it as it is).
bool IsCanonical(const std::string& x);

// Takes one key through the host hook; true when it is the abort key.
bool AbortKeyPressed();

// Sounds the low error tone through the host hook.
void SoundToneLow();

// Exact products and quotients of digit texts (non-digits read as 0).

// c := a * b written in exactly la + lb digits (leading zeros kept).
void MultiplyDigits(const char* a, int la, const char* b, int lb, std::string& c);

// The first `count` digits of a (padded with zeros past its end) divided by
// b: the quotient is appended to q as exactly `count` digits and, when r is
// given, r becomes the remainder without leading zeros ("0" for none).
// False, with q and r untouched, when b is zero.
bool DivideDigits(const char* a, int la, const char* b, int lb, int count, std::string& q, std::string* r);
