// Column addition and subtraction on the texts themselves.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "decimal/decimal.h"
#include "decimal/internal.h"

namespace {

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kZeros = 0x3030303030303030;

// Eight digit characters as eight digit values, the last character in the
// lowest byte; a character that is not a digit reads as 0.
uint64_t LoadDigits(const char* p) {
  uint64_t chunk;
  std::memcpy(&chunk, p, sizeof chunk);
  if (!AllDigits(chunk)) {
    chunk = 0;
    for (int k = 0; k < 8; ++k) chunk |= static_cast<uint64_t>(DigitValue(p[k])) << (8 * (7 - k));
    return chunk;
  }
  return __builtin_bswap64(chunk - kZeros);
}

void StoreDigits(uint64_t digits, char* p) {
  const uint64_t chunk = __builtin_bswap64(digits) + kZeros;
  std::memcpy(p, &chunk, sizeof chunk);
}

// The digits of a magnitude: its integer digits and its fraction digits.
struct Operand {
  const char* int_digits;
  int int_count;
  const char* frac_digits;
  int frac_count;
};

// A text prepared by DecimalParse: `length` characters, the point at
// `point` (from 1). Only the first `length` characters count.
Operand Prepared(const std::string& x, int length, int point) {
  return {x.data(), point - 1, x.data() + point, length - point};
}

Operand Magnitude(const CanonicalView& view) {
  return {view.int_digits, view.int_count, view.frac_digits, view.frac_count};
}

// -1, 0 or 1 as the magnitude x is below, equal to or above y; both
// canonical (no leading zeros, no trailing fraction zeros).
int CompareMagnitudes(const Operand& x, const Operand& y) {
  if (x.int_count != y.int_count) return x.int_count < y.int_count ? -1 : 1;
  int order = std::memcmp(x.int_digits, y.int_digits, static_cast<size_t>(x.int_count));
  if (order == 0) {
    order =
        std::memcmp(x.frac_digits, y.frac_digits, static_cast<size_t>(std::min(x.frac_count, y.frac_count)));
  }
  if (order == 0) order = x.frac_count - y.frac_count;
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The columns of an operand copied into `out` without the point:
// `int_columns` integer digits right-aligned, then `frac_columns` fraction
// digits; missing places are "0".
void AlignColumns(const Operand& x, int int_columns, int frac_columns, char* out) {
  const int frac_count = std::min(x.frac_count, frac_columns);
  std::memset(out, '0', static_cast<size_t>(int_columns + frac_columns));
  std::memcpy(out + int_columns - x.int_count, x.int_digits, static_cast<size_t>(x.int_count));
  if (frac_count > 0) std::memcpy(out + int_columns, x.frac_digits, static_cast<size_t>(frac_count));
}

// Column sum or difference of the magnitudes a and b, written to `digits`
// as int_columns + frac_columns digits without a point: as many integer
// columns as the wider integer part, as many fraction columns as the longer
// fraction. Returns the carry (or borrow) out of the leftmost column. Eight
// columns are worked at once: each byte holds one digit, and a biased byte
// overflows exactly when its column carries, so the machine's own carry runs
// through the columns.
struct ColumnResult {
  const char* digits;
  int int_columns;
  int frac_columns;
  bool carry;
};

ColumnResult ColumnArithmetic(const Operand& a, const Operand& b, bool subtract) {
  static std::string left, right;
  const int frac_columns = std::max(std::max(a.frac_count, b.frac_count), 0);
  const int int_columns = std::max(a.int_count, b.int_count);
  const int columns = int_columns + frac_columns;
  const int pad = (8 - columns % 8) % 8;
  if (left.size() < static_cast<size_t>(pad + columns)) {
    left.resize(static_cast<size_t>(pad + columns));
    right.resize(static_cast<size_t>(pad + columns));
  }
  std::memset(left.data(), '0', static_cast<size_t>(pad));
  std::memset(right.data(), '0', static_cast<size_t>(pad));
  AlignColumns(a, int_columns, frac_columns, left.data() + pad);
  AlignColumns(b, int_columns, frac_columns, right.data() + pad);

  uint64_t carry = 0;
  for (int k = pad + columns - 8; k >= 0; k -= 8) {
    const uint64_t x = LoadDigits(left.data() + k);
    const uint64_t y = LoadDigits(right.data() + k);
    uint64_t z;
    if (subtract) {
      z = x - y - carry;
      carry = (x < y || x - y < carry) ? 1 : 0;
    } else {
      // Each byte of y + 0xF6 is its digit plus 246, so it overflows into
      // the next byte when the column sum reaches 10.
      const uint64_t biased = y + 0xF6F6F6F6F6F6F6F6;
      const uint64_t sum = x + biased;
      z = sum + carry;
      carry = (sum < x || z < sum) ? 1 : 0;
    }
    // Bytes that did not carry (sum) or that borrowed (difference) hold
    // their digit plus 246.
    z -= ((z >> 7) & kOnes) * 0xF6;
    StoreDigits(z, left.data() + k);
  }
  // A carry out of the leftmost column lands in the padding above it.
  if (!subtract && pad > 0) carry = left[static_cast<size_t>(pad - 1)] == '1' ? 1 : 0;
  return {left.data() + pad, int_columns, frac_columns, carry != 0};
}

// c := the columns as the column methods write them: a "1" for a carry, the
// integer columns, the point, the fraction columns (not yet normalised).
void AssignColumns(const ColumnResult& result, std::string& c) {
  c.clear();
  if (result.carry) c.push_back('1');
  c.append(result.digits, static_cast<size_t>(result.int_columns));
  c.push_back('.');
  c.append(result.digits + result.int_columns, static_cast<size_t>(result.frac_columns));
}

// c := the canonical text of the columns with the given sign.
void AssignCanonical(const ColumnResult& result, bool negative, std::string& c) {
  const char* digits = result.digits;
  const char* int_end = digits + result.int_columns;
  const char* frac_end = int_end + result.frac_columns;
  if (!result.carry) {
    while (digits < int_end && *digits == '0') ++digits;
  }
  while (frac_end > int_end && frac_end[-1] == '0') --frac_end;
  c.clear();
  if (!result.carry && digits == int_end && frac_end == int_end) {
    c.push_back('0');
    return;
  }
  if (negative) c.push_back('-');
  if (result.carry) c.push_back('1');
  c.append(digits, static_cast<size_t>(int_end - digits));
  if (frac_end > int_end) {
    c.push_back('.');
    c.append(int_end, static_cast<size_t>(frac_end - int_end));
  }
}

// c := a + b, or a - b, for canonical operands, which both operations hand
// back unchanged. False, with nothing done, when an operand is not canonical.
bool CanonicalColumns(const std::string& a, const std::string& b, bool subtract, std::string& c) {
  CanonicalView va, vb;
  if (!ReadCanonical(a, va) || !ReadCanonical(b, vb)) return false;
  const bool b_negative = vb.negative != subtract;
  Operand x = Magnitude(va);
  Operand y = Magnitude(vb);
  bool negative = va.negative;
  if (va.negative == b_negative) {
    AssignCanonical(ColumnArithmetic(x, y, false), negative, c);
    return true;
  }
  const int order = CompareMagnitudes(x, y);
  if (order < 0) {
    std::swap(x, y);
    negative = b_negative;
  }
  AssignCanonical(ColumnArithmetic(x, y, true), negative, c);
  return true;
}

}  // namespace

void DecimalAdd(std::string& a, std::string& b, std::string& c) {
  if (CanonicalColumns(a, b, false, c)) return;
  int16_t la, pa, sa, lb, pb, sb;
  DecimalParse(a, la, pa, sa);
  DecimalParse(b, lb, pb, sb);
  if (sa == -1 && sb == 1) {
    DecimalSubtract(b, a, c);
    DecimalNegate(a);
    return;
  }
  if (sa == 1 && sb == -1) {
    DecimalSubtract(a, b, c);
    DecimalNegate(b);
    return;
  }
  AssignColumns(ColumnArithmetic(Prepared(a, la, pa), Prepared(b, lb, pb), false), c);
  if (sa == -1) {
    a.insert(0, 1, '-');
    b.insert(0, 1, '-');
    c.insert(0, 1, '-');
  }
  DecimalNormalize(a);
  DecimalNormalize(b);
  DecimalNormalize(c);
}

void DecimalSubtract(std::string& a, std::string& b, std::string& c) {
  if (CanonicalColumns(a, b, true, c)) return;
  int16_t la, pa, sa, lb, pb, sb;
  DecimalParse(a, la, pa, sa);
  DecimalParse(b, lb, pb, sb);
  if (sa == -1 && sb == 1) {
    DecimalNegate(a);
    DecimalNegate(b);
    DecimalAdd(a, b, c);
    DecimalAbs(b);
    return;
  }
  if (sa == 1 && sb == -1) {
    DecimalAdd(a, b, c);
    DecimalNegate(b);
    return;
  }
  // Larger magnitude on top; the texts trade places (and lengths and point
  // positions). The comparison pads the shorter text with zeros; only the
  // prepared lengths count.
  const bool exchanged = DecimalGreater(b, a);
  if (exchanged) {
    a.swap(b);
    std::swap(la, lb);
    std::swap(pa, pb);
  }
  AssignColumns(ColumnArithmetic(Prepared(a, la, pa), Prepared(b, lb, pb), true), c);
  if (sa == -1) {
    a.insert(0, 1, '-');
    b.insert(0, 1, '-');
  }
  if (exchanged) {
    a.swap(b);
    sa = static_cast<int16_t>(-sa);
  }
  if (sa == -1) c.insert(0, 1, '-');
  DecimalNormalize(a);
  DecimalNormalize(b);
  DecimalNormalize(c);
}

void DecimalAddSmall(std::string& x, int16_t n) {
  if (n == 0) return;
  const size_t point = x.find('.');
  int p = point == std::string::npos ? static_cast<int>(x.size()) : static_cast<int>(point);
  if (n > 0) {
    int c = n;
    while (c != 0) {
      if (p >= 1) {
        c += DigitValue(x[p - 1]);
        x[p - 1] = static_cast<char>('0' + c % 10);
        c /= 10;
        --p;
      } else {
        x.insert(0, std::to_string(c));
        c = 0;
      }
    }
  } else {
    int c = -static_cast<int>(n);
    while (c != 0) {
      if (p < 1) {
        x.assign(1, '0');
        break;
      }
      int d = DigitValue(x[p - 1]) - c;
      int k = 0;
      if (d < 0) {
        k = (-d + 9) / 10;
        d += 10 * k;
      }
      x[p - 1] = static_cast<char>('0' + d);
      c = k;
      --p;
    }
  }
  DecimalStripLeadingZeros(x);
}
