/*
 * Turns numbers and texts into the characters a print shows: plain signed numbers, numbers through
 * '#' masks, and texts through backslash masks. FormatNumberMask parses the mask into a
 * NumberField, rounds the magnitude into integer and fraction digit strings, optionally groups the
 * integer digits, then pads or marks the result against the field's places and appends the mask's
 * literal tail. Bad masks and non-finite values end in Fail with kIllegalFunctionCall.
 */
#include "platform/text/print_format.h"

#include <cmath>
#include <cstdio>

#include "platform/runtime_error.h"

namespace platform {

std::string NumberText(long long value) {
  // The magnitude is taken in unsigned arithmetic, so the most negative long long still gets its
  // digits; -3 gives "-3 ".
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(magnitude);
  text += ' ';
  return text;
}

namespace {

struct NumberField {
  int integer_places = 0;  // '#' and ',' before the point
  int decimals = 0;
  bool has_point = false;
  bool thousands = false;
  std::size_t length = 0;  // characters of the mask the field takes
};

// Reads '#' and ',' places, then an optional '.' with its '#' decimals; "#,###.## " gives 5
// integer places, thousands on, 2 decimals and length 8, leaving " " as the literal tail.
NumberField ParseNumberField(std::string_view mask) {
  NumberField field;
  std::size_t k = 0;
  bool any_digit = false;
  for (; k < mask.size() && (mask[k] == '#' || mask[k] == ','); ++k) {
    ++field.integer_places;
    if (mask[k] == ',') field.thousands = true;
    if (mask[k] == '#') any_digit = true;
  }
  if (k < mask.size() && mask[k] == '.') {
    field.has_point = true;
    for (++k; k < mask.size() && mask[k] == '#'; ++k) {
      ++field.decimals;
      any_digit = true;
    }
  }
  field.length = k;
  // A mask such as ",." has no digit place, and a '#' in the literal tail would be an unparsed
  // field; both fail.
  if (!any_digit || mask.find('#', k) != std::string_view::npos) Fail(kIllegalFunctionCall);
  return field;
}

// Integer and fraction digits of |value| rounded half away from zero to `decimals` places.
void RoundedDigits(double magnitude, int decimals, std::string& integer, std::string& fraction) {
  double scale = std::pow(10.0, decimals);
  // Adding 0.5 before floor rounds the non-negative magnitude half up, which is half away from
  // zero for the signed value; 2.345 with 2 decimals becomes scaled 235 (subject to binary
  // representation).
  double scaled = std::floor(magnitude * scale + 0.5);
  std::string digits;
  // Values of 1e18 and above would overflow unsigned long long, so they are printed with %.0f; 400
  // bytes hold the largest finite double's digits.
  if (scaled < 1e18) {
    digits = std::to_string(static_cast<unsigned long long>(scaled));
  } else {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", scaled);
    digits = buffer;
  }
  // Left-pads with zeros so at least one integer digit remains: 0.05 with 2 decimals gives "5",
  // padded to "005", so integer "0" and fraction "05".
  if (static_cast<int>(digits.size()) <= decimals) {
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  integer = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  fraction = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
}

std::string WithThousands(const std::string& digits) {
  std::string grouped;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // A comma goes before each digit whose remaining count is a multiple of three: "1234567"
    // becomes "1,234,567".
    if (k > 0 && (digits.size() - k) % 3 == 0) grouped += ',';
    grouped += digits[k];
  }
  return grouped;
}

}  // namespace

std::string FormatNumberMask(std::string_view mask, double value) {
  NumberField field = ParseNumberField(mask);
  if (!std::isfinite(value)) Fail(kIllegalFunctionCall);
  std::string integer;
  std::string fraction;
  RoundedDigits(std::fabs(value), field.decimals, integer, fraction);
  // The sign is dropped when rounding leaves only zeros, so -0.001 through "#.##" prints "0.00",
  // not "-0.00".
  bool negative = value < 0 && (integer != "0" || fraction.find_first_not_of('0') != std::string::npos);
  std::string head = negative ? "-" : "";
  head += field.thousands ? WithThousands(integer) : integer;
  std::string tail = field.has_point ? "." + fraction : "";
  // With mask ".##", 0.5 gives head "0", longer than 0 places, so it becomes "" and prints ".50";
  // -0.5 through "#.##" prints "-.50".
  if (integer == "0" && field.has_point && static_cast<int>(head.size()) > field.integer_places) {
    head.pop_back();  // a value below one gives up its "0" when there is no room for it
  }
  std::string text;
  // Too wide a head is printed whole after "%": 123 through "##" gives "%123"; otherwise it is
  // right-aligned, 5 through "###" giving "  5".
  if (static_cast<int>(head.size()) > field.integer_places) {
    text = "%" + head + tail;
  } else {
    text = std::string(static_cast<std::size_t>(field.integer_places) - head.size(), ' ') + head + tail;
  }
  return text + std::string(mask.substr(field.length));
}

std::string FormatTextMask(std::string_view mask, std::string_view text) {
  if (mask.size() < 2 || mask.front() != '\\' || mask.back() != '\\' ||
      mask.substr(1, mask.size() - 2).find_first_not_of(' ') != std::string_view::npos) {
    Fail(kIllegalFunctionCall);
  }
  std::string cut(text.substr(0, mask.size()));
  cut.resize(mask.size(), ' ');
  return cut;
}

}  // namespace platform
