/*
 * Turns a cleaned listing into a QBasic source through a key-to-text table. LoadTranslationTable
 * stores the table lines from index 1 and maps each trimmed 7-character key to its first line;
 * ReadListing stores one cleaned entry per listing line. WriteTranslation copies the first library
 * and lets ConstantPass rewrite each constant into ":" entries. TranslationPass then writes ":"
 * entries unchanged and looks every other entry up in the table, and the second library follows.
 * The stored listing is rewritten in place.
 */
#include "translator/translation.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime_error.h"

namespace translator {

namespace {

constexpr std::size_t kKeyWidth = 7;

std::string_view TrimTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace

// Examples: "  #STOP" gives ":STOP" and "#note" gives ":REMnote". "#STOP " gives ":REMSTOP "
// because the rest must match exactly. "A+   ' sum" gives "A+".
std::string CleanListingLine(std::string_view line) {
  const std::size_t start = line.find_first_not_of(' ');
  line = start == std::string_view::npos ? std::string_view{} : line.substr(start);
  if (!line.empty() && line.front() == '#') {
    const std::string_view rest = line.substr(1);
    if (rest == "INPUT") return ":INPUT M#";
    if (rest == "STOP") return ":STOP";
    return ":REM" + std::string(rest);
  }
  line = TrimTrailingBlanks(line.substr(0, line.find('\'')));
  return line.empty() ? ":REM" : std::string(line);
}

// A line of 7 characters or fewer is all key: "S+" has the key "S+" and empty text.
std::string_view TableKey(std::string_view line) { return TrimTrailingBlanks(line.substr(0, kKeyWidth)); }

std::string_view TableText(std::string_view line) {
  return line.size() > kKeyWidth ? line.substr(kKeyWidth) : std::string_view{};
}

// Worked: 12.5 prints as "1.250000000000000e+01", giving the digits "125" and integer_digits 2, so
// the result is " 12.5". 0.05 gives the digits "5" and integer_digits -1, so " .05"; 3000 gives "
// 3000".
std::string NumberToText(double value) {
  if (value == 0) return " 0";
  // 16 significant digits: one before the point of the exponent form, fifteen after it.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15e", value < 0 ? -value : value);
  const std::string_view form(buffer);
  const std::size_t e = form.find('e');
  std::string digits(form.substr(0, 1));
  digits += form.substr(2, e - 2);
  digits.erase(digits.find_last_not_of('0') + 1);
  // The point stands after `integer_digits` digits (negative: zeros come first).
  const int integer_digits = std::atoi(buffer + e + 1) + 1;
  std::string text(1, value < 0 ? '-' : ' ');
  const int count = static_cast<int>(digits.size());
  if (integer_digits <= 0) {
    text += '.';
    text.append(static_cast<std::size_t>(-integer_digits), '0');
    text += digits;
  } else if (integer_digits >= count) {
    text += digits;
    text.append(static_cast<std::size_t>(integer_digits - count), '0');
  } else {
    text.append(digits, 0, static_cast<std::size_t>(integer_digits));
    text += '.';
    text.append(digits, static_cast<std::size_t>(integer_digits));
  }
  return text;
}

// Example: "12.3.4" is cut to "12.3" and read as 12.3. A text whose start is not a fixed-format
// number leaves value at 0.
double LeadingNumber(std::string_view text) {
  const std::size_t first_point = text.find('.');
  if (first_point != std::string_view::npos) text = text.substr(0, text.find('.', first_point + 1));
  if (text.find_first_of("0123456789") == std::string_view::npos) return 0;
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return value;
}

void Translation::LoadTranslationTable() {
  files_.Open(kInputFile, kTableFile, platform::FileMode::kInput);
  first_line_of_key_.clear();
  int count = 0;
  while (!files_.AtEnd(kInputFile)) {
    std::string line = files_.ReadLine(kInputFile);
    table_lines_[count + 1] = std::move(line);
    ++count;
    // emplace keeps the first line of each key, so a later line with the same key is ignored.
    first_line_of_key_.emplace(std::string(TableKey(table_lines_[count])), count);
  }
  files_.Close(kInputFile);
  table_count_ = count;
}

void Translation::ReadListing(const std::string& name) {
  files_.Open(kInputFile, name, platform::FileMode::kInput);
  int count = 0;
  while (!files_.AtEnd(kInputFile)) {
    std::string entry = CleanListingLine(files_.ReadLine(kInputFile));
    listing_steps_[count + 1] = std::move(entry);
    ++count;
  }
  files_.Close(kInputFile);
  step_count_ = count;
}

void Translation::WriteTranslation(const std::string& name, const Report& report) {
  files_.Open(kOutputFile, name, platform::FileMode::kOutput);
  CopyLibrary(kFirstLibrary);
  files_.WriteLine(kOutputFile, "");
  // ConstantPass must come first: the entries it rewrites start with ":" and so pass the table
  // unchanged.
  ConstantPass();
  TranslationPass(report);
  files_.WriteLine(kOutputFile, "");
  CopyLibrary(kSecondLibrary);
  files_.Close(kOutputFile);
}

void Translation::ConstantPass() {
  for (int j = 1; j <= step_count_; ++j) {
    // j jumps to the constant's last digit step, so the loop goes on after it and never reads a
    // digit step as a new start.
    if (listing_steps_[j] == kConstantStart) j = TranslateConstant(j);
  }
}

int Translation::TranslateConstant(int start) {
  int j = start;
  int digit_steps = 0;
  ConstantStepEnd end = ConstantStepEnd::kContinue;
  while (end == ConstantStepEnd::kContinue) {
    ++j;
    const std::string& step = listing_steps_[j];
    ++digit_steps;
    if (digit_steps > ConstantDigitTable::kSlots) platform::Fail(platform::kSubscriptOutOfRange);
    end = constant_digits_.ReadStep(digit_steps, step);
  }
  double value = LeadingNumber(constant_digits_.Digits(digit_steps));
  if (end == ConstantStepEnd::kNegative) value = -value;
  // Every entry from the start up to the last digit step becomes ":", which keeps one output line
  // per listing line.
  for (int entry = start; entry < j; ++entry) listing_steps_[entry].assign(1, ':');
  std::string number = NumberToText(value);
  // QBasic reads a literal with a point and at most seven digits in single precision; the "#"
  // keeps such a constant exact in M#. Whole numbers are exact without it.
  if (number.find('.') != std::string::npos) number += '#';
  // Example: 12.5 gives ":M# = 12.5#" and 3000 gives ":M# = 3000"; the blank after "=" is the sign
  // place from NumberToText.
  listing_steps_[j] = ":M# =" + number;
  return j;
}

void Translation::TranslationPass(const Report& report) {
  for (int j = 1; j <= step_count_; ++j) {
    const std::string& entry = listing_steps_[j];
    if (!entry.empty() && entry.front() == ':') {
      files_.WriteLine(kOutputFile, entry);
      continue;
    }
    // Keys are at most 7 characters long, so an entry longer than that is never found.
    const auto found = first_line_of_key_.find(entry);
    if (found != first_line_of_key_.end()) {
      files_.WriteLine(kOutputFile, TableText(table_lines_[found->second]));
    } else {
      files_.WriteLine(kOutputFile, kNotFoundLine);
      // An empty Report is skipped, so only the not-found line is written.
      if (report) report(j);
    }
  }
}

void Translation::CopyLibrary(const char* name) {
  files_.Open(kInputFile, name, platform::FileMode::kInput);
  while (!files_.AtEnd(kInputFile)) files_.WriteLine(kOutputFile, files_.ReadLine(kInputFile));
  files_.Close(kInputFile);
}

}  // namespace translator
