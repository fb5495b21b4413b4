/*
 * Converts UTF-8 source text to code page 437 bytes in two steps. DecodeUtf8 turns the bytes into
 * code points, and ToCp437 maps each one through the platform table. Utf8ToCp437 chains the two,
 * so any undecodable byte or unmappable character aborts the whole text with a std::runtime_error.
 */
#include "cp437.h"

#include <stdexcept>

#include "platform/text/cp437.h"

namespace p101data {

// The lead byte fixes how many continuation bytes follow and supplies the top bits, and each
// continuation byte adds six more, so C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      throw std::runtime_error("malformed UTF-8 at byte " + std::to_string(i));
    }
    if (i + extra >= text.size()) {
      throw std::runtime_error("truncated UTF-8 at byte " + std::to_string(i));
    }
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) throw std::runtime_error("malformed UTF-8 at byte " + std::to_string(i));
      cp = (cp << 6) | (next & 0x3F);
    }
    out += cp;
    i += extra + 1;
  }
  return out;
}

unsigned char ToCp437(char32_t code_point) {
  const int byte = platform::UnicodeToCp437(code_point);
  // Byte 0 also shows as a blank; a blank in a source means 0x20.
  if (byte <= 0) {
    std::string glyph;
    platform::AppendUtf8(glyph, code_point);
    throw std::runtime_error("no code page 437 glyph for \"" + glyph + "\"");
  }
  return static_cast<unsigned char>(byte);
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  for (const char32_t cp : DecodeUtf8(text)) out += static_cast<char>(ToCp437(cp));
  return out;
}

}  // namespace p101data
