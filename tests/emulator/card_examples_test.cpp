// The example cards of the run-time data: each loads through the card slot, and its program prints
// the results that its entry in the card index documents, worked out here without the emulator.
#include <cstdint>

#include "card_support.h"

namespace {

// A register printed on the tape: its value as laid into the print mask, and the print step.
struct Printed {
  std::string value;
  std::string step;
  friend bool operator==(const Printed&, const Printed&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Printed& p) {
    return out << p.value << " " << p.step.substr(0, 1);
  }
};

// The tape lines that print a register ("B" and the print step), in order.
std::vector<Printed> PrintedRegisters(const std::vector<std::string>& tape) {
  std::vector<Printed> printed;
  for (const std::string& line : tape) {
    if (line.size() != 28 || line.back() != kDiamond) continue;
    const std::size_t first = line.find_first_not_of(' ');
    printed.push_back({line.substr(first, 25 - first), line.substr(26)});
  }
  return printed;
}

std::string Step(char letter) { return std::string(1, letter) + kDiamond; }

// n as text with `decimals` digits after the point, n counted in units of 10^-decimals.
std::string Fixed(std::uint64_t n, int decimals) {
  std::string digits = std::to_string(n);
  if (decimals == 0) return digits;
  if (digits.size() <= static_cast<std::size_t>(decimals)) {
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  return digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
}

std::uint64_t IntegerSquareRoot(std::uint64_t n) {
  std::uint64_t root = 0;
  while ((root + 1) * (root + 1) <= n) ++root;
  return root;
}

using CardExamplesTest = CardSlotTest;

TEST_F(CardExamplesTest, FactorialPrintsNFactorialBesideC) {
  WriteConfiguration(" 0 ", "OFF", "OFF", "UNLOCK");
  StartReady();
  CardKey("1R");
  ASSERT_EQ(machine().ErrorState, 0);
  for (int n : {5, 0, 12}) {
    SCOPED_TRACE(n);
    const std::vector<std::string> before = TapeLines();
    std::uint64_t factorial = 1;
    for (int k = 2; k <= n; ++k) factorial *= static_cast<std::uint64_t>(k);

    Keys(std::to_string(n) + "V");
    RunToStop();
    const std::vector<std::string> tape = TapeLines();
    EXPECT_EQ(PrintedRegisters({tape.begin() + static_cast<long>(before.size()), tape.end()}),
              (std::vector<Printed>{{std::to_string(factorial), Step('C')}}));
    EXPECT_EQ(machine().ErrorState, 0);
  }
}

TEST_F(CardExamplesTest, SquareRootTablePrintsEachNumberAndItsRoot) {
  WriteConfiguration(" 4 ", "OFF", "OFF", "UNLOCK");
  StartReady();
  CardKey("2R");
  Keys("3V");
  RunToStop();

  std::vector<Printed> expected;
  for (std::uint64_t k = 1; k <= 3; ++k) {
    expected.push_back({Fixed(k * 10000, 4), Step('B')});
    expected.push_back({Fixed(IntegerSquareRoot(k * 100000000), 4), Step('A')});
  }
  EXPECT_EQ(PrintedRegisters(TapeLines()), expected);
  EXPECT_EQ(machine().ErrorState, 0);
}

TEST_F(CardExamplesTest, CompoundInterestPrintsTheCapitalAfterEachPeriod) {
  WriteConfiguration(" 2 ", "OFF", "OFF", "UNLOCK");
  StartReady();
  CardKey("3R");
  Keys("1000V");
  RunToStop();
  Keys("5S");
  RunToStop();
  Keys("3S");
  RunToStop();

  std::vector<Printed> expected;
  std::uint64_t cents = 100000;
  for (int period = 1; period <= 3; ++period) {
    cents += cents * 5 / 100;  // the interest cut to the cent
    expected.push_back({Fixed(cents, 2), Step('B')});
  }
  EXPECT_EQ(PrintedRegisters(TapeLines()), expected);
  EXPECT_EQ(machine().ErrorState, 0);
}

}  // namespace
