// Column addition and subtraction on the texts themselves.
#include <algorithm>
#include <utility>

#include "decimal/decimal.h"
#include "decimal/internal.h"

namespace {

// The digit value at a 1-based position; 0 before the start or past the end.
int DigitAt(const std::string& x, int position) {
  return position >= 1 && position <= static_cast<int>(x.size()) ? DigitValue(x[position - 1]) : 0;
}

// Column layout of two prepared operands.
struct Columns {
  int ia;     // position in a of the rightmost column
  int ib;     // position in b of the rightmost column
  int point;  // position of the point in the result
  int width;  // width of the result
};

Columns LayOut(int la, int pa, int lb, int pb) {
  const int fraction = std::max(la - pa, lb - pb);
  const int point = std::max(pa, pb);
  return {fraction + pa, fraction + pb, point, point + fraction};
}

}  // namespace

void DecimalAdd(std::string& a, std::string& b, std::string& c) {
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
  Columns col = LayOut(la, pa, lb, pb);
  c.assign(static_cast<size_t>(col.width), ' ');
  int carry = 0;
  for (int i = col.width; i >= 1; --i, --col.ia, --col.ib) {
    if (i == col.point) {
      c[i - 1] = '.';
      continue;
    }
    const int s = carry + DigitAt(a, col.ia) + DigitAt(b, col.ib);
    carry = s / 10;
    c[i - 1] = static_cast<char>('0' + s % 10);
  }
  if (carry != 0) c.insert(0, 1, '1');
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
  Columns col = LayOut(la, pa, lb, pb);
  c.assign(static_cast<size_t>(col.width), ' ');
  const bool exchanged = DecimalGreater(b, a);
  if (exchanged) {
    a.swap(b);
    std::swap(col.ia, col.ib);
  }
  int borrow = 0;
  for (int i = col.width; i >= 1; --i, --col.ia, --col.ib) {
    if (i == col.point) {
      c[i - 1] = '.';
      continue;
    }
    int d = DigitAt(a, col.ia) - DigitAt(b, col.ib) - borrow;
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += 10;
    c[i - 1] = static_cast<char>('0' + d);
  }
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
