// Helpers shared by the library's sources; not part of its interface.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Digit characters are worked eight at a time as machine words, the first
// character in the lowest byte.
static_assert(std::endian::native == std::endian::little, "the digit chunks assume a little-endian machine");

// Eight "0" characters as one chunk.
inline constexpr uint64_t kZeroChunk = 0x3030303030303030;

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

// ---- Base 10^8 limbs, least significant first ------------------------------

inline constexpr uint32_t kLimbBase = 100000000;
inline constexpr int kLimbDigits = 8;
inline constexpr uint32_t kPowersOfTen[kLimbDigits + 1] = {1,      10,      100,      1000,     10000,
                                                           100000, 1000000, 10000000, 100000000};

// Eight digit characters, the first the most significant, as a number.
inline uint32_t ParseDigitChunk(uint64_t chunk) {
  chunk -= kZeroChunk;
  chunk = (chunk * 10) + (chunk >> 8);
  chunk = (((chunk & 0x000000FF000000FF) * 0x000F424000000064) +
           (((chunk >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
          32;
  return static_cast<uint32_t>(chunk);
}

// Eight characters as a number, as ParseDigitChunk; a character that is not
// a digit reads as 0.
inline uint32_t ParseEight(uint64_t chunk) {
  if (AllDigits(chunk)) return ParseDigitChunk(chunk);
  uint32_t value = 0;
  for (int k = 0; k < kLimbDigits; ++k)
    value = value * 10 + static_cast<uint32_t>(DigitValue(ByteOf(chunk, k)));
  return value;
}

// The eight digit characters of a limb, leading zeros included, as a chunk.
// The limb is split into two halves of four digits, each half into two
// pairs, each pair into two digits, all lanes of one machine word at a time.
inline uint64_t FormatEight(uint32_t limb) {
  const uint64_t halves = (limb / 10000) | (static_cast<uint64_t>(limb % 10000) << 32);
  const uint64_t high_pairs = ((halves * 10486) >> 20) & 0x0000007F0000007F;
  const uint64_t pairs = ((halves - 100 * high_pairs) << 16) | high_pairs;
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
  return (((pairs - 10 * tens) << 8) | tens) + kZeroChunk;
}

// The chunks of two limbs: out[0] gets the first's, out[1] the second's.
inline void FormatTwo(uint32_t first, uint32_t second, uint64_t* out) {
#if defined(__SSE2__)
  // As FormatEight, in the lanes of one vector: each limb into two halves of
  // four digits, each half into two pairs, each pair into two digits.
  const __m128i limbs = _mm_set_epi64x(second, first);
  const __m128i high = _mm_srli_epi64(_mm_mul_epu32(limbs, _mm_set1_epi32(static_cast<int>(0xD1B71759))), 45);
  const __m128i low = _mm_sub_epi32(limbs, _mm_mul_epu32(high, _mm_set1_epi32(10000)));
  const __m128i halves = _mm_packs_epi32(_mm_or_si128(high, _mm_slli_epi64(low, 32)), _mm_setzero_si128());
  const __m128i high_pairs = _mm_srli_epi16(_mm_mulhi_epu16(halves, _mm_set1_epi16(5243)), 3);
  // The multipliers are hidden from the compiler, which would otherwise
  // spell these two multiplications out as longer chains of shifts and adds.
  __m128i hundred = _mm_set1_epi16(100);
  __m128i ten = _mm_set1_epi16(10);
  asm("" : "+x"(hundred), "+x"(ten));
  const __m128i low_pairs = _mm_sub_epi16(halves, _mm_mullo_epi16(high_pairs, hundred));
  const __m128i pairs = _mm_unpacklo_epi16(high_pairs, low_pairs);
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
  const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, ten));
  const __m128i digits = _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits);
#else
  out[0] = FormatEight(first);
  out[1] = FormatEight(second);
#endif
}

// The number of digits of a non-zero limb.
inline int DigitCount(uint32_t limb) {
  int count = 1;
  while (count < kLimbDigits && limb >= kPowersOfTen[count]) ++count;
  return count;
}

// x := x * factor (factor at most 10^8); returns the carry out of the top limb.
uint32_t MultiplyBySmall(uint32_t* x, size_t n, uint32_t factor);
// x := x / divisor (not zero, below 10^8); returns the remainder.
uint32_t DivideBySmall(uint32_t* x, size_t n, uint32_t divisor);
// x := x / divisor (not zero, below 10^16); returns the remainder.
uint64_t DivideByWide(uint32_t* x, size_t n, uint64_t divisor);
// q := u / v (un - n + 1 limbs), u := u mod v (its first n limbs). v has at
// least two limbs and a non-zero top limb, which it loses (v is scaled); u
// has un >= n limbs and room for one more.
void DivideByLimbs(uint32_t* u, size_t un, uint32_t* v, size_t n, uint32_t* q);
// w := u * v, written in exactly nu + nv limbs.
void MultiplyLimbs(const uint32_t* u, size_t nu, const uint32_t* v, size_t nv, uint32_t* w);

// ---- Digit texts (non-digits read as 0) -------------------------------------

// c := a * b written in exactly a.size() + b.size() digits (leading zeros kept).
void MultiplyDigits(const std::string& a, const std::string& b, std::string& c);

// The first `count` digits of a (padded with zeros past its end) divided by
// b: the quotient is appended to q as exactly `count` digits and, when r is
// given, r becomes the remainder without leading zeros ("0" for none).
// False, with q and r untouched, when b is zero.
bool DivideDigits(const std::string& a, const std::string& b, int count, std::string& q, std::string* r);

// Takes one key through the host hook; true when it is the abort key.
bool AbortKeyPressed();

// Sounds the low error tone through the host hook.
void SoundToneLow();
