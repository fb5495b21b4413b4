// Code page 437 <-> UTF-8, so that sources can be written in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/cp437.h"

namespace p101data {

// Code points of a UTF-8 text; throws std::runtime_error on malformed input.
std::u32string DecodeUtf8(std::string_view text);

// The code page 437 byte of one code point; throws std::runtime_error when the
// code page has no such glyph.
unsigned char ToCp437(char32_t code_point);

// A UTF-8 text as code page 437 bytes; throws like ToCp437.
std::string Utf8ToCp437(std::string_view text);

using platform::Cp437ToUtf8;

}  // namespace p101data
