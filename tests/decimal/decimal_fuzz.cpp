// Feeds arbitrary texts to every operation of the decimal library. The input
// is: one byte choosing the operation, two 16-bit integers, then the texts,
// separated by "|". Texts are kept short enough that every result stays
// within the library's 16-bit limits, and the long loops are ended through
// the key hook.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decimal/decimal.h"

namespace {

constexpr size_t kMaxText = 120;
// The first 300 key reads of a run get "k" and any later read gets AbortKey, so every loop that
// polls the key hook ends.
constexpr int kMaxLoopSteps = 300;

int loop_steps = 0;

std::string TakeKey() { return ++loop_steps > kMaxLoopSteps ? AbortKey : std::string("k"); }

// A power or root index small enough for exact powers of short texts.
std::string SmallIndex(const std::string& text) {
  // Keeps the first two characters that are digits, '-', '.' or a blank, so "a-7x9" gives "-7"; a
  // text with none of them gives an empty index.
  std::string index;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ' ') index.push_back(c);
    if (index.size() == 2) break;
  }
  return index;
}

void Run(uint8_t op, int16_t m, int16_t n, std::vector<std::string>& texts) {
  std::string& a = texts[0];
  std::string& b = texts[1];
  std::string& c = texts[2];
  std::string& d = texts[3];
  // op % 44 gives 0 to 43, so cases 0 to 42 are explicit and only 43 reaches the default.
  switch (op % 44) {
    case 0:
      DecimalNormalize(a);
      break;
    case 1:
      DecimalDisplayForm(a);
      break;
    case 2:
      DecimalCompare(a, b);
      break;
    case 3:
      DecimalLess(a, b);
      break;
    case 4:
      DecimalGreater(a, b);
      break;
    case 5:
      DecimalEqual(a, b);
      break;
    case 6:
      // The comma expressions call every predicate; the results are dropped, since only the calls
      // on arbitrary text are exercised.
      DecimalIsZero(a), DecimalIsNegative(a), DecimalSign(a), DecimalIsInteger(a);
      break;
    case 7:
      DecimalIsEven(a), DecimalIsOdd(a);
      break;
    case 8:
      DecimalAbs(a);
      break;
    case 9:
      DecimalNegate(a);
      break;
    case 10:
      DecimalIntPart(a);
      break;
    case 11:
      DecimalFracPart(a);
      break;
    case 12:
      DecimalTruncate(a);
      break;
    case 13:
      DecimalShift(a, m);
      break;
    case 14: {
      int16_t e, s;
      DecimalToMantissa(a, e, s, n);
      break;
    }
    case 15:
      DecimalFromMantissa(a, m, n);
      break;
    case 16:
      MantissaFracDigits(a, m);
      break;
    case 17: {
      int16_t len, point, sign;
      DecimalParse(a, len, point, sign);
      break;
    }
    case 18:
      DecimalStripLeadingZeros(a);
      break;
    case 19:
      DecimalStripTrailingZeros(a);
      break;
    case 20:
      MaxInteger(m, n);
      break;
    case 21:
      DecimalAdd(a, b, c);
      break;
    case 22:
      DecimalSubtract(a, b, c);
      break;
    case 23:
      DecimalAddSmall(a, m);
      break;
    case 24:
      DecimalMultiply(a, b, c);
      break;
    case 25:
      DecimalDivide(a, b, c);
      break;
    case 26:
      DecimalDivideRem(a, b, c, d);
      break;
    case 27:
      DecimalIntDivide(a, b, c);
      break;
    case 28:
      DecimalReciprocal(a);
      break;
    case 29:
      DecimalMultiplyShort(a, b.substr(0, 8), c);
      break;
    case 30:
      DecimalMultiplyLong(a, b, c);
      break;
    case 31: {
      // m % 200 keeps the precision between -199 and 199, negative values included; it is set back
      // to 30 before the case ends.
      DecimalPrecision = static_cast<int16_t>(m % 200);
      // A divisor text with no nonzero digit is replaced by "7"; the short divide gets only its
      // first 8 characters.
      if (b.find_first_of("123456789") == std::string::npos) b.assign(1, '7');
      DecimalDivideShort(a, b.substr(0, 8), c, d);
      DecimalDivideLong(a, b, c, d);
      DecimalPrecision = 30;
      break;
    }
    case 32: {
      b = SmallIndex(b);
      // Base and index are both cut, the base to 40 characters and the index to two, so the power
      // stays within the 16-bit limits.
      a.resize(std::min(a.size(), size_t{40}));
      DecimalIntPower(a, b, c);
      break;
    }
    case 33: {
      // Only an integer exponent is cut; a fractional one is passed as it stands.
      if (DecimalIsInteger(b)) b = SmallIndex(b);
      a.resize(std::min(a.size(), size_t{40}));
      DecimalPower(a, b, c);
      break;
    }
    case 34: {
      b = SmallIndex(b);
      a.resize(std::min(a.size(), size_t{40}));
      DecimalRoot(a, b, c);
      break;
    }
    case 35:
      DecimalRound(a, m);
      break;
    case 36:
      FormatToMask(a, b);
      break;
    case 37:
      DecimalExp(a, c);
      break;
    case 38:
      DecimalLn(a, c);
      break;
    case 39:
      DecimalLog(a, b, c);
      break;
    case 40:
      DecimalMod(a, b, c);
      break;
    case 41:
      DecimalConstantCache(a, m, n);
      break;
    case 42:
      // The second call takes the operands in swapped order and reuses texts the first call may
      // already have rewritten.
      DecimalDivideRem(a, b, c, d), DecimalMod(b, a, c);
      break;
    default: {
      // Stores the fuzzed text in slot 10 with mode 1, then runs DecimalExp on "1".
      std::string one(1, '1');
      DecimalConstantCache(a, 10, 1);
      DecimalExp(one, c);
      break;
    }
  }
}

// A number in canonical form: "-", digits and at most one point, and
// DecimalNormalize leaves it as it is.
bool Canonical(const std::string& x) {
  // Rejects any character other than '-', '.' and digits, then more than one point or a '-' past
  // the first position.
  if (x.empty() || x.find_first_not_of("-.0123456789") != std::string::npos) return false;
  if (x.find('.') != x.rfind('.') || x.find('-', 1) != std::string::npos) return false;
  std::string normal = x;
  DecimalNormalize(normal);
  return normal == x;
}

// For the four operations on canonical operands, the same values written
// with a trailing zero or point (which take the general methods) must give
// the same result.
void CheckCanonicalAgrees(uint8_t op, const std::string& a, const std::string& b) {
  using Operation = void (*)(std::string&, std::string&, std::string&);
  Operation operation = nullptr;
  switch (op % 44) {
    case 21:
      operation = DecimalAdd;
      break;
    case 22:
      operation = DecimalSubtract;
      break;
    case 24:
      operation = DecimalMultiply;
      break;
    case 25:
      operation = DecimalDivide;
      break;
    default:
      return;
  }
  // Only inputs whose two operands are both canonical are checked; the rest go straight to Run.
  if (!Canonical(a) || !Canonical(b)) return;
  std::string x = a, y = b, canonical;
  operation(x, y, canonical);
  // Only the first operand gets the trailing point or zero, e.g. "12" becomes "12." and "1.5"
  // becomes "1.50".
  std::string twin = a + (a.find('.') == std::string::npos ? "." : "0"), z = b, general;
  operation(twin, z, general);
  // The trap aborts the process, so the fuzzer keeps the input as a crash.
  if (canonical != general || x != a || y != b) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs shorter than the five header bytes are ignored.
  if (size < 5) return 0;
  const uint8_t op = data[0];
  // Little-endian 16-bit values: bytes 0x34 0x12 give 0x1234 = 4660, and 0xFF 0xFF gives -1.
  const auto m = static_cast<int16_t>(data[1] | (data[2] << 8));
  const auto n = static_cast<int16_t>(data[3] | (data[4] << 8));
  std::vector<std::string> texts(4);
  size_t field = 0;
  // Bytes after the fourth '|' are dropped; fields the input never reaches stay empty.
  for (size_t i = 5; i < size && field < texts.size(); ++i) {
    if (data[i] == '|') {
      ++field;
    } else if (texts[field].size() < kMaxText) {
      texts[field].push_back(static_cast<char>(data[i]));
    }
  }
  // This check runs before the counting hook is installed and the counter reset.
  CheckCanonicalAgrees(op, texts[0], texts[1]);
  loop_steps = 0;
  DecimalSetKeyHook(TakeKey);
  Run(op, m, n, texts);
  // The hook is cleared so it cannot outlive this input.
  DecimalSetKeyHook(nullptr);
  return 0;
}
