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

// Digits [0, count) of x, where positions past its end read as "0".
void ReadLimbs(const std::string& x, int count, Limbs& out) {
  const int size = static_cast<int>(x.size());
  out.resize(static_cast<size_t>((count + kLimbDigits - 1) / kLimbDigits));
  uint32_t* limb = out.data();
  for (int end = count; end > 0; end -= kLimbDigits) {
    const int first = end - kLimbDigits;
    uint64_t chunk;
    if (first >= size) {
      *limb++ = 0;
      continue;
    }
    if (first >= 0 && end <= size) {
      std::memcpy(&chunk, x.data() + first, sizeof chunk);
    } else {
      // The leftmost chunk, or one past the end: "0" in the places outside x.
      chunk = kZeroChunk;
      for (int k = std::max(0, first); k < std::min(end, size); ++k) {
        const int shift = 8 * (k - first);
        chunk = (chunk & ~(uint64_t{0xFF} << shift)) |
                (static_cast<uint64_t>(static_cast<uint8_t>(x[k])) << shift);
      }
    }
    *limb++ = ParseEight(chunk);
  }
}

// Writes the limbs x into the `width` characters ending at `end`, leading
// zeros included; x must fit.
void WriteDigits(const uint32_t* x, size_t n, char* end, int width) {
  char* p = end;
  char* const begin = end - width;
  for (size_t i = 0; i < n && p > begin; ++i) {
    const uint64_t chunk = FormatEight(x[i]);
    if (p - begin >= kLimbDigits) {
      p -= kLimbDigits;
      std::memcpy(p, &chunk, sizeof chunk);
    } else {
      char eight[kLimbDigits];
      std::memcpy(eight, &chunk, sizeof chunk);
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
  const int width = kLimbDigits * static_cast<int>(top - 1) + DigitCount(x[top - 1]);
  out.resize(static_cast<size_t>(width));
  WriteDigits(x.data(), top, out.data() + width, width);
}

void Trim(Limbs& x) {
  while (!x.empty() && x.back() == 0) x.pop_back();
}

}  // namespace

uint32_t MultiplyBySmall(uint32_t* x, size_t n, uint32_t factor) {
  uint64_t carry = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t t = static_cast<uint64_t>(x[i]) * factor + carry;
    x[i] = static_cast<uint32_t>(t % kLimbBase);
    carry = t / kLimbBase;
  }
  return static_cast<uint32_t>(carry);
}

uint32_t DivideBySmall(uint32_t* x, size_t n, uint32_t divisor) {
  uint64_t rem = 0;
  for (size_t i = n; i-- > 0;) {
    const uint64_t t = rem * kLimbBase + x[i];
    x[i] = static_cast<uint32_t>(t / divisor);
    rem = t % divisor;
  }
  return static_cast<uint32_t>(rem);
}

namespace {

// (high * 2^64 + low) / divisor, where high < divisor; rem gets the remainder.
uint64_t DivideWord(uint64_t high, uint64_t low, uint64_t divisor, uint64_t& rem) {
#if defined(__x86_64__)
  uint64_t quotient;
  asm("divq %4" : "=a"(quotient), "=d"(rem) : "a"(low), "d"(high), "rm"(divisor));
  return quotient;
#else
  const unsigned __int128 t = (static_cast<unsigned __int128>(high) << 64) | low;
  rem = static_cast<uint64_t>(t % divisor);
  return static_cast<uint64_t>(t / divisor);
#endif
}

}  // namespace

// Two limbs a step: the running remainder stays below the divisor, so each
// step's quotient is below 10^16 and the steps of the chain are halved.
uint64_t DivideByWide(uint32_t* x, size_t n, uint64_t divisor) {
  constexpr uint64_t kTwoLimbs = uint64_t{kLimbBase} * kLimbBase;
  uint64_t rem = 0;
  size_t i = n;
  if (i % 2 != 0) {
    --i;
    rem = x[i] % divisor;
    x[i] = static_cast<uint32_t>(x[i] / divisor);
  }
  while (i >= 2) {
    i -= 2;
    const unsigned __int128 t = static_cast<unsigned __int128>(rem) * kTwoLimbs +
                                (static_cast<uint64_t>(x[i + 1]) * kLimbBase + x[i]);
    const uint64_t quotient =
        DivideWord(static_cast<uint64_t>(t >> 64), static_cast<uint64_t>(t), divisor, rem);
    x[i + 1] = static_cast<uint32_t>(quotient / kLimbBase);
    x[i] = static_cast<uint32_t>(quotient % kLimbBase);
  }
  return rem;
}

// Knuth's algorithm D in base 10^8.
void DivideByLimbs(uint32_t* u, size_t un, uint32_t* v, size_t n, uint32_t* q) {
  const size_t m = un - n;
  const uint32_t scale = static_cast<uint32_t>(kLimbBase / (static_cast<uint64_t>(v[n - 1]) + 1));
  MultiplyBySmall(v, n, scale);
  u[un] = MultiplyBySmall(u, un, scale);
  const uint64_t top = v[n - 1];
  const uint64_t second = v[n - 2];
  for (size_t j = m + 1; j-- > 0;) {
    const uint64_t numerator = static_cast<uint64_t>(u[j + n]) * kLimbBase + u[j + n - 1];
    uint64_t qhat = numerator / top;
    uint64_t rhat = numerator % top;
    while (qhat >= kLimbBase || qhat * second > rhat * kLimbBase + u[j + n - 2]) {
      --qhat;
      rhat += top;
      if (rhat >= kLimbBase) break;
    }
    int64_t borrow = 0;
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint64_t product = qhat * v[i] + carry;
      carry = product / kLimbBase;
      int64_t t = static_cast<int64_t>(u[i + j]) - static_cast<int64_t>(product % kLimbBase) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += kLimbBase;
      u[i + j] = static_cast<uint32_t>(t);
    }
    int64_t t = static_cast<int64_t>(u[j + n]) - static_cast<int64_t>(carry) - borrow;
    if (t < 0) {
      // qhat was one too large: add v back; the top limb then returns to 0.
      --qhat;
      uint64_t add = 0;
      for (size_t i = 0; i < n; ++i) {
        const uint64_t s = static_cast<uint64_t>(u[i + j]) + v[i] + add;
        u[i + j] = static_cast<uint32_t>(s % kLimbBase);
        add = s / kLimbBase;
      }
      t += static_cast<int64_t>(add);
    }
    u[j + n] = static_cast<uint32_t>(t);
    q[j] = static_cast<uint32_t>(qhat);
  }
  DivideBySmall(u, n, scale);
}

void MultiplyLimbs(const uint32_t* u, size_t nu, const uint32_t* v, size_t nv, uint32_t* w) {
  if (nu < nv) {
    std::swap(u, v);
    std::swap(nu, nv);
  }
  if (nv == 0) {
    std::fill(w, w + nu, 0);
    return;
  }
  if (nv > kColumnTerms) {
    // Row by row, for factors too long for one column sum.
    std::fill(w, w + nu + nv, 0);
    for (size_t i = 0; i < nv; ++i) {
      if (v[i] == 0) continue;
      uint64_t carry = 0;
      for (size_t j = 0; j < nu; ++j) {
        const uint64_t t = w[i + j] + static_cast<uint64_t>(v[i]) * u[j] + carry;
        w[i + j] = static_cast<uint32_t>(t % kLimbBase);
        carry = t / kLimbBase;
      }
      w[i + nu] = static_cast<uint32_t>(carry);
    }
    return;
  }
  // Column by column: the products of one column add up within 64 bits.
  uint64_t carry = 0;
  for (size_t k = 0; k + 1 < nu + nv; ++k) {
    uint64_t column = carry % kLimbBase;
    carry /= kLimbBase;
    const size_t j_end = std::min(k + 1, nv);
    for (size_t j = k >= nu ? k - nu + 1 : 0; j < j_end; ++j)
      column += static_cast<uint64_t>(u[k - j]) * v[j];
    w[k] = static_cast<uint32_t>(column % kLimbBase);
    carry += column / kLimbBase;
  }
  w[nu + nv - 1] = static_cast<uint32_t>(carry);
}

void MultiplyDigits(const std::string& a, const std::string& b, std::string& c) {
  Scratch& s = Buffers();
  const int width = static_cast<int>(a.size() + b.size());
  ReadLimbs(a, static_cast<int>(a.size()), s.u);
  ReadLimbs(b, static_cast<int>(b.size()), s.v);
  Trim(s.u);
  Trim(s.v);
  s.work.resize(s.u.size() + s.v.size());
  MultiplyLimbs(s.u.data(), s.u.size(), s.v.data(), s.v.size(), s.work.data());
  c.resize(static_cast<size_t>(width));
  WriteDigits(s.work.data(), s.work.size(), c.data() + width, width);
}

bool DivideDigits(const std::string& a, const std::string& b, int count, std::string& q, std::string* r) {
  Scratch& s = Buffers();
  ReadLimbs(b, static_cast<int>(b.size()), s.v);
  Trim(s.v);
  if (s.v.empty()) return false;
  const int width = std::max(count, 0);
  ReadLimbs(a, width, s.u);
  const size_t start = q.size();
  q.resize(start + static_cast<size_t>(width));
  char* const end = q.data() + start + width;
  if (s.v.size() <= 2) {
    const uint64_t divisor = s.v.size() == 2 ? static_cast<uint64_t>(s.v[1]) * kLimbBase + s.v[0] : s.v[0];
    const uint64_t rem = DivideByWide(s.u.data(), s.u.size(), divisor);
    WriteDigits(s.u.data(), s.u.size(), end, width);
    s.u.assign({static_cast<uint32_t>(rem % kLimbBase), static_cast<uint32_t>(rem / kLimbBase)});
  } else if (s.u.size() < s.v.size()) {
    WriteDigits(nullptr, 0, end, width);
  } else {
    const size_t un = s.u.size();
    s.u.push_back(0);
    s.q.resize(un - s.v.size() + 1);
    DivideByLimbs(s.u.data(), un, s.v.data(), s.v.size(), s.q.data());
    s.u.resize(s.v.size());
    WriteDigits(s.q.data(), s.q.size(), end, width);
  }
  if (r != nullptr) AssignNumber(s.u, *r);
  return true;
}
