// Whole-number products and quotients of digit texts. The texts are read as
// base 10^9 limbs (least significant first), so a 30-digit operand is four
// machine words; the digit-by-digit methods they stand for give the same
// digits.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "decimal/internal.h"

namespace {

constexpr uint64_t kBase = 1000000000;
constexpr int kLimbDigits = 9;

using Limbs = std::vector<uint32_t>;

// Scratch limbs reused between calls, so a call allocates only when a text
// is longer than any before it.
struct Scratch {
  Limbs u, v, q, work;
};

Scratch& Buffers() {
  thread_local Scratch scratch;
  return scratch;
}

// Digits [0, count) of x, where positions past the end of x read as "0".
void ReadLimbs(const std::string& x, int count, Limbs& out) {
  out.clear();
  const int size = static_cast<int>(x.size());
  for (int end = count; end > 0; end -= kLimbDigits) {
    const int start = std::max(0, end - kLimbDigits);
    uint32_t limb = 0;
    for (int k = start; k < end; ++k)
      limb = limb * 10 + static_cast<uint32_t>(k < size ? DigitValue(x[k]) : 0);
    out.push_back(limb);
  }
}

void Trim(Limbs& x) {
  while (!x.empty() && x.back() == 0) x.pop_back();
}

// Writes x into the `width` characters ending at `end`, leading zeros included;
// x must fit.
void WriteDigits(const Limbs& x, char* end, int width) {
  char* p = end;
  char* const begin = end - width;
  for (uint32_t limb : x) {
    for (int k = 0; k < kLimbDigits && p > begin; ++k) {
      *--p = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
  }
  while (p > begin) *--p = '0';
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
  out.assign(static_cast<size_t>(width), '0');
  WriteDigits(x, out.data() + width, width);
}

// x := x * factor + carry, in place; returns the carry out of the top limb.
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
      // qhat was one too large: add v back.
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

}  // namespace

void MultiplyDigits(const std::string& a, const std::string& b, std::string& c) {
  Scratch& s = Buffers();
  const int width = static_cast<int>(a.size() + b.size());
  ReadLimbs(a, static_cast<int>(a.size()), s.u);
  ReadLimbs(b, static_cast<int>(b.size()), s.v);
  s.work.assign(s.u.size() + s.v.size(), 0);
  for (size_t i = 0; i < s.u.size(); ++i) {
    if (s.u[i] == 0) continue;
    uint64_t carry = 0;
    for (size_t j = 0; j < s.v.size(); ++j) {
      const uint64_t t = s.work[i + j] + static_cast<uint64_t>(s.u[i]) * s.v[j] + carry;
      s.work[i + j] = static_cast<uint32_t>(t % kBase);
      carry = t / kBase;
    }
    s.work[i + s.v.size()] = static_cast<uint32_t>(carry);
  }
  c.assign(static_cast<size_t>(width), '0');
  WriteDigits(s.work, c.data() + width, width);
}

bool DivideDigits(const std::string& a, const std::string& b, int count, std::string& q, std::string& r) {
  Scratch& s = Buffers();
  ReadLimbs(b, static_cast<int>(b.size()), s.v);
  Trim(s.v);
  if (s.v.empty()) return false;
  ReadLimbs(a, std::max(count, 0), s.u);
  const size_t start = q.size();
  const int width = std::max(count, 0);
  q.resize(start + static_cast<size_t>(width));
  if (s.v.size() == 1) {
    s.q = s.u;
    const uint32_t rem = DivideSmall(s.q, s.v[0]);
    WriteDigits(s.q, q.data() + start + width, width);
    s.u.assign(1, rem);
  } else if (s.u.size() < s.v.size()) {
    WriteDigits(Limbs(), q.data() + start + width, width);
  } else {
    DivideLimbs(s.u, s.v, s.q);
    WriteDigits(s.q, q.data() + start + width, width);
  }
  AssignNumber(s.u, r);
  return true;
}
