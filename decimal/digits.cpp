// Whole-number products and quotients of digit texts. The texts are read as
// base 10^8 limbs (least significant first), eight characters at a time, so
// a 30-digit operand is four machine words; the digit-by-digit methods they
// stand for give the same digits.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "decimal/internal.h"

namespace {

constexpr uint64_t kBase = 100000000;
constexpr int kLimbDigits = 8;
// Up to this many products of two limbs (each below 10^16), plus a carried
// remainder below 10^8, add up within 64 bits.
constexpr size_t kColumnTerms = 1800;

using Limbs = std::vector<uint32_t>;

// Scratch limbs reused between calls, so a call allocates only when a text
// is longer than any before it.
struct Scratch {
  Limbs u, v, q, work;
};

Scratch& Buffers() {
  static Scratch scratch;
  return scratch;
}

// Eight digit characters, the first the most significant, as a number.
uint32_t ParseEight(uint64_t chunk) {
  if (!AllDigits(chunk)) {
    uint32_t value = 0;
    for (int k = 0; k < kLimbDigits; ++k)
      value = value * 10 + static_cast<uint32_t>(DigitValue(ByteOf(chunk, k)));
    return value;
  }
  chunk -= 0x3030303030303030;
  chunk = (chunk * 10) + (chunk >> 8);
  chunk = (((chunk & 0x000000FF000000FF) * 0x000F424000000064) +
           (((chunk >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
          32;
  return static_cast<uint32_t>(chunk);
}

// Digits [0, count) of x, where positions past its end read as "0".
void ReadLimbs(const DigitRun& x, int count, Limbs& out) {
  const int size = x.size();
  out.resize(static_cast<size_t>((count + kLimbDigits - 1) / kLimbDigits));
  uint32_t* limb = out.data();
  for (int end = count; end > 0; end -= kLimbDigits) {
    const int first = end - kLimbDigits;
    uint64_t chunk;
    if (first >= size) {
      *limb++ = 0;
      continue;
    }
    if (first >= 0 && end <= x.first_count) {
      std::memcpy(&chunk, x.first + first, sizeof chunk);
    } else if (first >= x.first_count && end <= size) {
      std::memcpy(&chunk, x.second + (first - x.first_count), sizeof chunk);
    } else {
      // A chunk across the pieces, the leftmost one, or one past the end:
      // assembled in a register, with "0" in the places outside x.
      chunk = 0x3030303030303030;
      for (int k = std::max(0, first); k < std::min(end, size); ++k) {
        const int shift = 8 * (k - first);
        chunk = (chunk & ~(uint64_t{0xFF} << shift)) |
                (static_cast<uint64_t>(static_cast<uint8_t>(x.at(k))) << shift);
      }
    }
    *limb++ = ParseEight(chunk);
  }
}

// The eight digits of a limb, leading zeros included. The limb is split into
// two halves of four digits, each half into two pairs, each pair into two
// digits, all lanes of one machine word at a time.
void FormatEight(uint32_t limb, char* out) {
  const uint64_t halves = (limb / 10000) | (static_cast<uint64_t>(limb % 10000) << 32);
  const uint64_t high_pairs = ((halves * 10486) >> 20) & 0x0000007F0000007F;
  const uint64_t pairs = ((halves - 100 * high_pairs) << 16) | high_pairs;
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
  const uint64_t digits = (((pairs - 10 * tens) << 8) | tens) + 0x3030303030303030;
  std::memcpy(out, &digits, sizeof digits);
}

// Writes x into the `width` characters ending at `end`, leading zeros included;
// x must fit.
void WriteDigits(const Limbs& x, char* end, int width) {
  char* p = end;
  char* const begin = end - width;
  char eight[kLimbDigits];
  for (uint32_t limb : x) {
    if (p - begin >= kLimbDigits) {
      p -= kLimbDigits;
      FormatEight(limb, p);
    } else if (p > begin) {
      FormatEight(limb, eight);
      const long rest = p - begin;
      p = begin;
      std::memcpy(p, eight + kLimbDigits - rest, static_cast<size_t>(rest));
    }
  }
  if (p > begin) std::memset(begin, '0', static_cast<size_t>(p - begin));
}

// x written without leading zeros; "0" for zero.
void AssignNumber(const Limbs& x, std::string& out) {
  size_t top = x.size();
  while (top > 0 && x[top - 1] == 0) --top;
  if (top == 0) {
    out.assign(1, '0');
    return;
  }
  int width = kLimbDigits * static_cast<int>(top - 1);
  for (uint32_t t = x[top - 1]; t != 0; t /= 10) ++width;
  out.resize(static_cast<size_t>(width));
  WriteDigits(x, out.data() + width, width);
}

// x := x * factor, in place; returns the carry out of the top limb.
uint32_t MultiplySmall(Limbs& x, uint32_t factor) {
  uint64_t carry = 0;
  for (uint32_t& limb : x) {
    const uint64_t t = static_cast<uint64_t>(limb) * factor + carry;
    limb = static_cast<uint32_t>(t % kBase);
    carry = t / kBase;
  }
  return static_cast<uint32_t>(carry);
}

// x := x / divisor, in place; returns the remainder.
uint32_t DivideSmall(Limbs& x, uint32_t divisor) {
  uint64_t rem = 0;
  for (size_t i = x.size(); i-- > 0;) {
    const uint64_t t = rem * kBase + x[i];
    x[i] = static_cast<uint32_t>(t / divisor);
    rem = t % divisor;
  }
  return static_cast<uint32_t>(rem);
}

// x := x / divisor, in place, for a divisor of two limbs; returns the
// remainder. Each step divides a 128-bit value by the 64-bit divisor, and the
// quotient digit fits in 64 bits because the running remainder stays below
// the divisor.
uint64_t DivideWide(Limbs& x, uint64_t divisor) {
  uint64_t rem = 0;
  for (size_t i = x.size(); i-- > 0;) {
    const unsigned __int128 t = static_cast<unsigned __int128>(rem) * kBase + x[i];
#if defined(__x86_64__)
    uint64_t quotient;
    asm("divq %4"
        : "=a"(quotient), "=d"(rem)
        : "a"(static_cast<uint64_t>(t)), "d"(static_cast<uint64_t>(t >> 64)), "rm"(divisor));
    x[i] = static_cast<uint32_t>(quotient);
#else
    x[i] = static_cast<uint32_t>(t / divisor);
    rem = static_cast<uint64_t>(t % divisor);
#endif
  }
  return rem;
}

// Knuth's algorithm D: q := u / v, u := u mod v; v has at least two limbs and
// no leading zero limb, u at least as many limbs as v.
void DivideLimbs(Limbs& u, Limbs& v, Limbs& q) {
  const size_t n = v.size();
  const size_t m = u.size() - n;
  const uint32_t scale = static_cast<uint32_t>(kBase / (static_cast<uint64_t>(v[n - 1]) + 1));
  MultiplySmall(v, scale);
  u.push_back(MultiplySmall(u, scale));
  q.assign(m + 1, 0);
  const uint64_t top = v[n - 1];
  const uint64_t second = v[n - 2];
  for (size_t j = m + 1; j-- > 0;) {
    const uint64_t numerator = static_cast<uint64_t>(u[j + n]) * kBase + u[j + n - 1];
    uint64_t qhat = numerator / top;
    uint64_t rhat = numerator % top;
    while (qhat >= kBase || qhat * second > rhat * kBase + u[j + n - 2]) {
      --qhat;
      rhat += top;
      if (rhat >= kBase) break;
    }
    int64_t borrow = 0;
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint64_t product = qhat * v[i] + carry;
      carry = product / kBase;
      int64_t t = static_cast<int64_t>(u[i + j]) - static_cast<int64_t>(product % kBase) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += kBase;
      u[i + j] = static_cast<uint32_t>(t);
    }
    int64_t t = static_cast<int64_t>(u[j + n]) - static_cast<int64_t>(carry) - borrow;
    if (t < 0) {
      // qhat was one too large: add v back; the top limb then returns to 0.
      --qhat;
      uint64_t add = 0;
      for (size_t i = 0; i < n; ++i) {
        const uint64_t s = static_cast<uint64_t>(u[i + j]) + v[i] + add;
        u[i + j] = static_cast<uint32_t>(s % kBase);
        add = s / kBase;
      }
      t += static_cast<int64_t>(add);
    }
    u[j + n] = static_cast<uint32_t>(t);
    q[j] = static_cast<uint32_t>(qhat);
  }
  u.resize(n);
  DivideSmall(u, scale);
}

// work := u * v, column by column: the products of one column add up
// within 64 bits. work has room for every limb and starts at zero.
void MultiplyByColumns(Limbs& u, Limbs& v, Limbs& work) {
  if (u.size() < v.size()) std::swap(u, v);
  const size_t nu = u.size();
  const size_t nv = v.size();
  uint64_t carry = 0;
  for (size_t k = 0; k + 1 < nu + nv; ++k) {
    uint64_t column = carry % kBase;
    carry /= kBase;
    const size_t j_end = std::min(k + 1, nv);
    for (size_t j = k >= nu ? k - nu + 1 : 0; j < j_end; ++j)
      column += static_cast<uint64_t>(u[k - j]) * v[j];
    work[k] = static_cast<uint32_t>(column % kBase);
    carry += column / kBase;
  }
  work[nu + nv - 1] = static_cast<uint32_t>(carry);
}

// work := u * v, row by row, for factors too long for one column sum.
void MultiplyByRows(const Limbs& u, const Limbs& v, Limbs& work) {
  for (size_t i = 0; i < u.size(); ++i) {
    if (u[i] == 0) continue;
    uint64_t carry = 0;
    for (size_t j = 0; j < v.size(); ++j) {
      const uint64_t t = work[i + j] + static_cast<uint64_t>(u[i]) * v[j] + carry;
      work[i + j] = static_cast<uint32_t>(t % kBase);
      carry = t / kBase;
    }
    work[i + v.size()] = static_cast<uint32_t>(carry);
  }
}

void Trim(Limbs& x) {
  while (!x.empty() && x.back() == 0) x.pop_back();
}

}  // namespace

void MultiplyDigits(const DigitRun& a, const DigitRun& b, std::string& c) {
  Scratch& s = Buffers();
  const int width = a.size() + b.size();
  ReadLimbs(a, a.size(), s.u);
  ReadLimbs(b, b.size(), s.v);
  Trim(s.u);
  Trim(s.v);
  s.work.assign(s.u.size() + s.v.size(), 0);
  if (!s.u.empty() && !s.v.empty()) {
    if (std::min(s.u.size(), s.v.size()) <= kColumnTerms) {
      MultiplyByColumns(s.u, s.v, s.work);
    } else {
      MultiplyByRows(s.u, s.v, s.work);
    }
  }
  c.resize(static_cast<size_t>(width));
  WriteDigits(s.work, c.data() + width, width);
}

bool DivideDigits(const DigitRun& a, const DigitRun& b, int count, std::string& q, std::string* r) {
  Scratch& s = Buffers();
  ReadLimbs(b, b.size(), s.v);
  Trim(s.v);
  if (s.v.empty()) return false;
  const int width = std::max(count, 0);
  ReadLimbs(a, width, s.u);
  const size_t start = q.size();
  q.resize(start + static_cast<size_t>(width));
  char* const end = q.data() + start + width;
  if (s.v.size() == 1) {
    const uint32_t rem = DivideSmall(s.u, s.v[0]);
    WriteDigits(s.u, end, width);
    s.u.assign(1, rem);
  } else if (s.v.size() == 2) {
    const uint64_t rem = DivideWide(s.u, static_cast<uint64_t>(s.v[1]) * kBase + s.v[0]);
    WriteDigits(s.u, end, width);
    s.u.assign({static_cast<uint32_t>(rem % kBase), static_cast<uint32_t>(rem / kBase)});
  } else if (s.u.size() < s.v.size()) {
    WriteDigits(Limbs(), end, width);
  } else {
    DivideLimbs(s.u, s.v, s.q);
    WriteDigits(s.q, end, width);
  }
  if (r != nullptr) AssignNumber(s.u, *r);
  return true;
}
