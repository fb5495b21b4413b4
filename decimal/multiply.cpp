// Multiplication and division on the mantissas of their operands.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "decimal/decimal.h"
#include "decimal/groups.h"
#include "decimal/internal.h"

namespace {

// A multiplier or divisor of up to this many digits takes the short method.
constexpr size_t kShortDigits = 8;

// The value of the digit text is zero (blanks and other non-digits read as 0).
bool IsZeroValue(const std::string& digits) { return digits.find_first_of("123456789") == std::string::npos; }

// c := a shifted by `shift` places, with the sign of a times `sign`: the
// product or quotient by plus or minus a power of ten.
void ShiftBySign(const std::string& a, int16_t shift, int16_t sign, std::string& c) {
  c = a;
  int16_t e;
  int16_t s;
  DecimalToMantissa(c, e, s, 0);
  DecimalFromMantissa(c, static_cast<int16_t>(e + shift), s == sign ? 1 : -1);
}

// Sets DecimalPrecision for the length of a scope and puts the saved value
// back on leaving it.
class PrecisionGuard {
 public:
  PrecisionGuard() : saved_(DecimalPrecision) {}
  ~PrecisionGuard() { DecimalPrecision = saved_; }
  PrecisionGuard(const PrecisionGuard&) = delete;
  PrecisionGuard& operator=(const PrecisionGuard&) = delete;

 private:
  int16_t saved_;
};

void DivideDigitTexts(const std::string& a, const std::string& b, std::string& q, std::string& r) {
  if (b.size() <= kShortDigits) {
    DecimalDivideShort(a, b, q, r);
  } else {
    DecimalDivideLong(a, b, q, r);
  }
}

int16_t ToInt16(int value) { return static_cast<int16_t>(value); }

// out := the canonical text of the digits (pure "0" to "9") whose first one
// has the exponent e, with the sign s: what DecimalFromMantissa makes of them.
void AssignScaled(const std::string& digits, int e, int16_t s, std::string& out) {
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    out.assign(1, '0');
    return;
  }
  const size_t last = digits.find_last_not_of('0');
  const char* significant = digits.data() + first;
  const int count = static_cast<int>(last - first + 1);
  const int exponent = e - static_cast<int>(first);
  out.clear();
  if (s == -1) out.push_back('-');
  if (exponent < 0) {
    out.push_back('.');
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(significant, static_cast<size_t>(count));
  } else if (count <= exponent + 1) {
    out.append(significant, static_cast<size_t>(count));
    out.append(static_cast<size_t>(exponent + 1 - count), '0');
  } else {
    out.append(significant, static_cast<size_t>(exponent + 1));
    out.push_back('.');
    out.append(significant + exponent + 1, static_cast<size_t>(count - exponent - 1));
  }
}

// A text's mantissa with trailing zeros stripped: what DecimalToMantissa
// with stripping makes of a copy, read in one pass.
struct Mantissa {
  std::string digits;
  int16_t e = 0;
  int16_t s = 1;

  int size() const { return static_cast<int>(digits.size()); }
  int16_t FracDigits() const { return MantissaFracDigits(digits, e); }
  bool IsOne() const { return digits == "1"; }
  bool IsZero() const { return IsZeroValue(digits); }

  void Read(const std::string& x) {
    const char* begin = x.data();
    const char* end = begin + x.size();
    s = 1;
    if (begin < end && *begin == '-') {
      s = -1;
      ++begin;
    }
    while (begin < end && *begin == '0') ++begin;
    if (begin < end && end[-1] == '.') --end;
    if (begin == end) {
      digits.assign(1, '0');
      e = 0;
      return;
    }
    const char* point = static_cast<const char*>(std::memchr(begin, '.', static_cast<size_t>(end - begin)));
    if (point == nullptr) {
      digits.assign(begin, end);
      e = ToInt16(static_cast<int>(end - begin) - 1);
    } else if (point == begin) {
      const char* first = point + 1;
      while (first < end && *first == '0') ++first;
      digits.assign(first, end);
      e = ToInt16(-static_cast<int>(first - begin));
    } else {
      digits.assign(begin, point);
      digits.append(point + 1, end);
      e = ToInt16(static_cast<int>(point - begin) - 1);
    }
    DecimalStripTrailingZeros(digits);
  }
};

// Reused between calls so that the copies allocate only for longer texts.
Mantissa a_mantissa, b_mantissa;
std::string scratch_digits;

// Scratch of the canonical methods below, for operands too long for the
// buffers they keep on the stack.
std::vector<uint32_t> a_spill, b_spill, n_spill, q_spill;
std::vector<uint64_t> chunk_spill;

// Limbs (or chunks) a stack buffer holds.
constexpr size_t kStackLimbs = 24;

// Room for n values: the stack buffer when it is large enough, else the spill.
template <typename T>
T* Room(T* stack, std::vector<T>& spill, size_t n) {
  if (n <= kStackLimbs) return stack;
  if (spill.size() < n) spill.resize(n);
  return spill.data();
}

// Zero limbs kept on either side of an operand's limbs, so that the short
// product below reads past its ends without testing.
constexpr int kPadding = 3;

// A canonical operand as limbs lined up at its point.
struct Fixed {
  uint32_t* limbs;
  int count;
  int frac;
  bool negative;

  // The exponent of the first significant digit; the value is not zero.
  int Lead() const {
    int top = count - 1;
    while (limbs[top] == 0) --top;
    return kLimbDigits * (top - frac) + DigitCount(limbs[top]) - 1;
  }
};

// Room for the limbs of a text of n characters, with their padding.
size_t LimbRoom(size_t n) { return GroupRoom(n) + 2 * kPadding + 1; }

// Reads canonical x into `room` (LimbRoom(x.size()) limbs), with kPadding
// zero limbs on either side; false when x is not canonical.
bool ReadFixed(const std::string& x, uint32_t* room, Fixed& fixed) {
  uint32_t* out = room + kPadding;
  Groups shape;
  if (!ReadGroups(x, shape, [out](int g, uint64_t chunk) { out[g] = ParseDigitChunk(chunk); })) return false;
  std::fill(room, out, 0);
  std::fill(out + shape.count, out + shape.count + kPadding, 0);
  fixed = {out, shape.count, shape.frac, shape.negative};
  return true;
}

// c := the canonical text of `count` limbs, `frac` of them after the point
// (limbs past `count` read as zero).
void AssignLimbs(const uint32_t* limbs, int count, int frac, bool negative, std::string& c) {
  const int groups = std::max(count, frac);
  uint64_t stack[kStackLimbs];
  uint64_t* out = Room(stack, chunk_spill, static_cast<size_t>(groups + 1));
  int g = 0;
  for (; g + 1 < count; g += 2) FormatTwo(limbs[g], limbs[g + 1], out + g);
  if (g < count) {
    out[g] = FormatEight(limbs[g]);
    ++g;
  }
  for (; g < groups; ++g) out[g] = kZeroChunk;
  LayOutGroups(
      groups, frac, negative, c, [out](int k) { return out[k]; },
      [out](int k) { return out[k] == kZeroChunk; });
}

// The same for a quotient, whose limbs are formatted as they are written.
void AssignQuotient(const uint32_t* limbs, int count, int frac, bool negative, std::string& c) {
  LayOutGroups(
      std::max(count, frac), frac, negative, c,
      [limbs, count](int k) { return k < count ? FormatEight(limbs[k]) : kZeroChunk; },
      [limbs, count](int k) { return k >= count || limbs[k] == 0; });
}

// The limb with its last n (0 to 7) digits made zeros.
uint32_t CutDigits(uint32_t limb, int n) {
  switch (n) {
    case 1:
      return limb / 10 * 10;
    case 2:
      return limb / 100 * 100;
    case 3:
      return limb / 1000 * 1000;
    case 4:
      return limb / 10000 * 10000;
    case 5:
      return limb / 100000 * 100000;
    case 6:
      return limb / 1000000 * 1000000;
    case 7:
      return limb / 10000000 * 10000000;
    default:
      return limb;
  }
}

// w := u * v for a v of N limbs, column by column; u has N - 1 zero limbs
// on either side.
template <int N>
void MultiplyByFew(const uint32_t* u, int nu, const uint32_t* v, uint32_t* w) {
  uint64_t carry = 0;
  for (int k = 0; k < nu + N - 1; ++k) {
    uint64_t column = carry;
    for (int j = 0; j < N; ++j) column += static_cast<uint64_t>(u[k - j]) * v[j];
    carry = column / kLimbBase;
    w[k] = static_cast<uint32_t>(column - carry * kLimbBase);
  }
  w[nu + N - 1] = static_cast<uint32_t>(carry);
}

// c := a * b for canonical operands, which the multiplication hands back
// unchanged, whatever b is. False, with nothing done, when an operand is not
// canonical.
bool CanonicalProduct(const std::string& a, const std::string& b, std::string& c) {
  uint32_t a_stack[kStackLimbs], b_stack[kStackLimbs], w_stack[kStackLimbs];
  Fixed x, y;
  if (!ReadFixed(a, Room(a_stack, a_spill, LimbRoom(a.size())), x) ||
      !ReadFixed(b, Room(b_stack, b_spill, LimbRoom(b.size())), y)) {
    return false;
  }
  if (x.count < y.count) std::swap(x, y);
  const int count = x.count + y.count;
  uint32_t* w = Room(w_stack, n_spill, static_cast<size_t>(count));
  switch (y.count) {
    case 0:
      c.assign(1, '0');
      return true;
    case 1:
      MultiplyByFew<1>(x.limbs, x.count, y.limbs, w);
      break;
    case 2:
      MultiplyByFew<2>(x.limbs, x.count, y.limbs, w);
      break;
    case 3:
      MultiplyByFew<3>(x.limbs, x.count, y.limbs, w);
      break;
    case 4:
      MultiplyByFew<4>(x.limbs, x.count, y.limbs, w);
      break;
    default:
      MultiplyLimbs(x.limbs, static_cast<size_t>(x.count), y.limbs, static_cast<size_t>(y.count), w);
  }
  AssignLimbs(w, count, x.frac + y.frac, x.negative != y.negative, c);
  return true;
}

// c := a / b for canonical operands other than a divisor of plus or minus a
// power of ten, which the division hands back unchanged. False, with nothing
// done, for the cases left to the digit methods: an operand that is not
// canonical, such a divisor, a negative precision, or a quotient digit
// count beyond the 16-bit range.
bool CanonicalQuotient(const std::string& a, const std::string& b, std::string& c) {
  if (DecimalPrecision < 0) return false;
  uint32_t a_stack[kStackLimbs], b_stack[kStackLimbs], n_stack[kStackLimbs], q_stack[kStackLimbs];
  Fixed x, y;
  if (!ReadFixed(a, Room(a_stack, a_spill, LimbRoom(a.size())), x) ||
      !ReadFixed(b, Room(b_stack, b_spill, LimbRoom(b.size())), y)) {
    return false;
  }
  if (y.count == 0) {
    c = DecimalErrorText;
    return true;
  }
  // The divisor's limbs from its lowest non-zero one: d, with its units
  // digit at the exponent d_exponent, and `zero_digits` trailing zeros.
  uint32_t* d = y.limbs;
  int d_count = y.count;
  int zero_limbs = 0;
  while (d[zero_limbs] == 0) ++zero_limbs;
  d += zero_limbs;
  d_count -= zero_limbs;
  while (d[d_count - 1] == 0) --d_count;
  const int zero_digits = __builtin_clzll(FormatEight(d[0]) ^ kZeroChunk) / 8;
  if (d_count == 1 && d[0] == kPowersOfTen[zero_digits]) return false;
  if (x.count == 0) {
    c.assign(1, '0');
    return true;
  }
  const int d_exponent = kLimbDigits * (zero_limbs - y.frac);

  // The digit methods give DecimalPrecision + (significant digits of b)
  // quotient digits from the exponent of a's first digit minus that of b's
  // last significant digit, but never fewer than the integer digits: the
  // quotient is cut after `kept` decimals.
  const int b_last = d_exponent + zero_digits;
  const int digit_count = DecimalPrecision + y.Lead() - b_last + 1;
  const int first_exponent = x.Lead() - b_last;
  if (digit_count > INT16_MAX || first_exponent >= INT16_MAX || first_exponent < INT16_MIN) return false;
  const int kept = std::max(digit_count - first_exponent - 1, 0);
  const int frac = (kept + kLimbDigits - 1) / kLimbDigits;

  // n := floor(|a| * 10^(8 * frac) / 10^d_exponent), whole limbs moved, so
  // that n / d is the quotient with `frac` limbs of decimals.
  const int shift = frac - x.frac - zero_limbs + y.frac;
  const int drop = shift < 0 ? -shift : 0;
  if (drop >= x.count) {
    c.assign(1, '0');
    return true;
  }
  int n_count = x.count - drop + std::max(shift, 0);
  uint32_t* n = Room(n_stack, n_spill, static_cast<size_t>(n_count + 1));
  std::fill(n, n + std::max(shift, 0), 0);
  std::copy(x.limbs + drop, x.limbs + x.count, n + std::max(shift, 0));
  while (n_count > 0 && n[n_count - 1] == 0) --n_count;

  // The quotient n / d, in place of n or in `quotient`.
  uint32_t* quotient = n;
  int q_count = n_count;
  if (d_count <= 2) {
    DivideByWide(n, static_cast<size_t>(n_count),
                 d_count == 2 ? static_cast<uint64_t>(d[1]) * kLimbBase + d[0] : d[0]);
  } else if (n_count < d_count) {
    q_count = 0;
  } else {
    q_count = n_count - d_count + 1;
    quotient = Room(q_stack, q_spill, static_cast<size_t>(q_count));
    DivideByLimbs(n, static_cast<size_t>(n_count), d, static_cast<size_t>(d_count), quotient);
  }
  // The decimals past `kept` are cut: the last digits of limb 0 become zeros.
  if (q_count > 0) quotient[0] = CutDigits(quotient[0], kLimbDigits * frac - kept);
  AssignQuotient(quotient, q_count, frac, x.negative != y.negative, c);
  return true;
}

}  // namespace

void DecimalMultiplyShort(const std::string& a, const std::string& b, std::string& c) {
  // The product keeps at least as many digits as a.
  MultiplyDigits(a, b, c);
  const size_t leading = std::min(c.find_first_not_of('0'), b.size());
  c.erase(0, leading);
}

void DecimalMultiplyLong(const std::string& a, const std::string& b, std::string& c) {
  MultiplyDigits(a, b, c);
}

void DecimalDivideShort(const std::string& a, const std::string& b, std::string& q, std::string& r) {
  q = EmptyText;
  if (!DivideDigits(a, b, DecimalPrecision, q, &r)) {
    q = DecimalErrorText;
    return;
  }
  if (q.empty()) q.assign(1, '0');
}

void DecimalDivideLong(const std::string& a, const std::string& b, std::string& q, std::string& r) {
  q = EmptyText;
  if (DecimalPrecision <= 0) {
    r = EmptyText;
    return;
  }
  if (!DivideDigits(a, b, DecimalPrecision, q, &r)) {
    q = DecimalErrorText;
  }
}

// Canonical operands take the methods on limbs above. The other cases work
// on copies of the operands' mantissas and leave a and b as DecimalNormalize
// of their text, which is what rebuilding them from their mantissas gives.
// The product or quotient depends only on the digit values, so one exact
// method serves both the short and the long case.

void DecimalMultiply(std::string& a, std::string& b, std::string& c) {
  if (CanonicalProduct(a, b, c)) return;
  Mantissa& mb = b_mantissa;
  mb.Read(b);
  if (mb.IsZero()) {
    c.assign(1, '0');
    return;
  }
  if (mb.IsOne()) {
    ShiftBySign(a, mb.e, mb.s, c);
    return;
  }
  Mantissa& ma = a_mantissa;
  ma.Read(a);
  const int16_t fraction = ToInt16(ma.FracDigits() + mb.FracDigits());
  MultiplyDigits(ma.digits, mb.digits, scratch_digits);
  AssignScaled(scratch_digits, MantissaFracDigits(scratch_digits, fraction), ma.s == mb.s ? 1 : -1, c);
  DecimalNormalize(a);
  DecimalNormalize(b);
}

void DecimalDivide(std::string& a, std::string& b, std::string& c) {
  if (CanonicalQuotient(a, b, c)) return;
  Mantissa& mb = b_mantissa;
  mb.Read(b);
  if (mb.IsZero()) {
    c = DecimalErrorText;
    return;
  }
  if (mb.IsOne()) {
    ShiftBySign(a, ToInt16(-mb.e), mb.s, c);
    return;
  }
  Mantissa& ma = a_mantissa;
  ma.Read(a);
  const int16_t ec = ToInt16(ma.e + mb.FracDigits());
  // The quotient digit count: the precision plus the divisor's digits, but
  // never fewer than the quotient's integer digits.
  int16_t count = ToInt16(DecimalPrecision + mb.size());
  if (count < ec + 1) count = ToInt16(ec + 1);
  scratch_digits.clear();
  DivideDigits(ma.digits, mb.digits, count, scratch_digits, nullptr);
  AssignScaled(scratch_digits, ec, ma.s == mb.s ? 1 : -1, c);
  DecimalNormalize(a);
  DecimalNormalize(b);
}

void DecimalDivideRem(std::string& a, std::string& b, std::string& q, std::string& r) {
  int16_t eb, sb;
  DecimalToMantissa(b, eb, sb, 0);
  if (IsZeroValue(b)) {
    b.assign(1, '0');
    q = DecimalErrorText;
    return;
  }
  int16_t ea, sa;
  DecimalToMantissa(a, ea, sa, 0);
  const int16_t eq = ToInt16(ea + MantissaFracDigits(b, eb));
  {
    PrecisionGuard guard;
    DecimalPrecision = ToInt16(eq + 1);
    DivideDigitTexts(a, b, q, r);
  }
  DecimalFromMantissa(a, ea, sa);
  DecimalFromMantissa(b, eb, sb);
  DecimalNormalize(q);
  DecimalNormalize(r);
  if (sa != sb && q != "0") q.insert(0, 1, '-');
}

void DecimalIntDivide(std::string& a, std::string& b, std::string& q) {
  std::string remainder;
  DecimalDivideRem(a, b, q, remainder);
}

void DecimalReciprocal(std::string& x) {
  std::string one = "1";
  std::string divisor = x;
  DecimalDivide(one, divisor, x);
}
