// Multiplication and division on the mantissas of their operands.
#include <algorithm>
#include <cstring>
#include <utility>

#include "decimal/decimal.h"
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
  const int16_t s = DecimalSign(c);
  if (s == -1) DecimalAbs(c);
  DecimalShift(c, shift);
  if (s != sign && c != "0") c.insert(0, 1, '-');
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
// with stripping makes of a copy. A canonical text's digits are read where
// they stand; any other text is read in one pass into a copy.
struct Mantissa {
  DigitRun run;
  std::string digits;
  int16_t e = 0;
  int16_t s = 1;

  int size() const { return run.size(); }
  int16_t FracDigits() const { return ToInt16(run.size() - e - 1); }
  bool IsOne() const { return run.size() == 1 && run.at(0) == '1'; }
  bool IsZero() const {
    for (int k = 0; k < run.size(); ++k) {
      if (run.at(k) >= '1' && run.at(k) <= '9') return false;
    }
    return true;
  }

  // Returns true when x is canonical, which DecimalNormalize leaves as it is.
  bool Read(const std::string& x) {
    static const char kZero[] = "0";
    CanonicalView view;
    if (!ReadCanonical(x, view)) {
      ReadAny(x);
      run = WholeText(digits);
      return false;
    }
    s = view.negative ? -1 : 1;
    if (view.int_count == 0 && view.frac_count == 0) {
      run = {kZero, 1, nullptr, 0};
      e = 0;
    } else if (view.int_count == 0) {
      int zeros = 0;
      while (view.frac_digits[zeros] == '0') ++zeros;
      run = {view.frac_digits + zeros, view.frac_count - zeros, nullptr, 0};
      e = ToInt16(-1 - zeros);
    } else if (view.frac_count > 0) {
      run = {view.int_digits, view.int_count, view.frac_digits, view.frac_count};
      e = ToInt16(view.int_count - 1);
    } else {
      int length = view.int_count;
      while (length > 1 && view.int_digits[length - 1] == '0') --length;
      run = {view.int_digits, length, nullptr, 0};
      e = ToInt16(view.int_count - 1);
    }
    return true;
  }

  void ReadAny(const std::string& x) {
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
std::pair<Mantissa, Mantissa>& ScratchMantissas() {
  static std::pair<Mantissa, Mantissa> scratch;
  return scratch;
}

std::string& ScratchDigits() {
  static std::string scratch;
  return scratch;
}

}  // namespace

void DecimalMultiplyShort(const std::string& a, const std::string& b, std::string& c) {
  // The product keeps at least as many digits as a.
  MultiplyDigits(WholeText(a), WholeText(b), c);
  const size_t leading = std::min(c.find_first_not_of('0'), b.size());
  c.erase(0, leading);
}

void DecimalMultiplyLong(const std::string& a, const std::string& b, std::string& c) {
  MultiplyDigits(WholeText(a), WholeText(b), c);
}

void DecimalDivideShort(const std::string& a, const std::string& b, std::string& q, std::string& r) {
  q = EmptyText;
  if (!DivideDigits(WholeText(a), WholeText(b), DecimalPrecision, q, &r)) {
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
  if (!DivideDigits(WholeText(a), WholeText(b), DecimalPrecision, q, &r)) {
    q = DecimalErrorText;
  }
}

// The general cases below work on the operands' mantissas (read in place
// from a canonical text, else from a copy) and leave a and b as
// DecimalNormalize of their text, which is what rebuilding them from their
// mantissas gives. The product or quotient depends only on the digit values,
// so one exact method serves both the short and the long case.

void DecimalMultiply(std::string& a, std::string& b, std::string& c) {
  Mantissa& mb = ScratchMantissas().second;
  const bool b_canonical = mb.Read(b);
  if (mb.IsZero()) {
    c.assign(1, '0');
    return;
  }
  if (mb.IsOne()) {
    ShiftBySign(a, mb.e, mb.s, c);
    return;
  }
  Mantissa& ma = ScratchMantissas().first;
  const bool a_canonical = ma.Read(a);
  const int16_t fraction = ToInt16(ma.FracDigits() + mb.FracDigits());
  std::string& product = ScratchDigits();
  MultiplyDigits(ma.run, mb.run, product);
  AssignScaled(product, MantissaFracDigits(product, fraction), ma.s == mb.s ? 1 : -1, c);
  if (!a_canonical) DecimalNormalize(a);
  if (!b_canonical) DecimalNormalize(b);
}

void DecimalDivide(std::string& a, std::string& b, std::string& c) {
  Mantissa& mb = ScratchMantissas().second;
  const bool b_canonical = mb.Read(b);
  if (mb.IsZero()) {
    c = DecimalErrorText;
    return;
  }
  if (mb.IsOne()) {
    ShiftBySign(a, ToInt16(-mb.e), mb.s, c);
    return;
  }
  Mantissa& ma = ScratchMantissas().first;
  const bool a_canonical = ma.Read(a);
  const int16_t ec = ToInt16(ma.e + mb.FracDigits());
  // The quotient digit count: the precision plus the divisor's digits, but
  // never fewer than the quotient's integer digits.
  int16_t count = ToInt16(DecimalPrecision + mb.size());
  if (count < ec + 1) count = ToInt16(ec + 1);
  std::string& quotient = ScratchDigits();
  quotient.clear();
  DivideDigits(ma.run, mb.run, count, quotient, nullptr);
  AssignScaled(quotient, ec, ma.s == mb.s ? 1 : -1, c);
  if (!a_canonical) DecimalNormalize(a);
  if (!b_canonical) DecimalNormalize(b);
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
