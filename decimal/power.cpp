// Powers, roots, rounding and the print mask.
#include <algorithm>

#include "decimal/decimal.h"
#include "decimal/internal.h"

namespace {

// c := a * b on copies, so that neither operand is rewritten.
void MultiplyCopies(const std::string& a, const std::string& b, std::string& c) {
  // The digit-method path of DecimalMultiply rewrites its operands to their normalised text, so
  // the multiplication works on copies and r and p keep exactly the text the loop built.
  std::string x = a, y = b;
  DecimalMultiply(x, y, c);
}

// Compares only the first `length` characters of each text; a length of zero or less compares
// nothing and is true. A text shorter than `length` matches only a text that is the same up to its
// end.
bool SamePrefix(const std::string& a, const std::string& b, int length) {
  const size_t n = static_cast<size_t>(std::max(length, 0));
  return a.compare(0, n, b, 0, n) == 0;
}

}  // namespace

// Square-and-multiply on the integer part of n, which is left in n. For example a = 3, n = 5: r =
// 3, p = 9, e = 2; then p = 81, e = 1; then r = 243, e = 0. A zero n gives 1, whatever a is.
void DecimalIntPower(std::string& a, std::string& n, std::string& r) {
  DecimalIntPart(n);
  if (DecimalIsZero(n)) {
    r.assign(1, '1');
    return;
  }
  const bool negative = DecimalIsNegative(n);
  // The sign comes off for the loop, because halving and the parity test read the digits only; it
  // is put back on n at the end.
  if (negative) DecimalAbs(n);
  std::string p = a, e = n, two = "2", half, product;
  r.assign(1, '1');
  do {
    if (DecimalIsOdd(e)) {
      MultiplyCopies(r, p, product);
      r.swap(product);
    }
    MultiplyCopies(p, p, product);
    p.swap(product);
    DecimalIntDivide(e, two, half);
    e.swap(half);
  } while (!DecimalIsZero(e));
  if (negative) {
    n.insert(0, 1, '-');
    // A negative exponent yields the reciprocal of the positive power; for example 2 to the -3
    // gives 1 / 8 = .125.
    DecimalReciprocal(r);
  }
}

// Integer exponents take the exact power. Others use exp(|y| ln x), then the reciprocal when y was
// negative, and the sign is put back on y.
void DecimalPower(std::string& x, std::string& y, std::string& r) {
  if (DecimalIsInteger(y)) {
    DecimalIntPower(x, y, r);
    return;
  }
  const bool negative = DecimalIsNegative(y);
  if (negative) DecimalAbs(y);
  std::string t;
  DecimalLn(x, t);
  if (t == DecimalErrorText) {
    // No logarithm (x zero or negative): no power either.
    r = DecimalErrorText;
  } else {
    DecimalMultiply(t, y, r);
    // DecimalExp reads its argument and writes r, so the product moves into t first.
    t.swap(r);
    DecimalExp(t, r);
  }
  if (negative) {
    y.insert(0, 1, '-');
    if (r != DecimalErrorText) DecimalReciprocal(r);
  }
}

// Newton's step next = ((n - 1) a + x / a^(n-1)) / n, starting from a = |x|. For example x = 8, n
// = 3: 16 + 8 / 64 = 16.125, divided by 3 gives 5.375. An even index with a negative x gives the
// error text.
void DecimalRoot(std::string& x, std::string& n, std::string& r) {
  if (DecimalIsZero(n)) {
    r.assign(1, '1');
    return;
  }
  if (DecimalIsZero(x)) {
    r.assign(1, '0');
    return;
  }
  if (!DecimalIsInteger(n)) {
    std::string index = n;
    DecimalReciprocal(index);
    DecimalPower(x, index, r);
    return;
  }
  std::string a = x, nn = n;
  const bool negate = DecimalIsNegative(a);
  if (negate) {
    if (DecimalIsEven(nn)) {
      r = DecimalErrorText;
      return;
    }
    DecimalAbs(a);
  }
  const bool invert = DecimalIsNegative(nn);
  if (invert) DecimalAbs(nn);
  // The radicand of the divisions: x itself when it is not negative (so the
  // divisions leave it normalised), else its magnitude.
  std::string magnitude;
  if (negate) {
    magnitude = a;
  }
  std::string& radicand = negate ? magnitude : x;

  std::string k = nn;
  DecimalAddSmall(k, -1);
  std::string t1, t2, q, s, next;
  for (;;) {
    DecimalMultiply(a, k, t1);
    DecimalIntPower(a, k, t2);
    DecimalTruncate(t2);
    DecimalDivide(radicand, t2, q);
    DecimalTruncate(q);
    DecimalAdd(t1, q, s);
    DecimalDivide(s, nn, next);
    // Stops when the first DecimalPrecision - 1 characters agree, or on the abort key; r then
    // takes the latest estimate.
    if (SamePrefix(next, a, DecimalPrecision - 1)) break;
    a = next;
    DecimalTruncate(a);
    if (AbortKeyPressed()) break;
  }
  r = next;
  if (invert) DecimalReciprocal(r);
  if (negate) DecimalNegate(r);
}

void DecimalRound(std::string& x, int16_t places) {
  if (places == 0) {
    DecimalTruncate(x);
    return;
  }
  const bool negative = DecimalIsNegative(x);
  if (negative) x.erase(0, 1);
  const size_t point = x.find('.');
  // dp is the 1-based place of the point, or one past the end when there is none. keep counts the
  // characters that stay.
  const int dp = point == std::string::npos ? static_cast<int>(x.size()) + 1 : static_cast<int>(point) + 1;
  // For example "12.345" with places 2: keep = 5 gives "12.34", and the deciding '5' rounds it up
  // to "12.35".
  const int keep = dp + places;
  if (keep < 0) {
    x.assign(1, '0');
  } else {
    // The deciding character, skipping the point.
    int decider = keep + 1;
    if (decider >= 1 && decider <= static_cast<int>(x.size()) && x[decider - 1] == '.') ++decider;
    const bool up = decider >= 1 && decider <= static_cast<int>(x.size()) && DigitValue(x[decider - 1]) >= 5;
    if (keep == 0) {
      if (up) {
        x.assign(1, '1');
        x.append(static_cast<size_t>(dp - 1), '0');
      } else {
        x.assign(1, '0');
      }
    } else {
      if (static_cast<int>(x.size()) > keep) x.resize(static_cast<size_t>(keep));
      if (up) {
        int16_t e, s;
        DecimalToMantissa(x, e, s, 0);
        const size_t length = x.size();
        DecimalAddSmall(x, 1);
        // A carry lengthens the mantissa, so its exponent grows: "9.996" with 2 places gives "999"
        // then "1000", which is "10".
        if (x.size() > length) ++e;
        DecimalFromMantissa(x, e, s);
      }
      // For places -2 and below, the cut integer digits come back as zeros: "1235" with -2 gives
      // "124", then "1240".
      if (places <= -2) x.append(static_cast<size_t>(dp - 1 - keep), '0');
    }
  }
  if (negative && !DecimalIsZero(x)) x.insert(0, 1, '-');
}

// The integer part is right-aligned in the mask's integer width, padded with blanks. The decimals
// are cut or padded with zeros to the mask's count: "3.5" with "###.##" gives "  3.50". When the
// integer part is too wide, x comes back in display form.
std::string FormatToMask(std::string& x, const std::string& mask) {
  DecimalDisplayForm(x);
  const size_t x_point = x.find('.');
  const size_t int_length = std::min(x_point, x.size());
  const size_t m_point = mask.find('.');
  const size_t int_width = std::min(m_point, mask.size());
  if (int_length > int_width) return x;
  std::string out(int_width - int_length, ' ');
  out.append(x, 0, int_length);
  if (m_point != std::string::npos && m_point + 1 < mask.size()) {
    const size_t decimals = mask.size() - m_point - 1;
    out.push_back('.');
    const size_t from = x_point == std::string::npos ? x.size() : x_point + 1;
    const size_t have = std::min(decimals, x.size() - from);
    out.append(x, from, have);
    out.append(decimals - have, '0');
  }
  return out;
}
