// Texts of numbers as the programs print them: plain, and through print masks.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A number printed as a number: a blank (or "-"), the digits and one trailing blank ("12" -> " 12 ").
std::string NumberText(long long value);

// A number through a numeric mask: '#' digit places, ',' anywhere before the point for thousands
// separators (it counts as a place), an optional '.' with its decimal places, then literal
// characters ("##", "###", "### ", "#,###,###.### "). The value is rounded half away from zero; a
// value below one keeps its "0" when there is room; a negative value puts "-" before its digits. A
// number that does not fit gets "%" in front and is printed whole. A mask without '#' fails with
// error 5.
std::string FormatNumberMask(std::string_view mask, double value);

// A text through a backslash mask: two backslashes with n blanks between them give the text cut or
// blank-padded to n + 2 characters. Any other mask fails with error 5.
std::string FormatTextMask(std::string_view mask, std::string_view text);

}  // namespace platform
