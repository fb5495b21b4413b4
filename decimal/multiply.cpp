// Multiplication and division on the mantissas of their operands.
#include <algorithm>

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

}  // namespace

void DecimalMultiplyShort(const std::string& a, const std::string& b, std::string& c) {
  int64_t m = 0;
  for (char ch : b) m = m * 10 + DigitValue(ch);
  const size_t n = a.size();
  c.assign(n, ' ');
  int64_t carry = 0;
  for (size_t i = n; i-- > 0;) {
    carry += DigitValue(a[i]) * m;
    c[i] = static_cast<char>('0' + carry % 10);
    carry /= 10;
  }
  if (carry != 0) c.insert(0, std::to_string(carry));
}

void DecimalMultiplyLong(const std::string& a, const std::string& b, std::string& c) {
  MultiplyDigits(a, b, c);
}

void DecimalDivideShort(const std::string& a, const std::string& b, std::string& q, std::string& r) {
  q = EmptyText;
  if (!DivideDigits(a, b, DecimalPrecision, q, r)) {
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
  if (!DivideDigits(a, b, DecimalPrecision, q, r)) q = DecimalErrorText;
}

void DecimalMultiply(std::string& a, std::string& b, std::string& c) {
  std::string t = b;
  int16_t eb, sb;
  DecimalToMantissa(t, eb, sb, 1);
  if (IsZeroValue(t)) {
    c.assign(1, '0');
    return;
  }
  if (t == "1") {
    ShiftBySign(a, eb, sb, c);
    return;
  }
  b.swap(t);
  int16_t ea, sa;
  DecimalToMantissa(a, ea, sa, 1);
  const int16_t fraction = ToInt16(MantissaFracDigits(a, ea) + MantissaFracDigits(b, eb));
  const int16_t sc = sa == sb ? 1 : -1;
  const bool exchanged = a.size() < b.size();
  if (exchanged) a.swap(b);
  if (b.size() <= kShortDigits) {
    DecimalMultiplyShort(a, b, c);
  } else {
    DecimalMultiplyLong(a, b, c);
  }
  DecimalFromMantissa(c, MantissaFracDigits(c, fraction), sc);
  if (exchanged) a.swap(b);
  DecimalFromMantissa(a, ea, sa);
  DecimalFromMantissa(b, eb, sb);
}

void DecimalDivide(std::string& a, std::string& b, std::string& c) {
  std::string t = b;
  int16_t eb, sb;
  DecimalToMantissa(t, eb, sb, 1);
  if (IsZeroValue(t)) {
    c = DecimalErrorText;
    return;
  }
  if (t == "1") {
    ShiftBySign(a, ToInt16(-eb), sb, c);
    return;
  }
  b.swap(t);
  t = EmptyText;
  int16_t ea, sa;
  DecimalToMantissa(a, ea, sa, 1);
  const int16_t ec = ToInt16(ea + MantissaFracDigits(b, eb));
  const int16_t sc = sa == sb ? 1 : -1;
  {
    PrecisionGuard guard;
    DecimalPrecision = ToInt16(DecimalPrecision + static_cast<int>(b.size()));
    if (DecimalPrecision < ec + 1) DecimalPrecision = ToInt16(ec + 1);
    DivideDigitTexts(a, b, c, t);
  }
  DecimalFromMantissa(c, ec, sc);
  DecimalFromMantissa(a, ea, sa);
  DecimalFromMantissa(b, eb, sb);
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
