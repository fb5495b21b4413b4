// Exponential and logarithms by their series, the remainder, and the cache of
// computed constants.
#include "decimal/decimal.h"
#include "decimal/internal.h"

namespace {

// The series work five digits beyond the precision; the saved precision is
// put back when the guard ends, whichever way the series ended.
class SeriesPrecision {
 public:
  SeriesPrecision() : saved_(DecimalPrecision) { DecimalPrecision = static_cast<int16_t>(saved_ + 5); }
  ~SeriesPrecision() { DecimalPrecision = saved_; }
  SeriesPrecision(const SeriesPrecision&) = delete;
  SeriesPrecision& operator=(const SeriesPrecision&) = delete;

 private:
  int16_t saved_;
};

// The cache slot of the constant x stands for, or -1.
int16_t SlotOf(const std::string& x, bool exponential) {
  if (exponential) return x == "1" ? kDecimalSlotE : -1;
  if (x == "10") return kDecimalSlotLn10;
  if (x == "2") return kDecimalSlotLn2;
  return -1;
}

// A cached text is good enough when it holds the working precision.
bool ServeFromCache(int16_t slot, std::string& r) {
  if (slot < 0) return false;
  const std::string& cached = DecimalConstants[static_cast<size_t>(slot)];
  if (cached.empty() || static_cast<int>(cached.size()) - 1 < DecimalPrecision) return false;
  r = cached;
  DecimalTruncate(r);
  return true;
}

// x := x * factor, cut.
void MultiplyCut(std::string& x, std::string& factor, std::string& scratch) {
  DecimalMultiply(x, factor, scratch);
  x.swap(scratch);
  DecimalTruncate(x);
}

// out := x / divisor, cut.
void DivideCut(std::string& x, std::string& divisor, std::string& out) {
  DecimalDivide(x, divisor, out);
  DecimalTruncate(out);
}

// x := x + y (or x - y).
void Accumulate(std::string& x, std::string& y, bool subtract, std::string& scratch) {
  if (subtract) {
    DecimalSubtract(x, y, scratch);
  } else {
    DecimalAdd(x, y, scratch);
  }
  x.swap(scratch);
}

}  // namespace

void DecimalExp(std::string& x, std::string& r) {
  const int16_t slot = SlotOf(x, true);
  if (ServeFromCache(slot, r)) return;
  {
    SeriesPrecision precision;
    std::string t = "1", k = "1", scratch, term;
    r.assign(1, '1');
    for (;;) {
      MultiplyCut(t, x, scratch);
      DivideCut(t, k, term);
      t.swap(term);
      if (DecimalIsZero(t)) break;
      Accumulate(r, t, false, scratch);
      DecimalAddSmall(k, 1);
      if (AbortKeyPressed()) break;
    }
  }
  DecimalTruncate(r);
  if (slot >= 0) DecimalConstants[static_cast<size_t>(slot)] = r;
}

void DecimalLn(std::string& x, std::string& r) {
  const std::string given = x;
  std::string zero = "0";
  if (!DecimalGreater(x, zero)) {
    r = DecimalErrorText;
    return;
  }
  const int16_t slot = SlotOf(given, false);
  if (ServeFromCache(slot, r)) return;
  {
    SeriesPrecision precision;
    std::string limit = "1.6", scratch, t, u;
    if (DecimalLess(x, limit)) {
      // Mercator: ln x = d - d^2/2 + d^3/3 - ..., d = x - 1.
      std::string one = "1", d, k = "2";
      DecimalSubtract(x, one, d);
      t = d;
      r = d;
      for (bool subtract = true;; subtract = !subtract) {
        MultiplyCut(t, d, scratch);
        DivideCut(t, k, u);
        if (DecimalIsZero(u)) break;
        Accumulate(r, u, subtract, scratch);
        DecimalAddSmall(k, 1);
        if (AbortKeyPressed()) break;
      }
    } else {
      // ln x = 2 (y + y^3/3 + y^5/5 + ...), y = (x - 1) / (x + 1).
      std::string below = x, above = x, y, s, k = "3", two = "2";
      DecimalAddSmall(below, -1);
      DecimalAddSmall(above, 1);
      DecimalDivide(below, above, y);
      r = y;
      t = y;
      std::string y_again = y;
      DecimalMultiply(y, y_again, s);
      DecimalTruncate(s);
      for (;;) {
        MultiplyCut(t, s, scratch);
        DivideCut(t, k, u);
        if (DecimalIsZero(u)) break;
        Accumulate(r, u, false, scratch);
        DecimalAddSmall(k, 2);
        if (AbortKeyPressed()) break;
      }
      DecimalMultiply(r, two, scratch);
      r.swap(scratch);
    }
  }
  DecimalTruncate(r);
  if (slot >= 0) DecimalConstants[static_cast<size_t>(slot)] = r;
}

void DecimalLog(std::string& x, std::string& base, std::string& r) {
  if (DecimalEqual(base, "-1")) {
    DecimalExp(x, r);
    return;
  }
  if (DecimalIsNegative(base)) {
    r = DecimalErrorText;
    return;
  }
  DecimalLn(x, r);
  if (DecimalIsZero(base) || r == DecimalErrorText) return;
  std::string t, numerator;
  DecimalLn(base, t);
  numerator.swap(r);
  DecimalDivide(numerator, t, r);
}

void DecimalMod(std::string& a, std::string& b, std::string& r) {
  std::string q;
  DecimalDivideRem(a, b, q, r);
}

void DecimalConstantCache(std::string& x, int16_t slot, int16_t mode) {
  if (slot < 0 || slot >= kDecimalSlotCount) {
    SoundToneLow();
    return;
  }
  switch (mode) {
    case 0:
      x = DecimalConstants[static_cast<size_t>(slot)];
      break;
    case 1:
      DecimalConstants[static_cast<size_t>(slot)] = x;
      break;
    case 2:
      for (int16_t i = 0; i < 10; ++i) DecimalConstants[static_cast<size_t>(i)] = EmptyText;
      break;
    default:
      break;
  }
}
