// Text forms: normalising, comparison, predicates, parts, point shifting and
// the mantissa conversions.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "decimal/decimal.h"
#include "decimal/groups.h"
#include "decimal/internal.h"

// The erase leaves a bare point in front of any decimals ("0.5" becomes ".5"). A trailing point is
// dropped, and nothing left becomes "0" ("00." becomes "0").
void DecimalStripLeadingZeros(std::string& x) {
  const size_t first = x.find_first_not_of('0');
  x.erase(0, first == std::string::npos ? x.size() : first);
  if (!x.empty() && x.back() == '.') x.pop_back();
  if (x.empty()) x.assign(1, '0');
}

// The loop keeps at least one character. With no point in the text, integer zeros also go ("1200"
// becomes "12"), which is what mantissas need.
void DecimalStripTrailingZeros(std::string& x) {
  if (x.empty()) {
    x.assign(1, '0');
    return;
  }
  size_t n = x.size();
  while (n >= 1 && x[n - 1] == '0') {
    --n;
    if (n < 2) break;
  }
  if (n >= 1 && x[n - 1] == '.') --n;
  x.resize(n);
  if (x.empty()) x.assign(1, '0');
}

// Leading zeros are stripped, and trailing ones only after a point. A zero loses its sign: "-0.0"
// becomes "0".
void DecimalNormalize(std::string& x) {
  if (IsCanonical(x)) return;
  const bool negative = !x.empty() && x[0] == '-';
  if (negative) x.erase(0, 1);
  DecimalStripLeadingZeros(x);
  if (x.find('.') != std::string::npos) DecimalStripTrailingZeros(x);
  if (negative && x != "0") x.insert(0, 1, '-');
}

void DecimalDisplayForm(std::string& x) {
  DecimalNormalize(x);
  if (x.compare(0, 2, "-.") == 0) {
    x.insert(1, 1, '0');
  } else if (!x.empty() && x[0] == '.') {
    x.insert(0, 1, '0');
  }
}

// Lines the texts up by adding a point and right-padding with zeros. Then a point further left
// means a shorter, smaller integer part, for example "2.5" against "10.". Only the zero added in
// front is removed afterwards; the added point and zeros stay on a and b.
int DecimalCompare(std::string& a, std::string& b) {
  const bool a_zero_added = !a.empty() && a[0] == '.';
  if (a_zero_added) a.insert(0, 1, '0');
  const bool b_zero_added = !b.empty() && b[0] == '.';
  if (b_zero_added) b.insert(0, 1, '0');
  const bool a_negative = !a.empty() && a[0] == '-';
  const bool b_negative = !b.empty() && b[0] == '-';

  size_t pa = a.find('.');
  if (pa == std::string::npos) {
    a.push_back('.');
    pa = a.size() - 1;
  }
  size_t pb = b.find('.');
  if (pb == std::string::npos) {
    b.push_back('.');
    pb = b.size() - 1;
  }
  if (a.size() < b.size()) a.append(b.size() - a.size(), '0');
  if (b.size() < a.size()) b.append(a.size() - b.size(), '0');

  int result;
  if (a_negative != b_negative) {
    result = a_negative ? -1 : 1;
  } else if (a == b) {
    result = 0;
  } else if (pa < pb || (pa == pb && a < b)) {
    result = -1;
  } else {
    result = 1;
  }
  if (a_negative && b_negative) result = -result;

  if (a_zero_added) a.erase(0, 1);
  if (b_zero_added) b.erase(0, 1);
  return result;
}

bool DecimalLess(std::string& a, std::string& b) { return DecimalCompare(a, b) == -1; }

bool DecimalGreater(std::string& a, std::string& b) { return DecimalCompare(a, b) == 1; }

// Compares text exactly, so "1.0" and "1" differ.
bool DecimalEqual(const std::string& a, const std::string& b) { return a == b; }

// Empty text, or text made only of '0', '-', '.' and blanks, counts as zero.
bool DecimalIsZero(const std::string& x) { return x.find_first_not_of("0-. ") == std::string::npos; }

bool DecimalIsNegative(const std::string& x) { return !x.empty() && x[0] == '-'; }

int16_t DecimalSign(const std::string& x) { return DecimalIsNegative(x) ? -1 : 1; }

bool DecimalIsInteger(const std::string& x) { return x.find('.') == std::string::npos; }

// Parity reads only the last character, so it holds for integers. Empty text is even and not odd.
bool DecimalIsEven(const std::string& x) { return x.empty() || DigitValue(x.back()) % 2 == 0; }

bool DecimalIsOdd(const std::string& x) { return !x.empty() && DigitValue(x.back()) % 2 == 1; }

void DecimalAbs(std::string& x) {
  if (DecimalIsNegative(x)) x.erase(0, 1);
}

void DecimalNegate(std::string& x) {
  if (DecimalIsNegative(x)) {
    x.erase(0, 1);
  } else {
    x.insert(0, 1, '-');
  }
}

// Cuts toward zero: "-3.7" gives "-3", and "-.5" leaves "-", which becomes "0".
void DecimalIntPart(std::string& x) {
  const size_t point = x.find('.');
  if (point == std::string::npos) return;
  if (point == 0) {
    x.assign(1, '0');
    return;
  }
  x.resize(point);
  if (x == "-") x.assign(1, '0');
}

// The point stays and the sign goes: "-3.25" gives ".25".
void DecimalFracPart(std::string& x) {
  const size_t point = x.find('.');
  if (point == std::string::npos) {
    x.assign(1, '0');
  } else {
    x.erase(0, point);
  }
}

// Keeps DecimalPrecision + 1 characters, sign and point included, and does not round. A negative
// precision empties the text.
void DecimalTruncate(std::string& x) {
  const size_t keep = static_cast<size_t>(std::max(0, DecimalPrecision + 1));
  if (x.size() > keep) x.resize(keep);
}

void DecimalShift(std::string& x, int16_t n) {
  int16_t e;
  int16_t s;
  DecimalToMantissa(x, e, s, 0);
  DecimalFromMantissa(x, static_cast<int16_t>(e + n), s);
}

// x becomes the bare digits; e is the exponent of the first digit. For example "-12.5" gives
// "125", e = 1, s = -1, and ".045" gives "45", e = -2.
void DecimalToMantissa(std::string& x, int16_t& e, int16_t& s, int16_t strip) {
  s = 1;
  if (DecimalIsNegative(x)) {
    x.erase(0, 1);
    s = -1;
  }
  DecimalStripLeadingZeros(x);
  const size_t point = x.find('.');
  if (point == std::string::npos) {
    e = static_cast<int16_t>(x.size() - 1);
  } else if (point == 0) {
    const size_t first = x.find_first_not_of('0', 1);
    const size_t from = first == std::string::npos ? x.size() : first;
    x.erase(0, from);
    e = static_cast<int16_t>(-static_cast<long>(from));
  } else {
    x.erase(point, 1);
    e = static_cast<int16_t>(point - 1);
  }
  if (strip != 0) DecimalStripTrailingZeros(x);
}

// The point goes after e + 1 digits: "12" with e = 3 becomes "1200.", and normalising it gives
// "1200".
void DecimalFromMantissa(std::string& m, int16_t e, int16_t s) {
  // A keyed number's blank stays only as the first character: put after the point or behind a sign
  // it is the zero digit it reads as.
  if (!m.empty() && m[0] == ' ' && (e < 0 || s == -1)) m[0] = '0';
  const int n = static_cast<int>(m.size());
  if (m.empty() || m == "0") {
    m.assign(1, '0');
  } else if (e < 0) {
    m.insert(0, static_cast<size_t>(-e - 1), '0');
    m.insert(0, 1, '.');
  } else if (e > n - 1) {
    m.append(static_cast<size_t>(e - n + 1), '0');
    m.push_back('.');
  } else {
    m.insert(static_cast<size_t>(e + 1), 1, '.');
  }
  DecimalNormalize(m);
  if (s == -1 && m != "0") m.insert(0, 1, '-');
}

// This is negative when the digits end above the units: "12" with e = 3 gives -2.
int16_t MantissaFracDigits(const std::string& m, int16_t e) {
  return static_cast<int16_t>(static_cast<int>(m.size()) - e - 1);
}

// The point is always present afterwards. point is its 1-based place and len includes it: "-012"
// gives "12.", with len 3, point 3 and sign -1.
void DecimalParse(std::string& x, int16_t& len, int16_t& point, int16_t& sign) {
  const size_t first = x.find_first_not_of(' ');
  x.erase(0, first == std::string::npos ? x.size() : first);
  sign = 1;
  if (DecimalIsNegative(x)) {
    x.erase(0, 1);
    sign = -1;
  }
  DecimalStripLeadingZeros(x);
  size_t p = x.find('.');
  if (p == std::string::npos) {
    x.push_back('.');
    p = x.size() - 1;
  }
  point = static_cast<int16_t>(p + 1);
  len = static_cast<int16_t>(x.size());
}

int16_t MaxInteger(int16_t a, int16_t b) { return b > a ? b : a; }
