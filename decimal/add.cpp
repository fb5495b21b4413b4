// Column addition and subtraction on the texts themselves.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "decimal/decimal.h"
#include "decimal/groups.h"
#include "decimal/internal.h"

namespace {

constexpr uint64_t kOnes = 0x0101010101010101;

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
  return __builtin_bswap64(chunk - kZeroChunk);
}

void StoreDigits(uint64_t digits, char* p) {
  const uint64_t chunk = __builtin_bswap64(digits) + kZeroChunk;
  std::memcpy(p, &chunk, sizeof chunk);
}

// Eight columns worked at once: x and y hold one digit per byte, the
// rightmost column in the lowest byte; carry is the carry (or borrow) into
// the rightmost column and becomes the one out of the leftmost. A biased
// byte overflows exactly when its column carries, so the machine's own
// carry runs through the columns.
uint64_t ColumnStep(uint64_t x, uint64_t y, bool subtract, uint64_t& carry) {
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
  return z - ((z >> 7) & kOnes) * 0xF6;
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
// fraction, with the carry out of the leftmost column of a sum.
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
    StoreDigits(ColumnStep(LoadDigits(left.data() + k), LoadDigits(right.data() + k), subtract, carry),
                left.data() + k);
  }
  // A carry out of the leftmost column lands in the padding above it. A borrow out of it is dropped:
  // the larger magnitude is on top, unless a blank inside a text made the comparison, which sorts
  // it below every digit, disagree with the columns, which read it as 0.
  if (subtract) return {left.data() + pad, int_columns, frac_columns, false};
  if (pad > 0) carry = left[static_cast<size_t>(pad - 1)] == '1' ? 1 : 0;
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

// Scratch groups of the operands and the result, reused between calls.
std::vector<uint64_t> a_groups, b_groups, c_groups;

uint64_t* Room(std::vector<uint64_t>& groups, size_t n) {
  if (groups.size() < n) groups.resize(n);
  return groups.data();
}

// c := a + b, or a - b, for canonical operands, which both operations hand
// back unchanged. False, with nothing done, when an operand is not canonical.
// The operands' groups line up at the point; each is worked as eight
// columns at once.
bool CanonicalColumns(const std::string& a, const std::string& b, bool subtract, std::string& c) {
  uint64_t* x = Room(a_groups, GroupRoom(a.size()));
  uint64_t* y = Room(b_groups, GroupRoom(b.size()));
  // Each group as eight digit values, the rightmost column in the lowest byte.
  Groups ga, gb;
  if (!ReadGroups(a, ga, [x](int g, uint64_t chunk) { x[g] = __builtin_bswap64(chunk - kZeroChunk); }) ||
      !ReadGroups(b, gb, [y](int g, uint64_t chunk) { y[g] = __builtin_bswap64(chunk - kZeroChunk); })) {
    return false;
  }
  const int frac = std::max(ga.frac, gb.frac);
  const int count = frac + std::max(ga.count - ga.frac, gb.count - gb.frac);
  uint64_t* z = Room(c_groups, static_cast<size_t>(count + 1));
  // Group g of the result lines up with group g - shift of an operand.
  int x_shift = frac - ga.frac;
  int y_shift = frac - gb.frac;
  const auto digits = [](const uint64_t* groups, const Groups& shape, int k) -> uint64_t {
    return k >= 0 && k < shape.count ? groups[k] : 0;
  };
  bool negative = ga.negative;
  const bool b_negative = gb.negative != subtract;
  const bool sum = ga.negative == b_negative;
  if (!sum) {
    // The larger magnitude goes on top.
    int g = count - 1;
    while (g >= 0 && digits(x, ga, g - x_shift) == digits(y, gb, g - y_shift)) --g;
    if (g >= 0 && digits(x, ga, g - x_shift) < digits(y, gb, g - y_shift)) {
      std::swap(x, y);
      std::swap(ga, gb);
      std::swap(x_shift, y_shift);
      negative = b_negative;
    }
  }
  uint64_t carry = 0;
  for (int g = 0; g < count; ++g) {
    const uint64_t column = ColumnStep(digits(x, ga, g - x_shift), digits(y, gb, g - y_shift), !sum, carry);
    z[g] = __builtin_bswap64(column) + kZeroChunk;
  }
  // A carry out of the top group is one more group, "00000001".
  z[count] = kZeroChunk + (carry << 56);
  LayOutGroups(
      sum ? count + 1 : count, frac, negative, c, [z](int g) { return z[g]; },
      [z](int g) { return z[g] == kZeroChunk; });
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
