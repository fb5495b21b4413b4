// Exact arithmetic on numbers held as decimal text.
//
// A number is a text: an optional "-", decimal digits, at most one "." and
// fraction digits. Operands may also carry leading zeros, trailing zeros, a
// trailing point, one leading blank in place of a plus sign, or "-0"; the
// empty text counts as zero where an operation says so. Canonical form has
// no leading zeros, no trailing fraction zeros, no trailing point, writes
// zero as "0" and a value below one as ".5"; display form writes "0.5".
//
// Calling conventions:
// - A `std::string&` parameter is in-out or out; every rewrite of an operand
//   listed here is part of the contract, and there are no others. Callers
//   that pass a constant copy it first. The texts of one call are distinct
//   variables.
// - Lengths, positions and exponents are 16-bit; texts stay below 32,768
//   characters. Inputs are not checked.
// - An impossible operation (a zero divisor, an even root of a negative
//   number, the logarithm of a non-positive number) gives `DecimalErrorText`
//   as its result and returns normally.
// - Results are cut, never rounded, except by `DecimalRound`.
// - The long loops (roots, exponential, logarithms) take one key per step
//   through the key hook; `AbortKey` ends the loop with the value reached,
//   any other key is consumed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// ---- Settings (module state, start-up values as initial values) ----------

// Working precision: `DecimalTruncate` keeps DecimalPrecision + 1
// characters; quotient digit counts and the series build on it. Raised only
// for the duration of a division, exponential or logarithm call.
extern int16_t DecimalPrecision;
// A key equal to this ends the long loops early (Esc).
extern std::string AbortKey;
// Start value of texts built digit by digit and of cleared cache slots.
extern std::string EmptyText;
// Result text of an impossible operation ("error! ", 7 characters).
extern std::string DecimalErrorText;

// The constant cache: 15 slots, empty at start. Only `DecimalConstantCache`
// and the constants it serves (e, ln 10, ln 2) touch them; the slots below
// hold those three.
inline constexpr int16_t kDecimalSlotCount = 15;
inline constexpr int16_t kDecimalSlotE = 10;
inline constexpr int16_t kDecimalSlotLn10 = 11;
inline constexpr int16_t kDecimalSlotLn2 = 12;
extern std::array<std::string, kDecimalSlotCount> DecimalConstants;

// ---- Host hooks (set once by a program; defaults do nothing) -------------

// Takes one key from the keyboard queue; returns "" when none is pending.
void DecimalSetKeyHook(std::function<std::string()> take_key);
// Sounds the low error tone (a cache slot outside 0 to 14).
void DecimalSetToneLowHook(std::function<void()> tone_low);

// ---- Text forms ----------------------------------------------------------

// x becomes its canonical form; a leading blank and the zeros after it stay.
void DecimalNormalize(std::string& x);
// x becomes its display form: canonical, with "0" before a leading point.
void DecimalDisplayForm(std::string& x);

// -1, 0 or 1 by the text comparison of values. Both operands are rewritten:
// a point appended where there is none, the shorter one padded on the right
// with "0" to the length of the other.
int DecimalCompare(std::string& a, std::string& b);
// DecimalCompare(a, b) == -1, with its rewrites.
bool DecimalLess(std::string& a, std::string& b);
// DecimalCompare(a, b) == 1, with its rewrites.
bool DecimalGreater(std::string& a, std::string& b);
// The two texts are identical character for character (5 and 5.0 differ).
bool DecimalEqual(const std::string& a, const std::string& b);

// Every character is "0", "-", "." or a blank (the empty text is zero).
bool DecimalIsZero(const std::string& x);
// The first character is "-".
bool DecimalIsNegative(const std::string& x);
// -1 when the first character is "-" (so for "-0"), else 1.
int16_t DecimalSign(const std::string& x);
// x contains no ".".
bool DecimalIsInteger(const std::string& x);
// The last character's digit value is even (non-digits and "" read as 0).
bool DecimalIsEven(const std::string& x);
// The last character is an odd digit.
bool DecimalIsOdd(const std::string& x);

// One leading "-" removed.
void DecimalAbs(std::string& x);
// A leading "-" removed, else "-" put in front ("0" gives "-0").
void DecimalNegate(std::string& x);
// x cut toward zero at its point; unchanged when it has no point.
void DecimalIntPart(std::string& x);
// x from its point on (point included, sign dropped); "0" without a point.
void DecimalFracPart(std::string& x);
// x cut to its first DecimalPrecision + 1 characters, whatever they are.
void DecimalTruncate(std::string& x);
// x multiplied by ten to the power n, exactly, in canonical form; a leading
// blank stays only where it stays the first character (see below).
void DecimalShift(std::string& x, int16_t n);

// x becomes its mantissa digits (no sign, point or leading zeros; a leading
// blank stays as a first, zero digit), e the exponent of the first digit,
// s the sign 1 or -1. Trailing zeros are removed when strip is not 0.
void DecimalToMantissa(std::string& x, int16_t& e, int16_t& s, int16_t strip);
// The mantissa digits m with exponent e and sign s become canonical text.
// A leading blank of m stays in front of a non-negative value whose point
// comes after it; one that would land after the point or behind the sign
// becomes the digit 0 it reads as, and the zeros in front then go.
void DecimalFromMantissa(std::string& m, int16_t e, int16_t s);
// Length of m minus e minus 1: the digits after the point when m is
// written out with exponent e (negative left of the units place).
int16_t MantissaFracDigits(const std::string& m, int16_t e);

// Prepares x for column arithmetic: leading blanks, sign and leading zeros
// removed, a point always present; len, point (position from 1) and sign
// (1 or -1) describe the result.
void DecimalParse(std::string& x, int16_t& len, int16_t& point, int16_t& sign);
// Leading "0"s removed, then a trailing point; "" becomes "0".
void DecimalStripLeadingZeros(std::string& x);
// Trailing "0"s removed (never the first character), then a trailing
// point; "" becomes "0". Does not look for a point.
void DecimalStripTrailingZeros(std::string& x);
// The larger of a and b (a when equal).
int16_t MaxInteger(int16_t a, int16_t b);

// ---- Addition and subtraction --------------------------------------------

// c := a + b, exact, canonical. a and b come back canonical with their
// leading blanks gone; the negative operand of a mixed-sign pair keeps its
// "-" (so "-0" stays "-0" there).
void DecimalAdd(std::string& a, std::string& b, std::string& c);
// c := a - b, exact, canonical. a and b come back canonical with their
// leading blanks gone; a negative b with a non-negative a keeps its "-".
void DecimalSubtract(std::string& a, std::string& b, std::string& c);
// x := x + n at the units digit of a non-negative unsigned text; fraction
// digits untouched; a result below zero becomes "0". n = 0 changes nothing.
void DecimalAddSmall(std::string& x, int16_t n);

// ---- Multiplication and division -----------------------------------------

// c := a * b, exact, canonical. When b is zero or +-10^k, a and b are
// untouched (and a leading blank of a stays in c where DecimalShift keeps
// it); otherwise both come
// back as DecimalNormalize of their text.
void DecimalMultiply(std::string& a, std::string& b, std::string& c);
// c := a / b cut after DecimalPrecision + (digits of b) quotient digits
// (at least the integer digits), canonical; a zero b gives DecimalErrorText.
// Operand rewrites as for DecimalMultiply.
void DecimalDivide(std::string& a, std::string& b, std::string& c);
// q := integer part of a / b (toward zero, signed); r := the remainder
// |a| - |q||b| scaled by ten to the number of fraction digits of b as
// written, cut to an integer, unsigned. a and b come back as
// DecimalNormalize of their text. A zero b: q := DecimalErrorText, b := "0",
// a and r untouched.
void DecimalDivideRem(std::string& a, std::string& b, std::string& q, std::string& r);
// q as in DecimalDivideRem; the remainder is dropped.
void DecimalIntDivide(std::string& a, std::string& b, std::string& q);
// x := 1 / x through DecimalDivide (DecimalErrorText for a zero x).
void DecimalReciprocal(std::string& x);

// Digit texts (non-digits read as 0). c := a * b, b of at most 8 characters.
void DecimalMultiplyShort(const std::string& a, const std::string& b, std::string& c);
// Digit texts. c := a * b in exactly len(a) + len(b) digits.
void DecimalMultiplyLong(const std::string& a, const std::string& b, std::string& c);
// Digit texts. q := the DecimalPrecision quotient digits of a (padded with
// zeros) divided by b, b of at most 8 characters and not zero; r := the
// final remainder.
void DecimalDivideShort(const std::string& a, const std::string& b, std::string& q, std::string& r);
// The same for a divisor of 9 or more digits (no blanks).
void DecimalDivideLong(const std::string& a, const std::string& b, std::string& q, std::string& r);

// ---- Powers, roots, rounding, print mask ---------------------------------

// r := a to the power of the integer part of n; n is cut to its integer
// part in place. A negative power gives the cut quotient 1 / a^|n|.
void DecimalIntPower(std::string& a, std::string& n, std::string& r);
// r := x to the power y; an integer y through DecimalIntPower, otherwise
// exp(y ln x).
void DecimalPower(std::string& x, std::string& y, std::string& r);
// r := the n-th root of x by Newton's iteration from x itself; the 0th root
// is 1, an even root of a negative x gives DecimalErrorText. Ends early on
// AbortKey with the iterate reached.
void DecimalRoot(std::string& x, std::string& n, std::string& r);
// x rounded half up on the magnitude at `places` (1 or more: decimals; -1
// units, -2 tens, ...); places 0 only cuts x by DecimalTruncate.
void DecimalRound(std::string& x, int16_t places);
// x (left in display form) laid into the print mask: the integer part
// right-aligned in the width before the mask's point, the fraction cut or
// zero-padded to the width after it; x whole when too wide for the mask.
std::string FormatToMask(std::string& x, const std::string& mask);

// ---- Exponential, logarithms, constant cache -----------------------------

// r := e to the power x by its series, cut to DecimalPrecision + 1
// characters; e itself (x the text "1") is served from the cache.
void DecimalExp(std::string& x, std::string& r);
// r := ln x by its series, cut; DecimalErrorText when x is not above 0.
// ln 10 and ln 2 (x the text "10" or "2") are served from the cache.
void DecimalLn(std::string& x, std::string& r);
// r := log of x to the base; base "-1" gives exp(x), a zero base ln x, a
// negative base DecimalErrorText.
void DecimalLog(std::string& x, std::string& base, std::string& r);
// r := the remainder of DecimalDivideRem(a, b).
void DecimalMod(std::string& a, std::string& b, std::string& r);
// mode 0: x := the slot's text; 1: the slot := x; 2: slots 0 to 9 emptied;
// other modes nothing. A slot outside 0 to 14 only sounds the low tone.
void DecimalConstantCache(std::string& x, int16_t slot, int16_t mode);
