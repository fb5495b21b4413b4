/*
 * Checks the exp and ln series, logarithms to a base, mod and the constant cache DecimalConstants
 * against true digits. The fixture empties the cache and clears the key and low-tone hooks before
 * and after each test, because all three are state shared by every call into the library.
 * ScriptKeys installs a hook that hands out queued key texts and counts each read. The tests use
 * that count to tell a cached constant from one computed by a series, and a "\x1b" key to end a
 * series or a root early.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "decimal/decimal.h"

namespace {

// True digits of the constants, longer than any cut below.
const std::string kE = "2.718281828459045235360287471352662497757247";
const std::string kLn2 = ".6931471805599453094172321214581765680755001";
const std::string kLn10 = "2.302585092994045684017991454684364207601101";
const std::string kInverseE = ".3678794411714423215955237701614608674458111";

// Every test starts with an empty cache, no keys and no tone.
class Series : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown repeats this, so a planted or partial cache entry cannot reach a later test.
    DecimalConstants.fill("");
    DecimalSetKeyHook(nullptr);
    DecimalSetToneLowHook(nullptr);
  }
  void TearDown() override { SetUp(); }

  // Scripted keyboard queue; counts the keys taken.
  void ScriptKeys(std::vector<std::string> keys) {
    queue_.assign(keys.begin(), keys.end());
    taken_ = 0;
    // Every read is counted, even one made after the queue is empty, which then returns "".
    DecimalSetKeyHook([this]() -> std::string {
      ++taken_;
      if (queue_.empty()) return "";
      std::string key = queue_.front();
      queue_.pop_front();
      return key;
    });
  }

  std::deque<std::string> queue_;
  int taken_ = 0;
};

// Gives each slot its own text, e.g. slot 7 holds "v7", so the cache tests can tell which slot a
// value came from.
std::string SlotText(int slot) {
  std::string text = "v";
  text += std::to_string(slot);
  return text;
}

std::string Exp(std::string x) {
  std::string r;
  DecimalExp(x, r);
  return r;
}

std::string Ln(std::string x) {
  std::string r;
  DecimalLn(x, r);
  return r;
}

TEST_F(Series, ConstantsEqualTheTrueDigitsCutTo31Characters) {
  // Every result is 31 characters: e is "2." and 29 digits, and a negative logarithm is '-'
  // followed by 30 characters.
  EXPECT_EQ(Exp("1"), kE.substr(0, 31));
  EXPECT_EQ(Exp("-1"), kInverseE.substr(0, 31));
  EXPECT_EQ(Ln("2"), kLn2.substr(0, 31));
  EXPECT_EQ(Ln("10"), kLn10.substr(0, 31));
  EXPECT_EQ(Ln(".5"), "-" + kLn2.substr(0, 30));
  EXPECT_EQ(Ln("1.5"), ".405465108108164381978013115464");
  EXPECT_EQ(Ln("1000"), "6.90775527898213705205397436405");
  EXPECT_EQ(DecimalPrecision, 30);
}

TEST_F(Series, EdgeValues) {
  EXPECT_EQ(Exp("0"), "1");
  EXPECT_EQ(Ln("1"), "0");
  EXPECT_EQ(Ln("0"), "error! ");
  EXPECT_EQ(Ln("-2"), "error! ");
  EXPECT_EQ(Ln("-0"), "error! ");
}

TEST_F(Series, LogarithmRewritesItsArgumentAsItsComparisonsDo) {
  std::string x = "2", r;
  DecimalLn(x, r);
  // The argument is rewritten in place: "2" becomes "2.0" and "0.5" becomes ".5".
  EXPECT_EQ(x, "2.0");
  x = "0.5";
  DecimalLn(x, r);
  EXPECT_EQ(x, ".5");
}

TEST_F(Series, CacheServesTheSecondCallAndHoldsTheConstants) {
  ScriptKeys({});
  const std::string e = Exp("1");
  EXPECT_EQ(DecimalConstants[kDecimalSlotE], e);
  const int series_keys = taken_;
  // The first exp of "1" runs the series, which reads at least 30 keys, and stores the result in
  // its slot.
  EXPECT_GE(series_keys, 30);
  EXPECT_EQ(Exp("1"), e);
  EXPECT_EQ(taken_, series_keys) << "a cached constant runs no series";

  // A planted text of full length is what the next call returns, cut.
  std::string planted = "9." + std::string(35, '9');
  DecimalConstantCache(planted, kDecimalSlotLn2, 1);
  // Whatever text of full length sits in the slot is returned, cut to 31 characters, with no
  // series run.
  EXPECT_EQ(Ln("2"), planted.substr(0, 31));
  // Only the exact texts "1", "2" and "10" use the cache.
  EXPECT_EQ(Ln("2.0"), kLn2.substr(0, 31));
  EXPECT_EQ(Exp("1.0"), kE.substr(0, 31));

  // A short text is not good enough and is recomputed and overwritten.
  std::string short_text = "2.7";
  DecimalConstantCache(short_text, kDecimalSlotE, 1);
  EXPECT_EQ(Exp("1"), kE.substr(0, 31));
  // The stored "2.7" is too short, so the constant is computed again and the slot gets the new
  // 31-character text.
  EXPECT_EQ(DecimalConstants[kDecimalSlotE], kE.substr(0, 31));
}

TEST_F(Series, CacheModesAndSlotRange) {
  int tones = 0;
  DecimalSetToneLowHook([&tones] { ++tones; });
  for (int16_t slot = 0; slot < kDecimalSlotCount; ++slot) {
    std::string value = SlotText(slot);
    DecimalConstantCache(value, slot, 1);
  }
  std::string x = "unchanged";
  for (int16_t slot : {int16_t{-1}, int16_t{15}}) {
    for (int16_t mode : {int16_t{0}, int16_t{1}, int16_t{2}}) DecimalConstantCache(x, slot, mode);
  }
  // Slots -1 and 15 are out of range: each of the six calls sounds the low tone once and leaves x
  // and slot 0 untouched.
  EXPECT_EQ(tones, 6);
  EXPECT_EQ(x, "unchanged");
  EXPECT_EQ(DecimalConstants[0], "v0");

  DecimalConstantCache(x, 7, 0);
  EXPECT_EQ(x, "v7");
  DecimalConstantCache(x, 3, 9);  // an unknown mode does nothing
  EXPECT_EQ(x, "v7");
  // Mode 2 empties slots 0 to 9 and keeps 10 to 14; neither it nor the unknown mode sounds a tone.
  DecimalConstantCache(x, 14, 2);
  for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(DecimalConstants[slot], "") << slot;
  for (int slot = 10; slot < 15; ++slot) EXPECT_EQ(DecimalConstants[slot], SlotText(slot)) << slot;
  EXPECT_EQ(tones, 6);
}

TEST_F(Series, Logarithms) {
  struct Case {
    std::string x, base, r;
  };
  // A base of "0" or "" gives the natural logarithm, bases "-2" and "1" give "error! ", and log of
  // 8 to base 2 comes out just below 3, not exactly 3.
  const std::vector<Case> cases = {
      {"100", "10", "2"},     {"7", "0", Ln("7")},
      {"7", "", Ln("7")},     {"1", "-1", kE.substr(0, 31)},
      {"7", "-2", "error! "}, {"5", "1", "error! "},
      {"0", "10", "error! "}, {"8", "2", "2.99999999999999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("log of " + c.x + " to \"" + c.base + "\"");
    std::string x = c.x, base = c.base, r;
    DecimalLog(x, base, r);
    EXPECT_EQ(r, c.r);
  }
}

TEST_F(Series, ModIsTheRemainderOfDivideRem) {
  struct Case {
    std::string a, b, r;
  };
  // "-17" mod 5 gives 2 with no sign, "7" mod "2.5" gives "20", and a zero divisor leaves the
  // result text as it was.
  for (const Case& c :
       std::vector<Case>{{"17", "5", "2"}, {"-17", "5", "2"}, {"7", "2.5", "20"}, {"3", "0", "kept"}}) {
    std::string a = c.a, b = c.b, r = "kept";
    DecimalMod(a, b, r);
    EXPECT_EQ(r, c.r) << c.a << " mod " << c.b;
  }
}

TEST_F(Series, AbortKeyEndsASeriesWithThePartialSum) {
  ScriptKeys({"x", "\x1b", "y"});
  std::string one = "1", r;
  DecimalExp(one, r);
  // Two steps: 1 + 1 + 1/2; the other key read was consumed.
  EXPECT_EQ(r, "2.5");
  EXPECT_EQ(taken_, 2);
  EXPECT_EQ(queue_, std::deque<std::string>{"y"});
  EXPECT_EQ(DecimalPrecision, 30);
  // The partial sum is what the cache holds; too short to serve.
  EXPECT_EQ(DecimalConstants[kDecimalSlotE], "2.5");
  ScriptKeys({});
  EXPECT_EQ(Exp("1"), kE.substr(0, 31));

  ScriptKeys({"\x1b"});
  std::string ten = "1000";
  DecimalLn(ten, r);
  EXPECT_EQ(taken_, 1);
  EXPECT_EQ(DecimalPrecision, 30);
  // y + y^3/3 for y = 999/1001, doubled.
  EXPECT_EQ(r.substr(0, 12), "2.6586826373");
}

TEST_F(Series, AbortKeyEndsARootWithTheLatestIterate) {
  ScriptKeys({"a", "b", "\x1b", "c"});
  // Three halvings of 10^22 give 1.25 times 10^21, which has 22 digits before the point.
  std::string x = "1" + std::string(22, '0'), n = "2", r;
  DecimalRoot(x, n, r);
  // Each early Newton step about halves the start value 10^22.
  EXPECT_EQ(r.substr(0, 5), "12500");
  EXPECT_EQ(r.find('.'), 22u);
  EXPECT_EQ(taken_, 3);
  EXPECT_EQ(queue_, std::deque<std::string>{"c"});
  EXPECT_EQ(DecimalPrecision, 30);
}

}  // namespace
