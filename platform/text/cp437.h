// The PC character set of the page: each byte's glyph as a Unicode code point, and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph a byte shows (0 shows as a blank, 1-31 as the PC's symbols: 0x18 is U+2191).
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte that shows a code point, or -1 when the set has none (U+0020 gives 32).
int UnicodeToCp437(char32_t code);

// Appends a code point to a UTF-8 text.
void AppendUtf8(std::string& text, char32_t code);

// The glyphs of code page 437 bytes as UTF-8, as a terminal or an editor shows them.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace platform
