/*
 * Runs QBasic source in memory, collecting what PRINT writes as lines of text. Run builds an
 * Interpreter, whose constructor loads the whole source once: a flat token vector with shared
 * texts, a table of literals, labels keyed by scope, and procedure headers found while loading.
 * RunModule then executes the module's frame, and each SUB or FUNCTION call gets a fresh Frame
 * that walks the same token vector from the procedure's body. INPUT takes its answers in order
 * from the given list. Every end of a run (an error, END, STOP, running out of answers, or the
 * statement limit) is thrown as Halt and caught in Run, which still returns the lines printed
 * until then.
 */
#include "qbasic_interpreter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

namespace qbasic {

namespace {

// The order matters: Arithmetic and Bitwise take std::max of two types as the wider one, and
// SuffixOfType indexes "%&!#$" by the enumerator's value.
enum class Type { kInteger, kLong, kSingle, kDouble, kString };

struct Value {
  // A default Value is a Single 0; Arguments uses one as the unused half of a by-reference
  // argument.
  Type type = Type::kSingle;
  // Integer and Long hold whole numbers; a Single holds a value already rounded through float.
  double number = 0;  // exact for every numeric type
  std::string text;
};

// A run-time error or any other end of the run, unwound to Run().
struct Halt {
  // Run copies this, together with the message, into the RunResult.
  Ending ending;
  // Empty for END, STOP and running out of answers; for errors RunBody appends " in line N" once.
  std::string message;
};

// Load and run-time errors both pass through here, so an error always unwinds as a Halt with
// Ending::kError.
[[noreturn]] void Fail(const std::string& message) { throw Halt{Ending::kError, message}; }

// Message texts shared by several checks, before RunBody adds the line.
constexpr char kOverflow[] = "Overflow";
constexpr char kDivisionByZero[] = "Division by zero";
constexpr char kIllegalCall[] = "Illegal function call";
constexpr char kTypeMismatch[] = "Type mismatch";

// Every type but String is numeric; Convert, Condition and the operators raise Type mismatch from
// this test.
bool IsNumeric(Type type) { return type != Type::kString; }

// Any character that is not a suffix, including the last letter of a plain name, gives Single, the
// same as '!'.
Type TypeOfSuffix(char suffix) {
  switch (suffix) {
    case '%':
      return Type::kInteger;
    case '&':
      return Type::kLong;
    case '#':
      return Type::kDouble;
    case '$':
      return Type::kString;
    default:
      return Type::kSingle;
  }
}

// Integer, the first enumerator, gives '%'; Single gives '!'; String, the last, gives '$'.
char SuffixOfType(Type type) { return "%&!#$"[static_cast<int>(type)]; }

// Reads name.back(), so the name must not be empty.
bool HasSuffix(const std::string& name) {
  return std::string_view("%&!#$").find(name.back()) != std::string::npos;
}

// The value stored into a variable of the type: rounded (half to even for whole types) and checked.
Value Convert(const Value& value, Type type) {
  // Numbers and strings never convert into each other; mixing them raises Type mismatch before any
  // rounding.
  if (IsNumeric(type) != IsNumeric(value.type)) Fail(kTypeMismatch);
  Value result;
  result.type = type;
  if (type == Type::kString) {
    result.text = value.text;
    return result;
  }
  double n = value.number;
  switch (type) {
    case Type::kInteger:
      // nearbyint rounds to nearest under the default rounding mode, so ties go to the even
      // neighbour: 2.5 becomes 2 and 3.5 becomes 4.
      n = std::nearbyint(n);
      if (n < -32768 || n > 32767) Fail(kOverflow);
      break;
    case Type::kLong:
      n = std::nearbyint(n);
      // The 32-bit signed range; 2147483648 overflows.
      if (n < -2147483648.0 || n > 2147483647.0) Fail(kOverflow);
      break;
    case Type::kSingle:
      // Larger magnitudes are rejected before the cast to float. A value near float's limit can
      // still round to infinity in the cast, which the next check catches.
      if (std::fabs(n) > std::numeric_limits<float>::max()) Fail(kOverflow);
      // The float-rounded value is stored back into the double, so a Single 0.1 holds
      // 0.100000001490116119384765625.
      n = static_cast<float>(n);
      if (std::isinf(n)) Fail(kOverflow);
      break;
    default:
      // A Double only needs to be finite; an infinite or NaN result reports Overflow.
      if (!std::isfinite(n)) Fail(kOverflow);
      break;
  }
  result.number = n;
  return result;
}

// Every numeric result is built here, so it is rounded and range-checked exactly like a store into
// a variable of that type.
Value Number(double n, Type type) { return Convert(Value{Type::kDouble, n, {}}, type); }
Value Text(std::string text) { return Value{Type::kString, 0, std::move(text)}; }
// True is -1 (all bits set) and false is 0, both Integer, so NOT, AND and OR work bitwise on
// comparison results.
Value Truth(bool b) { return Value{Type::kInteger, b ? -1.0 : 0.0, {}}; }

// The number as STR$ writes it.
std::string NumberText(const Value& value) {
  const double n = value.number;
  // A leading blank holds the place of the minus sign for numbers that are not negative.
  std::string text(1, n < 0 ? '-' : ' ');
  if (value.type == Type::kInteger || value.type == Type::kLong) {
    char buffer[16];
    // Whole types print every digit: -42 becomes "-42" and 7 becomes " 7".
    std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(n));
    return text + buffer;
  }
  // A floating zero gives " 0" here, before the exponent form is built.
  if (n == 0) return " 0";
  // Single shows 7 significant digits and Double shows 16.
  const int precision = value.type == Type::kSingle ? 7 : 16;
  char buffer[48];
  // %e with precision-1 gives one digit, a point and the rest. For example, Single 1234.5 gives
  // "1.234500e+03".
  std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(n));
  const std::string_view form(buffer);
  const std::size_t e = form.find('e');
  // The digits without their point, with trailing zeros then stripped: "1234500" becomes "12345".
  // The exponent 3 then gives point 4.
  std::string digits = std::string(form.substr(0, 1)) + std::string(form.substr(2, e - 2));
  digits.erase(digits.find_last_not_of('0') + 1);
  const int exponent = std::atoi(buffer + e + 1);
  const int point = exponent + 1;  // digits before the point; zeros after it when negative
  const int count = static_cast<int>(digits.size());
  // Fixed form when the point falls within the precision: "12345" with point 4 gives " 1234.5". A
  // number such as 1200 (digits "12", point 4) is padded with zeros to " 1200".
  if (point > 0 && point <= precision) {
    if (count <= point) return text + digits + std::string(static_cast<std::size_t>(point - count), '0');
    return text + digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
  }
  // Small numbers keep the fixed form while the zeros and digits fit the precision. For example,
  // Single 0.00123 has digits "123" and point -2, and 5 ≤ 7 gives " .00123" with no zero before
  // the point.
  if (point <= 0 && count - point <= precision) {
    return text + "." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  }
  // Otherwise the exponent form is used: Single 1.5e20 gives " 1.5E+20", and a Double gives "
  // 1.5D+20". A lone digit has no point, so 1e-8 as Single gives " 1E-08".
  text += digits.substr(0, 1);
  if (count > 1) text += "." + digits.substr(1);
  char exponent_text[16];
  std::snprintf(exponent_text, sizeof exponent_text, "%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + (value.type == Type::kSingle ? "E" : "D") + exponent_text;
}

// VAL: blanks anywhere are skipped; the number ends at the first character that cannot continue it.
double ValOf(std::string_view text) {
  std::string number;
  bool digits = false;
  bool point = false;
  bool exponent = false;
  for (char c : text) {
    // Blanks are dropped wherever they stand, so "1 2" reads as 12.
    if (c == ' ' || c == '\t' || c == '\n') continue;
    const char last = number.empty() ? '\0' : number.back();
    // A sign is taken only first or right after the exponent letter, so "-3-4" stops at the second
    // minus and gives -3.
    if ((c == '+' || c == '-') && (number.empty() || last == 'E')) {
      number += c;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      number += c;
      digits = true;
    } else if (c == '.' && !point && !exponent) {
      number += c;
      point = true;
    } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && digits && !exponent) {
      number += 'E';
      exponent = true;
    } else {
      break;
    }
  }
  // Text with no digits, such as "abc" or "-", leaves strtod nothing to read and gives 0. A
  // trailing "1E" reads as 1.
  const double n = std::strtod(number.c_str(), nullptr);
  // strtod gives infinity for a too-large number such as "1E999", which reports Overflow.
  if (!std::isfinite(n)) Fail(kOverflow);
  return n;
}

// ---------------------------------------------------------------------------------------------
// Tokens

enum class Kind { kEndOfLine, kEndOfProgram, kNumber, kString, kName, kSymbol };

// A token as one line is read.
struct LineToken {
  Kind kind = Kind::kEndOfLine;
  // Load uses this text both for the shared copy and for matching labels and words.
  std::string text;  // names upper-cased with their suffix; symbols as written
  Value value;       // literals
  // Source lines count from 1; used in error messages and passed to the observer.
  int line = 0;
  // Set by Load on the first token left after a label. Block IF and ELSE handling and the observer
  // both depend on it.
  bool first_in_line = false;
};

// A token of the loaded program: its text kept once for all tokens that share it, its literal in a
// table, so that a long program loads into little memory.
struct Token {
  // Token holds a pointer into texts_ and an index into literals_ in place of LineToken's own
  // string and Value.
  Kind kind = Kind::kEndOfLine;
  // Points into texts_; elements of an unordered_set keep their addresses across inserts, so the
  // pointer lasts as long as the interpreter.
  const std::string* text = nullptr;
  // Index into literals_; left 0 for tokens that are not literals.
  std::size_t literal = 0;  // index of the literal's value
  int line = 0;
  bool first_in_line = false;

  const std::string& Text() const { return *text; }
};

// An explicit suffix decides the type. Otherwise a whole literal takes the narrowest of Integer
// and Long it fits, and any other literal becomes Double if it has a D exponent or more than 7
// significant digits, and Single if not.
Value NumberLiteral(const std::string& literal) {
  std::string mantissa = literal;
  char suffix = '\0';
  // The tokenizer always hands over at least one character, so back() is safe here.
  if (std::string_view("%&!#").find(mantissa.back()) != std::string_view::npos) {
    suffix = mantissa.back();
    mantissa.pop_back();
  }
  std::string readable = mantissa;
  std::replace(readable.begin(), readable.end(), 'D', 'E');
  const double n = std::strtod(readable.c_str(), nullptr);
  if (suffix != '\0') return Number(n, TypeOfSuffix(suffix));
  const bool d_exponent = mantissa.find('D') != std::string::npos;
  // "40000" has no point or exponent and is above 32767, so it becomes Long. "3000000000" is too
  // big for Long and falls through to the digit count (10), so it becomes Double.
  const bool whole = mantissa.find_first_of(".E") == std::string::npos && !d_exponent;
  if (whole && std::fabs(n) <= 32767) return Number(n, Type::kInteger);
  if (whole && std::fabs(n) <= 2147483647.0) return Number(n, Type::kLong);
  const std::string significand = mantissa.substr(0, mantissa.find_first_of("ED"));
  // Counts the digits after any leading zeros and point. "0.00012345678" skips "0.000" and counts
  // 8, so it becomes Double; "3.14" stays Single.
  const std::size_t digits = static_cast<std::size_t>(
      std::count_if(significand.begin() +
                        static_cast<long>(std::min(significand.find_first_not_of("0."), significand.size())),
                    significand.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }));
  return Number(n, d_exponent || digits > 7 ? Type::kDouble : Type::kSingle);
}

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
// Names begin with a letter and go on with letters, digits, '.' and '_'; a suffix may follow.
bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_'; }

// Splits one source line into tokens. An apostrophe or the word REM ends the line, strings lose
// their quotes, and numbers and names are upper-cased.
std::vector<LineToken> TokenizeLine(std::string_view line, int number) {
  std::vector<LineToken> tokens;
  std::size_t i = 0;
  auto add = [&](Kind kind, std::string text) {
    LineToken token;
    token.kind = kind;
    token.text = std::move(text);
    token.line = number;
    tokens.push_back(std::move(token));
  };
  while (i < line.size()) {
    const char c = line[i];
    // Carriage returns are skipped like blanks, so CRLF source tokenizes the same as LF source.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '\'') {
      break;
    } else if (c == '"') {
      // A string with no closing quote runs to the end of the line. Setting i past the end then
      // stops the loop.
      const std::size_t end = line.find('"', i + 1);
      const std::size_t stop = end == std::string_view::npos ? line.size() : end;
      add(Kind::kString, std::string(line.substr(i + 1, stop - i - 1)));
      tokens.back().value = Text(tokens.back().text);
      i = stop + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
      std::size_t j = i;
      while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == '.')) ++j;
      // The exponent letter is taken only when a digit follows it, after an optional sign. "1E+5"
      // is one literal, while in "2E" the E is left to start a name.
      if (j < line.size() && std::string_view("EeDd").find(line[j]) != std::string_view::npos) {
        std::size_t k = j + 1;
        if (k < line.size() && (line[k] == '+' || line[k] == '-')) ++k;
        if (k < line.size() && std::isdigit(static_cast<unsigned char>(line[k]))) {
          j = k;
          while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
        }
      }
      // One type suffix may end the literal, and '!' is accepted here.
      if (j < line.size() && std::string_view("%&!#").find(line[j]) != std::string_view::npos) ++j;
      std::string literal(line.substr(i, j - i));
      // Upper-cased so that NumberLiteral only has to look for 'E' and 'D'.
      std::transform(literal.begin(), literal.end(), literal.begin(), ::toupper);
      add(Kind::kNumber, literal);
      tokens.back().value = NumberLiteral(literal);
      i = j;
    } else if (IsNameStart(c)) {
      std::size_t j = i;
      while (j < line.size() && IsNamePart(line[j])) ++j;
      if (j < line.size() && std::string_view("%&!#$").find(line[j]) != std::string_view::npos) ++j;
      std::string name(line.substr(i, j - i));
      std::transform(name.begin(), name.end(), name.begin(), ::toupper);
      // REM matched as a whole word ends the line, the same as an apostrophe; the tokens already
      // read are kept.
      if (name == "REM") break;
      add(Kind::kName, name);
      i = j;
    } else {
      const std::string_view two = line.substr(i, 2);
      // The three two-character comparisons become one symbol. Every other character becomes a
      // one-character symbol, including the ':' that separates statements.
      if (two == "<>" || two == "<=" || two == ">=") {
        add(Kind::kSymbol, std::string(two));
        i += 2;
      } else {
        add(Kind::kSymbol, std::string(1, c));
        ++i;
      }
    }
  }
  return tokens;
}

const std::map<std::string, Type> kDefaultTypeWords = {{"DEFINT", Type::kInteger},
                                                       {"DEFLNG", Type::kLong},
                                                       {"DEFSNG", Type::kSingle},
                                                       {"DEFDBL", Type::kDouble},
                                                       {"DEFSTR", Type::kString}};

// A name followed by ':' at the start of a line is a label unless it is one of these words, so
// "CLS: PRINT" is not read as a label.
const std::set<std::string> kStatementWords = {
    "CALL",   "CLS",    "CONST", "DECLARE", "DEFDBL", "DEFINT", "DEFLNG", "DEFSNG",   "DEFSTR",
    "DIM",    "DO",     "ELSE",  "ELSEIF",  "END",    "EXIT",   "FOR",    "FUNCTION", "GOSUB",
    "GOTO",   "IF",     "INPUT", "LET",     "LINE",   "LOOP",   "NEXT",   "PRINT",    "RETURN",
    "SHARED", "STATIC", "STOP",  "SUB",     "SWAP",   "SYSTEM", "WEND",   "WHILE"};

// ---------------------------------------------------------------------------------------------
// Program

struct Procedure {
  // A FUNCTION's key always carries a suffix, while a SUB's key keeps its name as written.
  std::string key;  // the name with its suffix: "CUT#", "FAULT"
  bool function = false;
  // STATIC in the header: the locals are copied into static_variables at the end of each call and
  // restored at the start of the next.
  bool is_static = false;
  std::vector<std::string> parameters;  // variable keys
  std::vector<std::string> shared;      // keys named by SHARED in its body
  // Load sets this to the first token after the header line's end-of-line token.
  std::size_t body = 0;                 // the first token after the header
  std::map<std::string, Value> static_variables;
};

// One entry on a frame's loop stack, pushed by FOR, WHILE or DO and popped by NEXT, WEND, LOOP or
// EXIT.
struct Loop {
  enum class Kind { kFor, kWhile, kDo } kind;
  std::size_t start;  // FOR: the first token of the body; WHILE and DO: the statement itself
  std::string variable;
  // For FOR, the limit and step are evaluated once, when the FOR statement runs.
  double limit = 0;
  double step = 0;
};

// The state of one running body, either the module or one procedure call. Each frame has its own
// loops, GOSUB returns and program counter.
struct Frame {
  Procedure* procedure = nullptr;  // null for the module
  // Locals keyed by name with suffix, such as "X!".
  std::map<std::string, Value> variables;
  // By-reference parameters and SHARED names point at Values owned by the caller or the module.
  // The pointers stay valid because std::map nodes do not move.
  std::map<std::string, Value*> references;
  std::map<std::string, Type> declared;  // DIM name AS type
  std::vector<Loop> loops;
  // GOSUB return points belong to the frame, so a RETURN only pops returns pushed in the same
  // body.
  std::vector<std::size_t> returns;  // GOSUB
  // Index into tokens_.
  std::size_t pc = 0;
  bool ended = false;  // END SUB, END FUNCTION, EXIT SUB or EXIT FUNCTION ran
};

// Loads the whole program in its constructor, so a load error such as a duplicate label or an
// undefined jump target is thrown before anything runs.
class Interpreter : public ModuleVariables {
 public:
  // The answers and the observer are kept by reference and must outlive the interpreter; Run holds
  // them for its whole call.
  Interpreter(std::string_view source, const std::vector<std::string>& answers, long limit,
              const LineObserver& observer)
      : answers_(answers), limit_(limit), observer_(observer) {
    Load(source);
  }

  // Looks the name up as a full key, such as "X!"; a missing or string variable gives 0.
  double NumberOf(std::string_view name) const override {
    const Value* value = ModuleVariable(name);
    return value != nullptr && IsNumeric(value->type) ? value->number : 0;
  }

  std::string TextOf(std::string_view name) const override {
    const Value* value = ModuleVariable(name);
    return value != nullptr && value->type == Type::kString ? value->text : std::string();
  }

  void RunModule() {
    // module_ is set only here, so ModuleVariable returns null until the run has started.
    module_ = &module_frame_;
    RunBody(module_frame_);
  }

  std::vector<std::string> TakeLines() {
    // A last PRINT that ended in ';' or ',' left its line open; that line is still returned.
    if (!current_line_.empty()) lines_.push_back(current_line_);
    return std::move(lines_);
  }

 private:
  // --- Loading ---

  void Load(std::string_view source) {
    // Reserves about eight tokens per line as a guess at the program's size.
    tokens_.reserve(static_cast<std::size_t>(std::count(source.begin(), source.end(), '\n')) * 8 + 16);
    int number = 0;
    Procedure* procedure = nullptr;
    std::string scope;
    while (!source.empty()) {
      const std::size_t end = source.find('\n');
      const std::string_view line = source.substr(0, end);
      source = end == std::string_view::npos ? std::string_view{} : source.substr(end + 1);
      // Lines count from 1 in the order they appear.
      std::vector<LineToken> tokens = TokenizeLine(line, ++number);
      // A label: a line number, or a name that is no statement word followed by ":".
      if (!tokens.empty() && (tokens[0].kind == Kind::kNumber ||
                              (tokens.size() >= 2 && tokens[0].kind == Kind::kName && tokens[1].text == ":" &&
                               !kStatementWords.contains(tokens[0].text)))) {
        // Labels are keyed "scope|label", so the same label may appear in two procedures, but
        // twice in one scope fails while loading. The label points at the index the line's next
        // token will take.
        const std::string label = tokens[0].text;
        if (!labels_.emplace(scope + "|" + label, tokens_.size()).second) {
          Fail("Duplicate label " + label + " in line " + std::to_string(number));
        }
        // A line-number label is one token; a named label is two (the name and its ':').
        tokens.erase(tokens.begin(), tokens.begin() + (tokens[0].kind == Kind::kNumber ? 1 : 2));
      }
      // Marks the first token after the label, so block IF and ELSE are recognised even on
      // labelled lines.
      if (!tokens.empty()) tokens[0].first_in_line = true;
      const bool header = !tokens.empty() && (tokens[0].text == "SUB" || tokens[0].text == "FUNCTION");
      if (header) {
        // The header opens the procedure's scope, keyed by its key, for example "CUT#".
        procedure = &LoadHeader(tokens);
        scope = procedure->key;
      } else if (procedure != nullptr && tokens.size() >= 2 && tokens[0].text == "END" &&
                 (tokens[1].text == "SUB" || tokens[1].text == "FUNCTION")) {
        procedure = nullptr;
        scope.clear();
      } else if (procedure != nullptr && !tokens.empty() && tokens[0].text == "SHARED") {
        // SHARED names are recorded while loading so that Call can bind them. "AS type" adds a
        // suffix to the name before it: "SHARED total AS DOUBLE" records "TOTAL#".
        for (std::size_t i = 1; i < tokens.size(); ++i) {
          if (tokens[i].text == "AS") {
            procedure->shared.back() += SuffixOfType(TypeOfWord(tokens.at(++i).text));
          } else if (tokens[i].kind == Kind::kName) {
            procedure->shared.push_back(tokens[i].text);
          }
        }
      }
      for (const LineToken& token : tokens) {
        // The text is stored once in texts_, and each token keeps a pointer to it.
        Token loaded{token.kind, &*texts_.insert(token.text).first, 0, number, token.first_in_line};
        if (token.kind == Kind::kNumber || token.kind == Kind::kString) {
          loaded.literal = literals_.size();
          literals_.push_back(token.value);
        }
        tokens_.push_back(loaded);
      }
      // Every line ends with an end-of-line token, even an empty one, so statement parsing always
      // finds an end.
      Token end_of_line;
      end_of_line.text = &*texts_.insert("").first;
      end_of_line.line = number;
      tokens_.push_back(end_of_line);
      // The body starts after the header line's end-of-line token.
      if (header) procedure->body = tokens_.size();
      // A new scope entry is added whenever the scope changes. scopes_ then gives every token of
      // this line that entry's index.
      if (scope_names_.empty() || scope_names_.back() != scope) scope_names_.push_back(scope);
      scopes_.resize(tokens_.size(), scope_names_.size() - 1);
    }
    Token end_of_program;
    end_of_program.text = &*texts_.insert("").first;
    end_of_program.kind = Kind::kEndOfProgram;
    // Counted as the line after the last one; it takes the scope of the last token.
    end_of_program.line = number + 1;
    tokens_.push_back(end_of_program);
    scopes_.resize(tokens_.size(), scopes_.empty() ? 0 : scopes_.back());
    // Targets are checked only after every label is known, so forward jumps pass.
    CheckJumpTargets();
  }

  // Records a SUB or FUNCTION header. When loading runs, default_types_ still gives Single for
  // every letter, so an unsuffixed FUNCTION Foo gets the key "FOO!". A parameter "x AS DOUBLE"
  // becomes "X#". Brackets and commas are symbols and are passed over.
  Procedure& LoadHeader(const std::vector<LineToken>& tokens) {
    Procedure procedure;
    procedure.function = tokens[0].text == "FUNCTION";
    procedure.key = tokens.at(1).text;
    if (procedure.function && !HasSuffix(procedure.key))
      procedure.key += SuffixOfType(DefaultType(procedure.key));
    for (std::size_t i = 2; i < tokens.size(); ++i) {
      if (tokens[i].text == "STATIC") procedure.is_static = true;
      if (tokens[i].kind != Kind::kName || tokens[i].text == "STATIC") continue;
      std::string name = tokens[i].text;
      if (i + 2 < tokens.size() && tokens[i + 1].text == "AS") {
        name += SuffixOfType(TypeOfWord(tokens[i + 2].text));
        i += 2;
      } else if (!HasSuffix(name)) {
        name += SuffixOfType(DefaultType(name));
      }
      procedure.parameters.push_back(name);
    }
    // Procedures are keyed by bare name, so FUNCTION F# and SUB F clash as a duplicate definition.
    auto [at, added] = procedures_.emplace(BareName(procedure.key), std::move(procedure));
    if (!added) Fail("Duplicate definition of " + at->first);
    return at->second;
  }

  // Each GOTO or GOSUB, and each THEN or ELSE followed by a number, must name a label in the scope
  // of the jumping token. Otherwise loading fails with the line of the jump.
  void CheckJumpTargets() {
    for (std::size_t i = 0; i + 1 < tokens_.size(); ++i) {
      const std::string& word = tokens_[i].Text();
      const bool jump = tokens_[i].kind == Kind::kName && (word == "GOTO" || word == "GOSUB");
      const bool then_number = (word == "THEN" || word == "ELSE") && tokens_[i + 1].kind == Kind::kNumber;
      if ((jump || then_number) &&
          !labels_.contains(scope_names_[scopes_[i]] + "|" + tokens_[i + 1].Text())) {
        Fail("Label not defined: " + tokens_[i + 1].Text() + " in line " + std::to_string(tokens_[i].line));
      }
    }
  }

  static std::string BareName(const std::string& key) {
    return HasSuffix(key) ? key.substr(0, key.size() - 1) : key;
  }

  // An unknown type word is a syntax error; Fail never returns, so no value follows it.
  static Type TypeOfWord(const std::string& word) {
    if (word == "INTEGER") return Type::kInteger;
    if (word == "LONG") return Type::kLong;
    if (word == "SINGLE") return Type::kSingle;
    if (word == "DOUBLE") return Type::kDouble;
    if (word == "STRING") return Type::kString;
    Fail("Syntax error: AS " + word);
  }

  static std::array<Type, 26> MakeDefaultTypes() {
    std::array<Type, 26> types;
    types.fill(Type::kSingle);
    return types;
  }

  // Names are upper-cased and start with a letter, so the index is always 0 to 25.
  Type DefaultType(const std::string& name) const {
    return default_types_[static_cast<std::size_t>(name[0] - 'A')];
  }

  // --- Running ---

  const Token& At(const Frame& f) const { return tokens_[f.pc]; }
  bool AtSymbol(const Frame& f, std::string_view symbol) const {
    return At(f).kind == Kind::kSymbol && At(f).Text() == symbol;
  }
  bool AtWord(const Frame& f, std::string_view word) const {
    return At(f).kind == Kind::kName && At(f).Text() == word;
  }
  // ELSE also ends a statement, so in "IF c THEN x = 1 ELSE x = 2" the first assignment stops at
  // ELSE.
  bool AtStatementEnd(const Frame& f) const {
    return At(f).kind == Kind::kEndOfLine || At(f).kind == Kind::kEndOfProgram || AtSymbol(f, ":") ||
           AtWord(f, "ELSE");
  }
  [[noreturn]] void SyntaxError(const Frame& f) const {
    Fail("Syntax error at \"" + At(f).Text() + "\" in line " + std::to_string(At(f).line));
  }
  // Only symbols and words match, so a string literal whose text equals the expected word does
  // not.
  void Expect(Frame& f, std::string_view text) {
    if (At(f).Text() != text || (At(f).kind != Kind::kSymbol && At(f).kind != Kind::kName)) SyntaxError(f);
    ++f.pc;
  }

  // Runs statements until the end of the program or until the frame has ended. A Halt without its
  // line gets " in line N" from the token current in this frame. Outer frames see " in line "
  // already present and rethrow it unchanged.
  void RunBody(Frame& f) {
    try {
      for (;;) {
        // Every step counts, including end-of-line and ':' steps and the statements of every
        // frame, and it is checked before the end-of-program test.
        if (++statements_ > limit_) throw Halt{Ending::kTooLong, "statement limit reached"};
        if (At(f).kind == Kind::kEndOfProgram) return;
        // Only module statements that begin a line are reported, with the count of finished lines
        // so far.
        if (observer_ && f.procedure == nullptr && At(f).first_in_line)
          observer_(At(f).line, lines_.size(), *this);
        Statement(f);
        if (f.ended) return;
      }
    } catch (const Halt& halt) {
      if (halt.ending != Ending::kError || halt.message.find(" in line ") != std::string::npos) throw;
      throw Halt{halt.ending, halt.message + " in line " + std::to_string(At(f).line)};
    }
  }

  void Statement(Frame& f) {
    const Token& token = At(f);
    if (token.kind == Kind::kEndOfLine || AtSymbol(f, ":")) {
      ++f.pc;
      return;
    }
    // Each statement begins with a name; a number or symbol here is a syntax error.
    if (token.kind != Kind::kName) SyntaxError(f);
    const std::string word = token.Text();
    const bool first = token.first_in_line;
    ++f.pc;
    if (!ControlStatement(f, word, first)) {
      SimpleStatement(f, word);
      // After a simple statement only the end of the line, ':' or ELSE may follow.
      if (!AtStatementEnd(f)) SyntaxError(f);
    }
  }

  // The statements that may move the program counter anywhere; false for any other word.
  bool ControlStatement(Frame& f, const std::string& word, bool first) {
    if (word == "IF") {
      If(f);
    } else if (word == "ELSE" || word == "ELSEIF") {
      // Reaching ELSE or ELSEIF means the branch just taken has finished. At the start of a line
      // this is a block branch, so the rest of the block is skipped up to END IF. An inline ELSE
      // instead skips the rest of the line.
      if (first) {
        SkipBlock(f, false);
      } else {
        SkipToLineEnd(f);
      }
    } else if (word == "END") {
      if (AtWord(f, "SUB") || AtWord(f, "FUNCTION")) {
        EndProcedure(f);
        return true;
      }
      // A plain END stops the run, while END IF simply passes on.
      if (!AtWord(f, "IF")) throw Halt{Ending::kEnd, ""};
      ++f.pc;
    } else if (word == "SUB" || word == "FUNCTION" || word == "SYSTEM") {
      throw Halt{Ending::kEnd, ""};  // the module's code ends where the procedures begin
    } else if (word == "STOP") {
      throw Halt{Ending::kStop, ""};
    } else if (word == "EXIT") {
      Exit(f);
    } else if (word == "GOTO") {
      Goto(f);
    } else if (word == "GOSUB") {
      // Returns to the token after the label that follows GOSUB.
      f.returns.push_back(f.pc + 1);
      Goto(f);
    } else if (word == "RETURN") {
      if (f.returns.empty()) Fail("RETURN without GOSUB");
      f.pc = f.returns.back();
      f.returns.pop_back();
    } else if (word == "FOR") {
      For(f);
    } else if (word == "NEXT") {
      Next(f);
    } else if (word == "WHILE" || word == "DO") {
      LoopStart(f, word == "WHILE" ? Loop::Kind::kWhile : Loop::Kind::kDo);
    } else if (word == "WEND" || word == "LOOP") {
      LoopEnd(f, word == "WEND");
    } else {
      return false;
    }
    return true;
  }

  // Statements that cannot move the program counter. DECLARE, SHARED and CLS are skipped to the
  // statement end, since SHARED has already been read while loading. A bare SUB name calls it
  // without brackets, and any other word is an assignment without LET.
  void SimpleStatement(Frame& f, const std::string& word) {
    if (word == "PRINT") {
      Print(f);
    } else if (word == "INPUT") {
      Input(f);
    } else if (word == "LINE") {
      Expect(f, "INPUT");
      Input(f, true);
    } else if (word == "SWAP") {
      Value& a = Variable(f, TakeName(f));
      Expect(f, ",");
      Value& b = Variable(f, TakeName(f));
      // Both variables must have the same type; their whole Values are swapped.
      if (a.type != b.type) Fail(kTypeMismatch);
      std::swap(a, b);
    } else if (word == "CALL") {
      const std::string name = TakeName(f);
      // "CALL P(a, b)" takes bracketed arguments; "CALL P a, b" reads them to the end of the
      // statement.
      CallSub(f, name, AtSymbol(f, "("));
    } else if (word == "LET") {
      Assign(f, TakeName(f));
    } else if (word == "DIM") {
      Dim(f);
    } else if (word == "CONST") {
      do {
        const std::string name = TakeName(f);
        Expect(f, "=");
        // Constants are global to all frames, and Primary looks them up before variables.
        constants_[name] = Expression(f);
      } while (AtSymbol(f, ",") && ++f.pc);
    } else if (kDefaultTypeWords.contains(word)) {
      DefaultTypes(f, kDefaultTypeWords.at(word));
    } else if (word == "DECLARE" || word == "SHARED" || word == "CLS") {
      while (!AtStatementEnd(f)) ++f.pc;
    } else if (procedures_.contains(word) && !procedures_.at(word).function) {
      // A bare SUB name followed by its arguments, such as "P a, b", is a call.
      CallSub(f, word, false);
    } else {
      Assign(f, word);
    }
  }

  std::string TakeName(Frame& f) {
    if (At(f).kind != Kind::kName) SyntaxError(f);
    return tokens_[f.pc++].Text();
  }

  // --- Jumps and blocks ---

  void Goto(Frame& f) {
    // The label is looked up in the current procedure's scope, or in the module's when in the
    // module.
    const std::string scope = f.procedure == nullptr ? std::string{} : f.procedure->key;
    const auto found = labels_.find(scope + "|" + At(f).Text());
    if (found == labels_.end()) Fail("Label not defined: " + At(f).Text());
    f.pc = found->second;
  }

  void SkipToLineEnd(Frame& f) {
    while (At(f).kind != Kind::kEndOfLine && At(f).kind != Kind::kEndOfProgram) ++f.pc;
  }

  // Walks to the last token before the line's end. THEN there marks a block IF.
  bool LineEndsInThen(std::size_t pc) const {
    while (tokens_[pc + 1].kind != Kind::kEndOfLine && tokens_[pc + 1].kind != Kind::kEndOfProgram) ++pc;
    return tokens_[pc].Text() == "THEN";
  }

  // From inside a block IF to its END IF or, when `stop_at_else`, to a branch of the same block.
  void SkipBlock(Frame& f, bool stop_at_else) {
    // Counts nested block IFs. Only tokens that begin a line are looked at, so single-line IFs and
    // inline ELSEs are passed over.
    int depth = 0;
    for (;; ++f.pc) {
      const Token& token = At(f);
      if (token.kind == Kind::kEndOfProgram) Fail("Block IF without END IF");
      if (!token.first_in_line) continue;
      if (token.Text() == "IF" && LineEndsInThen(f.pc)) {
        ++depth;
      } else if (token.Text() == "END" && tokens_[f.pc + 1].Text() == "IF") {
        // END IF at depth 0 closes this block, and the program counter steps past both END and IF.
        if (depth-- == 0) {
          f.pc += 2;
          return;
        }
      } else if (stop_at_else && depth == 0 && token.Text() == "ELSEIF") {
        // An ELSEIF at depth 0 is evaluated like an IF: it either enters its branch or skips on to
        // the next one.
        ++f.pc;
        If(f);
        return;
      } else if (stop_at_else && depth == 0 && token.Text() == "ELSE") {
        ++f.pc;
        return;
      }
    }
  }

  // When THEN ends the line this is a block IF: a false condition skips to the next ELSE, ELSEIF
  // or END IF, and a true one runs on into the block. Otherwise a false condition moves to the
  // matching inline ELSE, counting nested IFs. In "IF a THEN IF b THEN x ELSE y ELSE z", a false a
  // skips the first ELSE and lands on z.
  void If(Frame& f) {
    const bool condition = Condition(f);
    Expect(f, "THEN");
    const bool block = At(f).kind == Kind::kEndOfLine;
    if (block) {
      if (!condition) SkipBlock(f, true);
      return;
    }
    if (!condition) {
      int depth = 0;
      while (At(f).kind != Kind::kEndOfLine && At(f).kind != Kind::kEndOfProgram) {
        if (AtWord(f, "IF")) ++depth;
        if (AtWord(f, "ELSE") && depth-- == 0) break;
        ++f.pc;
      }
      if (!AtWord(f, "ELSE")) return;
      ++f.pc;
    }
    // "THEN 100" or "ELSE 100" jumps to the label; otherwise the statement after THEN or ELSE runs
    // next.
    if (At(f).kind == Kind::kNumber) Goto(f);
  }

  // Any nonzero number is true; a string raises Type mismatch.
  bool Condition(Frame& f) {
    const Value value = Expression(f);
    if (!IsNumeric(value.type)) Fail(kTypeMismatch);
    return value.number != 0;
  }

  // EXIT SUB and EXIT FUNCTION end the frame. EXIT FOR and EXIT DO move past the matching NEXT or
  // LOOP and the rest of that statement, such as NEXT's variable or LOOP's condition, then pop the
  // innermost loop.
  void Exit(Frame& f) {
    const std::string what = TakeName(f);
    if (what == "SUB" || what == "FUNCTION") {
      EndProcedure(f);
      return;
    }
    const bool for_loop = what == "FOR";
    if (!for_loop && what != "DO") SyntaxError(f);
    SkipLoop(f, for_loop ? "FOR" : "DO", for_loop ? "NEXT" : "LOOP");
    while (!AtStatementEnd(f)) ++f.pc;
    if (!f.loops.empty()) f.loops.pop_back();
  }

  static void EndProcedure(Frame& f) {
    if (f.procedure == nullptr) Fail("END SUB or END FUNCTION outside a procedure");
    f.ended = true;
  }

  // From inside a loop to just after the word that closes it.
  void SkipLoop(Frame& f, std::string_view open, std::string_view close) {
    int depth = 0;
    for (;; ++f.pc) {
      const Token& token = At(f);
      if (token.kind == Kind::kEndOfProgram) Fail(std::string(open) + " without " + std::string(close));
      // Symbols and literals are skipped, and so is the word right after EXIT, so an "EXIT FOR"
      // inside the loop does not count as another FOR.
      if (token.kind != Kind::kName || (f.pc > 0 && tokens_[f.pc - 1].Text() == "EXIT")) continue;
      if (token.Text() == open) ++depth;
      if (token.Text() == close && depth-- == 0) {
        ++f.pc;
        return;
      }
    }
  }

  // Assigns the start value, converted to the variable's type. The limit and the step (1 by
  // default) are fixed now. When the start is already past the limit, as in FOR i = 5 TO 1, the
  // body is skipped, together with NEXT's optional variable.
  void For(Frame& f) {
    Loop loop{Loop::Kind::kFor, 0, TakeName(f)};
    Expect(f, "=");
    const Value start = Expression(f);
    Expect(f, "TO");
    loop.limit = Expression(f).number;
    loop.step = 1;
    if (AtWord(f, "STEP")) {
      ++f.pc;
      loop.step = Expression(f).number;
    }
    Value& variable = Variable(f, loop.variable);
    variable = Convert(start, variable.type);
    // Going round resumes at the first token after the FOR header.
    loop.start = f.pc;
    if (loop.step >= 0 ? variable.number > loop.limit : variable.number < loop.limit) {
      SkipLoop(f, "FOR", "NEXT");
      if (At(f).kind == Kind::kName) ++f.pc;
      return;
    }
    f.loops.push_back(loop);
  }

  // Adds the step through Number, so an Integer counter that passes 32767 raises Overflow. For FOR
  // i = 1 TO 3, after the pass with i = 3 the counter becomes 4, which is past the limit, so the
  // loop is popped and i stays 4.
  void Next(Frame& f) {
    if (At(f).kind == Kind::kName) ++f.pc;
    if (f.loops.empty() || f.loops.back().kind != Loop::Kind::kFor) Fail("NEXT without FOR");
    const Loop loop = f.loops.back();
    Value& variable = Variable(f, loop.variable);
    variable = Number(variable.number + loop.step, variable.type);
    if (loop.step >= 0 ? variable.number > loop.limit : variable.number < loop.limit) {
      f.loops.pop_back();
    } else {
      f.pc = loop.start;
    }
  }

  // WHILE c, DO, DO WHILE c, DO UNTIL c.
  void LoopStart(Frame& f, Loop::Kind kind) {
    // Start is the WHILE or DO token itself, so going round runs LoopStart again and tests the
    // condition anew.
    const std::size_t start = f.pc - 1;
    bool go_on = true;
    if (kind == Loop::Kind::kWhile) {
      go_on = Condition(f);
    } else if (AtWord(f, "WHILE") || AtWord(f, "UNTIL")) {
      const bool until = tokens_[f.pc++].Text() == "UNTIL";
      // DO UNTIL c enters while c is false; a plain DO always enters.
      go_on = Condition(f) != until;
    }
    if (go_on) {
      f.loops.push_back(Loop{kind, start, {}});
      return;
    }
    const bool is_while = kind == Loop::Kind::kWhile;
    // When the loop is not entered, it skips past WEND or LOOP and any condition after it.
    SkipLoop(f, is_while ? "WHILE" : "DO", is_while ? "WEND" : "LOOP");
    while (!AtStatementEnd(f)) ++f.pc;
  }

  // WEND, LOOP, LOOP WHILE c, LOOP UNTIL c. Going round again re-runs the WHILE or DO.
  void LoopEnd(Frame& f, bool wend) {
    const Loop::Kind kind = wend ? Loop::Kind::kWhile : Loop::Kind::kDo;
    if (f.loops.empty() || f.loops.back().kind != kind) Fail(wend ? "WEND without WHILE" : "LOOP without DO");
    const std::size_t start = f.loops.back().start;
    // The loop is popped at every end. Going round sends the program counter back to WHILE or DO,
    // which pushes it again; LOOP UNTIL c goes round while c is false.
    f.loops.pop_back();
    bool again = true;
    if (AtWord(f, "WHILE") || AtWord(f, "UNTIL")) {
      const bool until = tokens_[f.pc++].Text() == "UNTIL";
      again = Condition(f) != until;
    }
    if (again) f.pc = start;
  }

  // --- Declarations ---

  void Dim(Frame& f) {
    // DIM SHARED adds the key to shared_, so a procedure that uses the name reaches the module's
    // variable.
    const bool shared = AtWord(f, "SHARED");
    if (shared) ++f.pc;
    do {
      std::string name = TakeName(f);
      if (AtSymbol(f, "(")) Fail("Arrays are not supported");
      if (AtWord(f, "AS")) {
        ++f.pc;
        const Type type = TypeOfWord(TakeName(f));
        // Recorded per frame, so a later plain "X" in this frame maps to "X#" after DIM X AS
        // DOUBLE. The variable is created at once.
        f.declared[name] = type;
        name += SuffixOfType(type);
      }
      Variable(f, name);
      if (shared) shared_.insert(Key(f, name));
    } while (AtSymbol(f, ",") && ++f.pc);
  }

  // Takes effect when the statement runs. Key reads default_types_ at each access, so a plain name
  // may map to a different key after the change. "DEFINT A-C" sets A, B and C using the first
  // letter of each name.
  void DefaultTypes(Frame& f, Type type) {
    do {
      const char from = TakeName(f)[0];
      char to = from;
      if (AtSymbol(f, "-")) {
        ++f.pc;
        to = TakeName(f)[0];
      }
      for (char c = from; c <= to; ++c) default_types_[static_cast<std::size_t>(c - 'A')] = type;
    } while (AtSymbol(f, ",") && ++f.pc);
  }

  // --- Variables ---

  const Value* ModuleVariable(std::string_view name) const {
    // Looks up the exact key in the module frame; null before the run begins or when the variable
    // was never used.
    if (module_ == nullptr) return nullptr;
    const auto found = module_->variables.find(std::string(name));
    return found == module_->variables.end() ? nullptr : &found->second;
  }

  // An explicit suffix wins, then this frame's DIM ... AS, then the first letter's default type.
  // "COUNT" gives "COUNT!" until DEFINT C, after which it gives "COUNT%".
  std::string Key(const Frame& f, const std::string& name) const {
    if (HasSuffix(name)) return name;
    const auto declared = f.declared.find(name);
    if (declared != f.declared.end()) return name + SuffixOfType(declared->second);
    return name + SuffixOfType(DefaultType(name));
  }

  // References come first: by-reference parameters and SHARED names. In a procedure, a DIM SHARED
  // key resolves to the module frame. Otherwise the variable is created on first use as a zero or
  // empty value of its suffix's type.
  Value& Variable(Frame& f, const std::string& name) {
    const std::string key = Key(f, name);
    if (const auto reference = f.references.find(key); reference != f.references.end())
      return *reference->second;
    Frame& owner = f.procedure != nullptr && shared_.contains(key) ? *module_ : f;
    auto [at, added] = owner.variables.try_emplace(key);
    if (added) at->second = Value{TypeOfSuffix(key.back()), 0, {}};
    return at->second;
  }

  void Assign(Frame& f, const std::string& name) {
    // Assigning to a procedure's name is allowed only inside that procedure, where it sets a
    // FUNCTION's result; anywhere else it is a syntax error.
    if (procedures_.contains(BareName(name)) &&
        (f.procedure == nullptr || BareName(f.procedure->key) != BareName(name))) {
      SyntaxError(f);
    }
    Expect(f, "=");
    Value& variable = Variable(f, name);
    // The value is converted to the variable's type, so X% = 2.5 stores 2.
    variable = Convert(Expression(f), variable.type);
  }

  // --- Procedures ---

  std::vector<std::pair<Value*, Value>> Arguments(Frame& f, bool parenthesized) {
    // A bare variable name followed by ',', ')', ':' or the line's end is passed by reference as a
    // pointer. Anything else, including a constant, a built-in or a function, is evaluated and
    // passed by value. In CALL P(a, a + 1), a goes by reference and a + 1 by value.
    std::vector<std::pair<Value*, Value>> arguments;
    if (parenthesized) Expect(f, "(");
    const auto closed = [&] { return parenthesized ? AtSymbol(f, ")") : AtStatementEnd(f); };
    while (!closed()) {
      const Token& next = tokens_[f.pc + 1];
      const bool plain =
          At(f).kind == Kind::kName && !procedures_.contains(BareName(At(f).Text())) &&
          !IsBuiltin(At(f).Text()) && !constants_.contains(At(f).Text()) &&
          (next.Text() == "," || next.Text() == ")" || next.kind == Kind::kEndOfLine || next.Text() == ":");
      if (plain) {
        arguments.emplace_back(&Variable(f, TakeName(f)), Value{});
      } else {
        arguments.emplace_back(nullptr, Expression(f));
      }
      if (!AtSymbol(f, ",")) break;
      ++f.pc;
    }
    if (parenthesized) Expect(f, ")");
    return arguments;
  }

  // Runs a procedure in a fresh frame. By-reference arguments must match the parameter's type
  // exactly, so an Integer variable passed to a Single parameter fails. By-value arguments are
  // converted to the parameter's type. SHARED names are bound to module variables. A FUNCTION
  // returns the local named by its key, or zero or empty of its type if that was never assigned.
  Value Call(Frame& caller, Procedure& procedure, bool parenthesized) {
    // A function named without brackets takes no arguments, even inside an argument list.
    std::vector<std::pair<Value*, Value>> arguments;
    // Without brackets a FUNCTION takes no arguments, while an unbracketed SUB reads them to the
    // statement's end.
    if (parenthesized || !procedure.function) arguments = Arguments(caller, parenthesized);
    if (arguments.size() != procedure.parameters.size())
      Fail("Argument-count mismatch calling " + procedure.key);
    Frame frame;
    frame.procedure = &procedure;
    // Saved statics are restored first, then parameters overwrite their entries.
    if (procedure.is_static) frame.variables = procedure.static_variables;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const std::string& parameter = procedure.parameters[i];
      const Type type = TypeOfSuffix(parameter.back());
      if (arguments[i].first != nullptr) {
        if (arguments[i].first->type != type) Fail("Parameter type mismatch calling " + procedure.key);
        frame.references[parameter] = arguments[i].first;
      } else {
        frame.variables[parameter] = Convert(arguments[i].second, type);
      }
    }
    for (const std::string& name : procedure.shared) {
      const std::string key = Key(*module_, name);
      frame.references[key] = &Variable(*module_, key);
    }
    frame.pc = procedure.body;
    RunBody(frame);
    // The body must leave through END or EXIT SUB or FUNCTION. Running off the end of the program
    // fails here.
    if (!frame.ended) Fail("Missing END " + std::string(procedure.function ? "FUNCTION" : "SUB"));
    // Every local is kept, including by-value parameters.
    if (procedure.is_static) procedure.static_variables = frame.variables;
    if (!procedure.function) return {};
    const auto result = frame.variables.find(procedure.key);
    return result == frame.variables.end() ? Value{TypeOfSuffix(procedure.key.back()), 0, {}}
                                           : result->second;
  }

  void CallSub(Frame& f, const std::string& name, bool parenthesized) {
    const auto found = procedures_.find(name);
    // A FUNCTION name used as a statement is reported as an undefined subprogram.
    if (found == procedures_.end() || found->second.function) Fail("Subprogram not defined: " + name);
    Call(f, found->second, parenthesized);
  }

  // --- Input and output ---

  void Print(Frame& f) {
    // A ';' joins the next item without space. A ',' pads the open line to the next multiple of
    // 14, so 5 characters get 9 blanks and 14 characters get 14 more. A number prints as STR$ plus
    // a trailing blank, so 5 gives " 5 ". The line is closed unless the last item was ';' or ',';
    // a bare PRINT closes an empty line.
    bool line_end = true;
    while (!AtStatementEnd(f)) {
      if (AtSymbol(f, ";")) {
        ++f.pc;
        line_end = false;
        continue;
      }
      if (AtSymbol(f, ",")) {
        ++f.pc;
        current_line_.append(14 - current_line_.size() % 14, ' ');
        line_end = false;
        continue;
      }
      const Value value = Expression(f);
      current_line_ += IsNumeric(value.type) ? NumberText(value) + " " : value.text;
      line_end = true;
    }
    if (line_end) {
      lines_.push_back(current_line_);
      current_line_.clear();
    }
  }

  // A leading prompt string and its separator are passed over and add nothing to the output.
  // Answers are used up in order; once none are left the run ends with kOutOfInput. LINE INPUT
  // puts the whole answer into the first variable, which must be a string. A rejected answer is
  // used up, and the next one is tried.
  void Input(Frame& f, bool whole_line = false) {
    if (At(f).kind == Kind::kString) {
      ++f.pc;
      if (!AtSymbol(f, ";") && !AtSymbol(f, ",")) SyntaxError(f);
      ++f.pc;
    } else if (AtSymbol(f, ";")) {
      ++f.pc;
    }
    std::vector<Value*> variables;
    do {
      variables.push_back(&Variable(f, TakeName(f)));
    } while (AtSymbol(f, ",") && ++f.pc);
    // An answer that does not fit the variables is asked for again, as "Redo from start" does.
    for (;;) {
      if (next_answer_ >= answers_.size()) throw Halt{Ending::kOutOfInput, ""};
      const std::string& answer = answers_[next_answer_++];
      if (whole_line) {
        if (variables.front()->type != Type::kString) Fail(kTypeMismatch);
        variables.front()->text = answer;
        return;
      }
      if (Accept(answer, variables)) return;
    }
  }

  // Stores the comma-separated fields of the answer into the variables; false, with nothing
  // stored, when a field is no number for a numeric variable, is out of its range, or the count
  // differs (an empty answer leaves every variable 0 or empty).
  static bool Accept(std::string_view answer, const std::vector<Value*>& variables) {
    std::vector<std::string_view> fields;
    // Fields are split at commas and trimmed of blanks: "3, 4" gives "3" and "4".
    if (answer.find_first_not_of(' ') != std::string_view::npos) {
      for (;;) {
        const std::size_t comma = answer.find(',');
        std::string_view field = answer.substr(0, comma);
        const std::size_t first = field.find_first_not_of(' ');
        field = first == std::string_view::npos ? std::string_view{} : field.substr(first);
        fields.push_back(field.substr(0, field.find_last_not_of(' ') + 1));
        if (comma == std::string_view::npos) break;
        answer = answer.substr(comma + 1);
      }
      if (fields.size() != variables.size()) return false;
    }
    std::vector<Value> values;
    for (std::size_t i = 0; i < variables.size(); ++i) {
      // After an empty answer there are no fields, so each variable takes an empty field.
      const std::string_view field = i < fields.size() ? fields[i] : std::string_view{};
      const Type type = variables[i]->type;
      if (type == Type::kString) {
        values.push_back(Text(std::string(field)));
        continue;
      }
      // "12abc" is rejected for a numeric variable; an empty field gives 0.
      if (!field.empty() && !IsNumberText(field)) return false;
      const double n = field.empty() ? 0 : std::strtod(Readable(field).c_str(), nullptr);
      // A value out of the variable's range makes Number throw; that throw is caught here and
      // becomes a rejection, for example 40000 for an Integer.
      try {
        values.push_back(Number(n, type));
      } catch (const Halt&) {
        return false;
      }
    }
    // Variables are stored only after every field is accepted, so a rejected answer changes
    // nothing.
    for (std::size_t i = 0; i < variables.size(); ++i) *variables[i] = values[i];
    return true;
  }

  // A sign, digits with at most one point, and an E or D exponent: what INPUT takes as a number.
  static bool IsNumberText(std::string_view text) {
    // The caller only passes text that is not empty, so front() is safe.
    std::size_t i = text.front() == '+' || text.front() == '-' ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
      if (std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++digits;
      } else if (text[i] == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    // "." or "-" alone is rejected, while "1." is accepted.
    if (digits == 0) return false;
    if (i == text.size()) return true;
    if (std::string_view("EeDd").find(text[i]) == std::string_view::npos) return false;
    if (++i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    // An exponent needs at least one digit: "1E" is rejected and "1E+5" accepted.
    return i == text.size() && i > exponent;
  }

  // strtod reads no D exponent, so "1.5D3" becomes "1.5E3".
  static std::string Readable(std::string_view number) {
    std::string text(number);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == 'D' || c == 'd'; }, 'E');
    return text;
  }

  // --- Expressions, lowest precedence first ---

  Value Expression(Frame& f) { return Logical(f, 0); }

  // The logical operators from loosest to tightest binding; the level passed to Logical indexes
  // this list.
  static constexpr std::string_view kLogicalWords[] = {"IMP", "EQV", "XOR", "OR", "AND"};

  // Each level is left-associative and combines operands read at the next, tighter level; after
  // the last comes NOT.
  Value Logical(Frame& f, std::size_t level) {
    if (level == std::size(kLogicalWords)) return Not(f);
    Value left = Logical(f, level + 1);
    while (AtWord(f, kLogicalWords[level])) {
      ++f.pc;
      const Value right = Logical(f, level + 1);
      left = Bitwise(kLogicalWords[level], left, right);
    }
    return left;
  }

  // Both operands are converted to Long, which rounds them and checks the range, and then combined
  // as 32-bit integers. The result is Integer only when both operands are Integer: -1 AND 5 gives
  // Integer 5, while 2.5 OR 1 gives Long 3.
  static Value Bitwise(std::string_view op, const Value& a, const Value& b) {
    const Type type =
        std::max({a.type, b.type, Type::kInteger}) == Type::kInteger ? Type::kInteger : Type::kLong;
    const auto x = static_cast<std::int32_t>(Convert(a, Type::kLong).number);
    const auto y = static_cast<std::int32_t>(Convert(b, Type::kLong).number);
    std::int32_t r = 0;
    if (op == "AND") r = x & y;
    if (op == "OR") r = x | y;
    if (op == "XOR") r = x ^ y;
    if (op == "EQV") r = ~(x ^ y);
    if (op == "IMP") r = ~x | y;
    return Number(r, type);
  }

  // NOT binds looser than comparisons, so NOT a = b negates the comparison. NOT 0 gives -1. A
  // non-Integer operand is rounded to Long first.
  Value Not(Frame& f) {
    if (!AtWord(f, "NOT")) return Relational(f);
    ++f.pc;
    const Value value = Not(f);
    const Value whole = Convert(value, value.type == Type::kInteger ? Type::kInteger : Type::kLong);
    return Number(~static_cast<std::int32_t>(whole.number), whole.type);
  }

  // Comparisons chain left to right, each giving -1 or 0 as an Integer. Strings compare by
  // character codes, and numbers compare by value.
  Value Relational(Frame& f) {
    Value left = ArithmeticLevel(f, 0);
    for (;;) {
      if (At(f).kind != Kind::kSymbol) return left;
      const std::string op = At(f).Text();
      if (op != "=" && op != "<>" && op != "<" && op != ">" && op != "<=" && op != ">=") return left;
      ++f.pc;
      const Value right = ArithmeticLevel(f, 0);
      if (IsNumeric(left.type) != IsNumeric(right.type)) Fail(kTypeMismatch);
      const int order = IsNumeric(left.type)
                            ? (left.number < right.number) ? -1 : (left.number > right.number)
                            : left.text.compare(right.text);
      const int sign = (order > 0) - (order < 0);
      left = Truth(op == "="    ? sign == 0
                   : op == "<>" ? sign != 0
                   : op == "<"  ? sign < 0
                   : op == ">"  ? sign > 0
                   : op == "<=" ? sign <= 0
                                : sign >= 0);
    }
  }

  // "+ -", MOD, "\", "* /": each level binds tighter than the one before it.
  static constexpr std::string_view kArithmeticLevels[][2] = {
      {"+", "-"}, {"MOD", "MOD"}, {"\\", "\\"}, {"*", "/"}};

  Value ArithmeticLevel(Frame& f, std::size_t level) {
    if (level == std::size(kArithmeticLevels)) return Negation(f);
    Value left = ArithmeticLevel(f, level + 1);
    for (;;) {
      const std::string& op = At(f).Text();
      // A string literal never counts as an operator, even when its text is "+".
      if (At(f).kind == Kind::kString ||
          (op != kArithmeticLevels[level][0] && op != kArithmeticLevels[level][1])) {
        return left;
      }
      const char code = op == "MOD" ? 'M' : op[0];
      ++f.pc;
      const Value right = ArithmeticLevel(f, level + 1);
      // '+' joins two strings; a string mixed with a number goes to Arithmetic and raises Type
      // mismatch.
      if (code == '+' && left.type == Type::kString && right.type == Type::kString) {
        left.text += right.text;
      } else {
        left = Arithmetic(code, left, right);
      }
    }
  }

  // Unary minus binds looser than '^' and tighter than '*', so -2^2 gives -4 and 2*-3 parses.
  Value Negation(Frame& f) {
    if (AtSymbol(f, "+")) {
      ++f.pc;
      return Negation(f);
    }
    if (!AtSymbol(f, "-")) return Power(f);
    ++f.pc;
    return Negate(Negation(f));
  }

  // Goes through Number, so negating an Integer -32768 overflows.
  static Value Negate(const Value& value) {
    if (!IsNumeric(value.type)) Fail(kTypeMismatch);
    return Number(-value.number, value.type);
  }

  // Powers evaluate left to right: 2^3^2 gives 64.
  Value Power(Frame& f) {
    Value left = Primary(f);
    while (AtSymbol(f, "^")) {
      ++f.pc;
      left = Arithmetic('^', left, PowerOperand(f));
    }
    return left;
  }

  // The exponent may carry its own minus, so 2^-1 gives .5.
  Value PowerOperand(Frame& f) {
    if (!AtSymbol(f, "-")) return Primary(f);
    ++f.pc;
    return Negate(PowerOperand(f));
  }

  // '+', '-' and '*' keep the wider type, so an Integer 32767 + 1 overflows. '/' and '^' give
  // Single unless a Double is involved: 7/2 gives Single 3.5.
  static Value Arithmetic(char op, const Value& a, const Value& b) {
    if (!IsNumeric(a.type) || !IsNumeric(b.type)) Fail(kTypeMismatch);
    const double x = a.number;
    const double y = b.number;
    const Type wider = std::max(a.type, b.type);
    const Type floating = wider == Type::kDouble ? Type::kDouble : Type::kSingle;
    switch (op) {
      case '+':
        return Number(x + y, wider);
      case '-':
        return Number(x - y, wider);
      case '*':
        return Number(x * y, wider);
      case '/':
        if (y == 0) Fail(kDivisionByZero);
        return Number(x / y, floating);
      case '^':
        // 0^-1 is a division by zero, while (-8)^(1/3) is an illegal function call.
        if (x == 0 && y < 0) Fail(kDivisionByZero);
        if (x < 0 && y != std::floor(y)) Fail(kIllegalCall);
        return Number(std::pow(x, y), floating);
      default: {
        const Type whole = wider == Type::kInteger ? Type::kInteger : Type::kLong;
        const double n = Convert(a, whole).number;
        const double d = Convert(b, whole).number;
        if (d == 0) Fail(kDivisionByZero);
        return Number(op == '\\' ? std::trunc(n / d) : std::fmod(n, d), whole);
      }
    }
  }

  // Names are tried in this order: built-in, constant, function, variable. So a CONST hides a
  // variable of the same name, and a SUB name inside an expression is a syntax error.
  Value Primary(Frame& f) {
    const Token& token = At(f);
    if (token.kind == Kind::kNumber || token.kind == Kind::kString) {
      ++f.pc;
      // Returns a copy of the literal, so the table never changes.
      return literals_[token.literal];
    }
    if (AtSymbol(f, "(")) {
      ++f.pc;
      const Value value = Expression(f);
      Expect(f, ")");
      return value;
    }
    if (token.kind != Kind::kName) SyntaxError(f);
    const std::string name = token.Text();
    if (IsBuiltin(name)) {
      ++f.pc;
      return Builtin(f, name);
    }
    if (const auto constant = constants_.find(name); constant != constants_.end()) {
      ++f.pc;
      return constant->second;
    }
    if (const auto procedure = procedures_.find(BareName(name)); procedure != procedures_.end()) {
      if (!procedure->second.function) SyntaxError(f);
      ++f.pc;
      return Call(f, procedure->second, AtSymbol(f, "("));
    }
    ++f.pc;
    return Variable(f, name);
  }

  static bool IsBuiltin(const std::string& name) {
    static const std::set<std::string> names = {
        "ABS",    "ASC", "CDBL",   "CHR$",  "CINT", "CLNG",    "CSNG",   "EXP",  "FIX",
        "INSTR",  "INT", "LCASE$", "LEFT$", "LEN",  "LOG",     "LTRIM$", "MID$", "RIGHT$",
        "RTRIM$", "SGN", "SPACE$", "SQR",   "STR$", "STRING$", "UCASE$", "VAL"};
    return names.contains(name);
  }

  // The fewest and most arguments of a built-in function.
  static std::pair<std::size_t, std::size_t> Arity(const std::string& name) {
    if (name == "MID$") return {2, 3};
    if (name == "INSTR") return {2, 3};
    if (name == "LEFT$" || name == "RIGHT$" || name == "STRING$") return {2, 2};
    return {1, 1};
  }

  // Rounds to Long and checks the range.
  static double Whole(const Value& value) { return Convert(value, Type::kLong).number; }

  // Counts and lengths must be 0 to 32767; anything else is an illegal function call.
  static std::size_t Count(double n) {
    if (n < 0 || n > 32767) Fail(kIllegalCall);
    return static_cast<std::size_t>(n);
  }

  static std::string Need(const Value& value) {
    if (value.type != Type::kString) Fail(kTypeMismatch);
    return value.text;
  }

  static double NeedNumber(const Value& value) {
    if (!IsNumeric(value.type)) Fail(kTypeMismatch);
    return value.number;
  }

  static Type Floating(const Value& value) {
    return value.type == Type::kDouble ? Type::kDouble : Type::kSingle;
  }

  // Every built-in needs brackets and at least one argument. All arguments are evaluated before
  // their count is checked against Arity.
  Value Builtin(Frame& f, const std::string& name) {
    Expect(f, "(");
    std::vector<Value> args{Expression(f)};
    while (AtSymbol(f, ",")) {
      ++f.pc;
      args.push_back(Expression(f));
    }
    Expect(f, ")");
    const auto [fewest, most] = Arity(name);
    if (args.size() < fewest || args.size() > most) Fail("Argument-count mismatch in " + name);
    const Value& a = args[0];
    if (name == "LEFT$" || name == "RIGHT$") {
      const std::string s = Need(a);
      // A count past the string's length takes the whole string: LEFT$("abc", 5) gives "abc".
      const std::size_t n = std::min(Count(Whole(args[1])), s.size());
      return Text(name == "LEFT$" ? s.substr(0, n) : s.substr(s.size() - n));
    }
    if (name == "MID$") {
      const std::string s = Need(a);
      const double start = Whole(args[1]);
      // MID$ counts from 1. A start past the end gives "": MID$("abc", 5) gives "".
      if (start < 1) Fail(kIllegalCall);
      const std::size_t from = static_cast<std::size_t>(start) - 1;
      const std::size_t n = args.size() == 3 ? Count(Whole(args[2])) : std::string::npos;
      return Text(from >= s.size() ? std::string{} : s.substr(from, n));
    }
    if (name == "INSTR") {
      std::size_t from = 0;
      // With three arguments the first is the 1-based start. The result is 0 when the pattern is
      // not found or the start lies past the string: INSTR("abcabc", "c") gives 3.
      if (args.size() == 3) {
        if (Whole(a) < 1) Fail(kIllegalCall);
        from = static_cast<std::size_t>(Whole(a)) - 1;
      }
      const std::string s = Need(args[args.size() - 2]);
      const std::string pattern = Need(args.back());
      if (from >= s.size()) return Number(0, Type::kInteger);
      const std::size_t at = s.find(pattern, from);
      return Number(at == std::string::npos ? 0 : static_cast<double>(at + 1), Type::kInteger);
    }
    if (name == "STRING$") {
      char fill = '\0';
      // The fill is the first character of a string or a code from 0 to 255: STRING$(3, "xy")
      // gives "xxx".
      if (args[1].type == Type::kString) {
        if (args[1].text.empty()) Fail(kIllegalCall);
        fill = args[1].text[0];
      } else {
        const double code = Whole(args[1]);
        if (code < 0 || code > 255) Fail(kIllegalCall);
        fill = static_cast<char>(code);
      }
      return Text(std::string(Count(Whole(a)), fill));
    }
    if (name == "LEN") return Number(static_cast<double>(Need(a).size()), Type::kInteger);
    if (name == "STR$") {
      NeedNumber(a);
      return Text(NumberText(a));
    }
    if (name == "VAL") return Number(ValOf(Need(a)), Type::kDouble);
    if (name == "SPACE$") return Text(std::string(Count(Whole(a)), ' '));
    if (name == "CHR$") {
      const double code = Whole(a);
      if (code < 0 || code > 255) Fail(kIllegalCall);
      return Text(std::string(1, static_cast<char>(code)));
    }
    if (name == "ASC") {
      const std::string s = Need(a);
      if (s.empty()) Fail(kIllegalCall);
      // Read as unsigned, so characters from 128 to 255 keep those codes.
      return Number(static_cast<unsigned char>(s[0]), Type::kInteger);
    }
    if (name == "LTRIM$" || name == "RTRIM$") {
      std::string s = Need(a);
      if (name == "LTRIM$") {
        // A string of only blanks becomes empty.
        s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
      } else {
        s.erase(s.find_last_not_of(' ') + 1);
      }
      return Text(s);
    }
    if (name == "UCASE$" || name == "LCASE$") {
      std::string s = Need(a);
      std::transform(s.begin(), s.end(), s.begin(), name == "UCASE$" ? ::toupper : ::tolower);
      return Text(s);
    }
    // Every built-in still left takes a number.
    const double x = NeedNumber(a);
    // ABS, INT and FIX keep the argument's type. INT rounds down, so INT(-2.5) gives -3, while
    // FIX(-2.5) gives -2.
    if (name == "ABS") return Number(std::fabs(x), a.type);
    if (name == "INT") return Number(std::floor(x), a.type);
    if (name == "FIX") return Number(std::trunc(x), a.type);
    if (name == "SGN") return Number((x > 0) - (x < 0), Type::kInteger);
    // Rounds ties to even: CINT(2.5) gives 2.
    if (name == "CINT") return Convert(a, Type::kInteger);
    if (name == "CLNG") return Convert(a, Type::kLong);
    if (name == "CSNG") return Convert(a, Type::kSingle);
    if (name == "CDBL") return Convert(a, Type::kDouble);
    if (name == "SQR") {
      if (x < 0) Fail(kIllegalCall);
      // The result is Single unless the argument is Double.
      return Number(std::sqrt(x), Floating(a));
    }
    if (name == "LOG") {
      if (x <= 0) Fail(kIllegalCall);
      return Number(std::log(x), Floating(a));
    }
    // EXP is the only name left to reach this point.
    return Number(std::exp(x), Floating(a));  // EXP
  }

  const std::vector<std::string>& answers_;
  // Shared by every INPUT in every frame, so answers are used up in program order.
  std::size_t next_answer_ = 0;
  long limit_;
  const LineObserver& observer_;
  // Counts steps across all frames against limit_.
  long statements_ = 0;
  std::vector<Token> tokens_;
  std::unordered_set<std::string> texts_;  // the tokens' texts, each once
  // Literal values, indexed by Token::literal.
  std::vector<Value> literals_;
  std::vector<std::string> scope_names_;         // the module ("") and the procedures, in source order
  std::vector<std::size_t> scopes_;              // the scope each token belongs to
  std::map<std::string, std::size_t> labels_;    // "scope|label"
  // Keyed by bare name, so a suffix used at the call still finds the procedure.
  std::map<std::string, Procedure> procedures_;  // by name without suffix
  // Shared by all frames.
  std::map<std::string, Value> constants_;
  // Keys as Key gave them when the DIM SHARED ran.
  std::set<std::string> shared_;  // DIM SHARED
  // One type for each letter A to Z, all Single until a DEF statement runs.
  std::array<Type, 26> default_types_ = MakeDefaultTypes();
  Frame module_frame_;
  // Points at module_frame_ once RunModule starts; Call and Variable use it to reach module
  // variables.
  Frame* module_ = nullptr;
  // The finished lines, in order.
  std::vector<std::string> lines_;
  // The line still open after a PRINT that ended in ';' or ','.
  std::string current_line_;
};

}  // namespace

// A load error is thrown from the constructor and leaves the optional empty, so the result carries
// no lines. When the module runs to the end with no Halt, ending and error keep RunResult's
// defaults.
RunResult Run(std::string_view source, const std::vector<std::string>& answers, long statement_limit,
              const LineObserver& observer) {
  RunResult result;
  std::optional<Interpreter> interpreter;
  try {
    interpreter.emplace(source, answers, statement_limit, observer);
    interpreter->RunModule();
  } catch (const Halt& halt) {
    result.ending = halt.ending;
    result.error = halt.message;
  }
  // Lines printed before an error, a STOP or the statement limit are returned as well.
  if (interpreter) result.lines = interpreter->TakeLines();
  return result;
}

}  // namespace qbasic
