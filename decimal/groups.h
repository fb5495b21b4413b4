// Canonical texts read and written as groups of eight digits lined up at the
// point: the working form of the arithmetic on canonical operands. Internal
// to the library.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "decimal/internal.h"

// The shape of a canonical text split at its point into groups of eight
// digit characters: the integer digits in groups that end at the point (the
// leftmost padded with "0" in front), the fraction digits in groups that
// begin after it (the last padded with "0" behind). Group 0 is the
// rightmost, so two numbers' groups line up column for column once their
// fraction groups do. Zero has no groups.
struct Groups {
  int count;
  int frac;
  bool negative;
};

// Room for the groups of a text of n characters.
inline size_t GroupRoom(size_t n) { return n / kLimbDigits + 2; }

namespace groups_detail {

constexpr uint64_t kHighBits = 0x8080808080808080;

// The byte index of the first character of a loaded chunk that is not a
// digit, or 8: a byte is flagged when it is 0x3A or above (or has its high
// bit set) or its low seven bits are below 0x30.
inline int FirstNonDigit(uint64_t chunk) {
  const uint64_t low = chunk & 0x7F7F7F7F7F7F7F7F;
  const uint64_t above = ((low + 0x4646464646464646) | chunk) & kHighBits;
  const uint64_t below = ~(low + 0x5050505050505050) & kHighBits;
  const uint64_t flagged = above | below;
  return flagged == 0 ? 8 : __builtin_ctzll(flagged) / 8;
}

inline uint64_t Load(const char* p) {
  uint64_t chunk;
  std::memcpy(&chunk, p, sizeof chunk);
  return chunk;
}

// Reads the text [begin, end), which is at least eight characters long or
// has eight readable bytes on either side; every load stays inside that. Each group is handed to sink(index,
// chunk), its first character in the lowest byte.
template <typename Sink>
inline bool ReadLong(const char* begin, const char* end, Groups& groups, Sink&& sink) {
  const char* p = begin;
  groups.negative = *p == '-';
  p += groups.negative ? 1 : 0;
  if (p == end) return false;
  if (*p == '0') {
    groups.count = groups.frac = 0;
    return end - begin == 1;
  }
  // The point, or the end: the first character after p that is not a digit.
  const char* point = p;
  for (;;) {
    const long left = end - point;
    if (left >= kLimbDigits) {
      const int k = FirstNonDigit(Load(point));
      point += k;
      if (k < kLimbDigits) break;
    } else {
      // The last characters, at the bottom of the word loaded from end - 8
      // shifted down; the zero bytes shifted in count as non-digits.
      if (left > 0) point += FirstNonDigit(Load(end - kLimbDigits) >> (8 * (kLimbDigits - left)));
      break;
    }
  }
  const unsigned int_count = static_cast<unsigned>(point - p);
  unsigned frac_count = 0;
  if (point != end) {
    if (*point != '.' || point + 1 == end || end[-1] == '0') return false;
    frac_count = static_cast<unsigned>(end - point - 1);
  } else if (int_count == 0) {
    return false;
  }
  const int frac_groups = static_cast<int>((frac_count + kLimbDigits - 1) / kLimbDigits);
  const int int_groups = static_cast<int>((int_count + kLimbDigits - 1) / kLimbDigits);
  groups.frac = frac_groups;
  groups.count = frac_groups + int_groups;

  // Fraction groups from the point on; the last one, taken from the word
  // that ends the text, is padded with "0" behind.
  const char* q = point + 1;
  for (int g = frac_groups - 1; g > 0; --g, q += kLimbDigits) {
    const uint64_t chunk = Load(q);
    if (!AllDigits(chunk)) return false;
    sink(g, chunk);
  }
  if (frac_groups > 0) {
    const int n = static_cast<int>(end - q);
    const uint64_t last =
        n == kLimbDigits ? Load(q)
                         : (Load(end - kLimbDigits) >> (8 * (kLimbDigits - n))) | (kZeroChunk << (8 * n));
    if (!AllDigits(last)) return false;
    sink(0, last);
  }
  // Integer groups from the point back; the first one, taken from the word
  // that begins the text, is padded with "0" in front.
  q = point;
  const int top = groups.count - 1;
  for (int g = frac_groups; g < top; ++g, q -= kLimbDigits) sink(g, Load(q - kLimbDigits));
  if (int_groups > 0) {
    const int n = static_cast<int>(q - p);
    const int offset = static_cast<int>(p - begin);
    const uint64_t chunk = n == kLimbDigits ? Load(p)
                                            : ((Load(begin) >> (8 * offset)) << (8 * (kLimbDigits - n))) |
                                                  (kZeroChunk >> (8 * n));
    sink(top, chunk);
  }
  return true;
}

}  // namespace groups_detail

// True, with x's groups handed to sink(index, chunk), when x is canonical
// (DecimalNormalize would leave it as it is).
template <typename Sink>
inline bool ReadGroups(const std::string& x, Groups& groups, Sink&& sink) {
  if (x.size() >= kLimbDigits) return groups_detail::ReadLong(x.data(), x.data() + x.size(), groups, sink);
  if (x.empty()) return false;
  // A short text is read from a copy with room around it, so the same
  // whole-word loads serve.
  char padded[3 * kLimbDigits] = {};
  std::memcpy(padded + kLimbDigits, x.data(), x.size());
  return groups_detail::ReadLong(padded + kLimbDigits, padded + kLimbDigits + x.size(), groups, sink);
}

namespace groups_detail {

// c := the n characters at text. Texts of 16 to 64 characters, the common
// results, are copied in 16-byte pieces from both ends, which may overlap.
inline void CopyText(const char* text, size_t n, std::string& c) {
  c.resize(n);
  char* out = c.data();
  if (n < 16 || n > 64) {
    std::memcpy(out, text, n);
    return;
  }
  char piece[16];
  const size_t half = n > 32 ? 32 : 16;
  for (size_t k = 0; k < half; k += 16) {
    std::memcpy(piece, text + k, 16);
    std::memcpy(out + k, piece, 16);
    std::memcpy(piece, text + n - half + k, 16);
    std::memcpy(out + n - half + k, piece, 16);
  }
}

}  // namespace groups_detail

// Where results are laid out, eight characters a store, before their copy.
inline std::string layout_buffer;

// c := the canonical text of `count` groups, `frac` (at most count) of them
// after the point, with a "-" when negative and the value is not zero.
// chunk_of(g) gives group g as a chunk, asked once for each group written;
// is_zero(g) tells whether group g is "00000000".
template <typename ChunkOf, typename IsZero>
inline void LayOutGroups(int count, int frac, bool negative, std::string& c, ChunkOf&& chunk_of,
                         IsZero&& is_zero) {
  int top = count - 1;
  while (top >= 0 && is_zero(top)) --top;
  if (top < 0) {
    c.assign(1, '0');
    return;
  }
  int bottom = 0;
  while (bottom < frac && is_zero(bottom)) ++bottom;
  const size_t room = static_cast<size_t>(kLimbDigits * (count + 1) + 2);
  if (layout_buffer.size() < room) layout_buffer.resize(room);
  char* const begin = layout_buffer.data();
  char* out = begin;
  *out = '-';
  out += negative ? 1 : 0;
  if (top >= frac) {
    // The top group without its leading zeros.
    uint64_t chunk = chunk_of(top);
    const int leading = __builtin_ctzll(chunk ^ kZeroChunk) / 8;
    chunk >>= 8 * leading;
    std::memcpy(out, &chunk, sizeof chunk);
    out += kLimbDigits - leading;
    for (int g = top - 1; g >= frac; --g, out += kLimbDigits) {
      chunk = chunk_of(g);
      std::memcpy(out, &chunk, sizeof chunk);
    }
  }
  if (bottom < frac) {
    *out++ = '.';
    uint64_t chunk = 0;
    for (int g = frac - 1; g >= bottom; --g, out += kLimbDigits) {
      chunk = chunk_of(g);
      std::memcpy(out, &chunk, sizeof chunk);
    }
    // The last group without its trailing zeros.
    out -= __builtin_clzll(chunk ^ kZeroChunk) / 8;
  }
  groups_detail::CopyText(begin, static_cast<size_t>(out - begin), c);
}

// x is in canonical form already.
bool IsCanonical(const std::string& x);
