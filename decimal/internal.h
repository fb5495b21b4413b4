// Helpers shared by the library's sources; not part of its interface.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

// Digit characters are worked eight at a time as machine words, the first
// character in the lowest byte.
static_assert(std::endian::native == std::endian::little, "the digit chunks assume a little-endian machine");

// The digit value of a character: 0 to 9 for "0" to "9", 0 for anything else.
inline int DigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// Eight characters loaded into a machine word are all "0" to "9".
inline bool AllDigits(uint64_t chunk) {
  return ((chunk & 0xF0F0F0F0F0F0F0F0) | (((chunk + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ==
         0x3333333333333333;
}

// The character in byte k of a loaded chunk (byte 0 is the first character).
inline char ByteOf(uint64_t chunk, int k) { return static_cast<char>((chunk >> (8 * k)) & 0xFF); }

// The first n (below 8) characters at p loaded into a machine word, zero
// above; built in a register, so a following word load does not wait.
inline uint64_t LoadPartial(const char* p, long n) {
  uint64_t chunk = 0;
  for (long k = 0; k < n; ++k) chunk |= static_cast<uint64_t>(static_cast<uint8_t>(p[k])) << (8 * k);
  return chunk;
}

// x is in canonical form already (DecimalNormalize would leave it as it is).
bool IsCanonical(const std::string& x);

// The parts of a canonical text; "0" has no digits at all.
struct CanonicalView {
  bool negative;
  const char* int_digits;
  int int_count;
  const char* frac_digits;
  int frac_count;
};

// True, with the parts of x in view, when x is canonical.
bool ReadCanonical(const std::string& x, CanonicalView& view);

// Takes one key through the host hook; true when it is the abort key.
bool AbortKeyPressed();

// Sounds the low error tone through the host hook.
void SoundToneLow();

// Exact products and quotients of digit texts (non-digits read as 0).

// A digit text held as up to two pieces of other texts (a number's integer
// and fraction digits, without the point between them), read as one.
struct DigitRun {
  const char* first;
  int first_count;
  const char* second;
  int second_count;

  int size() const { return first_count + second_count; }
  char at(int k) const { return k < first_count ? first[k] : second[k - first_count]; }
};

inline DigitRun WholeText(const std::string& x) { return {x.data(), static_cast<int>(x.size()), nullptr, 0}; }

// c := a * b written in exactly a.size() + b.size() digits (leading zeros kept).
void MultiplyDigits(const DigitRun& a, const DigitRun& b, std::string& c);

// The first `count` digits of a (padded with zeros past its end) divided by
// b: the quotient is appended to q as exactly `count` digits and, when r is
// given, r becomes the remainder without leading zeros ("0" for none).
// False, with q and r untouched, when b is zero.
bool DivideDigits(const DigitRun& a, const DigitRun& b, int count, std::string& q, std::string* r);
