/*
 * Parses the two hand-written screen formats and turns the parsed keyboard into screens and click
 * maps. ParseScreenSource builds a Screen from text rows, optional colour-letter rows and colour
 * definitions. ParseKeyboard fills a Keyboard with styles, keys, zones, captions and fillers, and
 * reports errors as name:line: message through SourceError. DrawKeyboard paints captions, key
 * faces and shadows over a copy of a background for one language. ClickMapFile lays out one map's
 * keys and zones as 25 CR LF lines of code characters.
 */
#include "sources.h"

#include <sstream>
#include <stdexcept>

#include "cp437.h"

namespace p101data {

namespace {

class SourceError : public std::runtime_error {
 public:
  SourceError(const std::string& name, int line, const std::string& what)
      : std::runtime_error(name + ":" + std::to_string(line) + ": " + what) {}
};

// Splits on LF and drops every CR, so CR LF and LF sources read alike; a final line without LF is
// kept, but the empty piece after a trailing LF is not.
std::vector<std::string> Lines(std::string_view source) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : source) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool IsComment(const std::string& line) {
  const auto first = line.find_first_not_of(' ');
  return first == std::string::npos || line[first] == '#';
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int Number(const std::string& word, int low, int high, const std::string& name, int line) {
  size_t used = 0;
  int value = 0;
  try {
    // used counts the characters stoi consumed, and requiring the whole word rejects "12x"; an
    // empty or non-numeric word makes stoi throw, which ends as used = 0.
    value = std::stoi(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != word.size() || value < low || value > high) {
    throw SourceError(
        name, line,
        "\"" + word + "\" is not a number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

}  // namespace

bool Rect::Overlaps(const Rect& other) const {
  // Spans are half-open, [row, row + height): row 1 with height 2 and row 3 touch but don't
  // overlap, since 3 < 1 + 2 is false.
  return row < other.row + other.height && other.row < row + height && column < other.column + other.width &&
         other.column < column + width;
}

Screen ParseScreenSource(std::string_view source, const std::string& name) {
  std::map<char, uint8_t> colours;
  char default_letter = 0;
  std::vector<std::string> text_rows;
  std::vector<std::string> colour_rows;
  int line_number = 0;
  for (const std::string& line : Lines(source)) {
    ++line_number;
    // Text is converted to code page 437 first, so the 80-cell limit counts characters, not UTF-8
    // bytes; each text row also opens an empty colour row.
    if (line.rfind("t|", 0) == 0) {
      text_rows.push_back(Utf8ToCp437(line.substr(2)));
      colour_rows.emplace_back();
      if (text_rows.back().size() > kColumns)
        throw SourceError(name, line_number, "row longer than 80 cells");
      if (text_rows.size() > kRows) throw SourceError(name, line_number, "more than 25 rows");
    } else if (line.rfind("c|", 0) == 0) {
      if (text_rows.empty()) throw SourceError(name, line_number, "colour row before any text row");
      // A colour row belongs to the latest text row, and a second one replaces the first; its
      // letters are taken byte for byte, unconverted.
      colour_rows.back() = line.substr(2);
      if (colour_rows.back().size() > kColumns)
        throw SourceError(name, line_number, "colour row longer than 80");
    } else if (IsComment(line)) {
      continue;
    } else {
      std::istringstream words(line);
      std::string keyword, letter, foreground, background;
      words >> keyword >> letter >> foreground >> background;
      if (keyword == "colour" && letter.size() == 1) {
        colours[letter[0]] = Attribute(Number(foreground, 0, 31, name, line_number),
                                       Number(background, 0, 7, name, line_number));
      } else if (keyword == "default" && letter.size() == 1) {
        default_letter = letter[0];
      } else {
        throw SourceError(name, line_number, "unknown directive \"" + line + "\"");
      }
    }
  }
  // This is checked after all lines, so the default line may come before or after its colour line.
  if (!colours.count(default_letter)) throw SourceError(name, line_number, "no default colour");
  Screen screen;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const size_t index = static_cast<size_t>(row - 1);
      const size_t cell = static_cast<size_t>(column - 1);
      char character = ' ';
      char letter = default_letter;
      // Cells past a row's text are blanks and cells past its colour row take the default letter;
      // rows after the last text row are blanks in the default colour.
      if (index < text_rows.size() && cell < text_rows[index].size()) character = text_rows[index][cell];
      if (index < colour_rows.size() && cell < colour_rows[index].size()) letter = colour_rows[index][cell];
      const auto colour = colours.find(letter);
      if (colour == colours.end()) {
        throw SourceError(name, 0,
                          "row " + std::to_string(row) + " uses the undefined colour '" + letter + "'");
      }
      screen.Put(row, column, static_cast<uint8_t>(character), colour->second);
    }
  }
  return screen;
}

Keyboard ParseKeyboard(std::string_view source, const std::string& name) {
  Keyboard keyboard;
  int line_number = 0;
  const auto parse_maps = [&](const std::string& word) {
    int maps = 0;
    std::istringstream parts(word);
    std::string part;
    // Each comma-separated name ORs in its map bit: "main,keypad" gives kMainMap | kKeypadMap.
    while (std::getline(parts, part, ',')) {
      if (part == "main") {
        maps |= kMainMap;
      } else if (part == "menu") {
        maps |= kMenuMap;
      } else if (part == "keypad") {
        maps |= kKeypadMap;
      } else {
        throw SourceError(name, line_number, "unknown click map \"" + part + "\"");
      }
    }
    return maps;
  };
  const auto parse_code = [&](const std::string& word) {
    // Converting first lets one non-ASCII character with a code page 437 glyph count as a single
    // code.
    const std::string code = Utf8ToCp437(word);
    if (code.size() != 1)
      throw SourceError(name, line_number, "a key code is one character: \"" + word + "\"");
    return code[0];
  };
  const auto parse_rect = [&](std::istringstream& words) {
    std::string row, column, width, height;
    words >> row >> column >> width >> height;
    Rect rect{Number(row, 1, kRows, name, line_number), Number(column, 1, kColumns, name, line_number),
              Number(width, 1, kColumns, name, line_number), Number(height, 1, kRows, name, line_number)};
    // The area must end on the page: row 24 with height 3 reaches row 26 and fails.
    if (rect.row + rect.height - 1 > kRows || rect.column + rect.width - 1 > kColumns) {
      throw SourceError(name, line_number, "area leaves the page");
    }
    return rect;
  };
  const auto parse_texts = [&](std::istringstream& words) {
    std::string rest;
    std::getline(words, rest);
    // Text before the first '|' is one language's text and text after it the other's; without a
    // bar both are the same, and DrawKeyboard picks one by the Language value.
    const auto bar = rest.find('|');
    std::array<std::string, 2> texts;
    texts[0] = Utf8ToCp437(Trim(rest.substr(0, bar)));
    texts[1] = bar == std::string::npos ? texts[0] : Utf8ToCp437(Trim(rest.substr(bar + 1)));
    return texts;
  };
  for (const std::string& line : Lines(source)) {
    ++line_number;
    if (IsComment(line)) continue;
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    try {
      if (keyword == "style") {
        std::string style, label, face, shadow;
        words >> style >> label >> face >> shadow;
        keyboard.styles[style] =
            KeyStyle{Number(label, 0, 31, name, line_number), Number(face, 0, 7, name, line_number),
                     Number(shadow, 0, 15, name, line_number)};
      } else if (keyword == "key") {
        std::string maps, code, style;
        words >> maps >> code;
        Key key;
        key.maps = parse_maps(maps);
        key.code = parse_code(code);
        key.face = parse_rect(words);
        words >> key.style;
        if (!keyboard.styles.count(key.style))
          throw SourceError(name, line_number, "unknown style " + key.style);
        key.label = parse_texts(words);
        for (const std::string& label : key.label) {
          if (static_cast<int>(label.size()) > key.face.width)
            throw SourceError(name, line_number, "label too wide");
        }
        if (key.Area().row + key.Area().height - 1 > kRows)
          throw SourceError(name, line_number, "key leaves the page");
        keyboard.keys.push_back(key);
      } else if (keyword == "zone") {
        std::string maps, code;
        words >> maps >> code;
        Zone zone;
        zone.maps = parse_maps(maps);
        zone.code = parse_code(code);
        zone.area = parse_rect(words);
        keyboard.zones.push_back(zone);
      } else if (keyword == "caption") {
        std::string row, column, width, foreground, background;
        words >> row >> column >> width >> foreground >> background;
        Caption caption;
        caption.area =
            Rect{Number(row, 1, kRows, name, line_number), Number(column, 1, kColumns, name, line_number),
                 Number(width, 1, kColumns, name, line_number), 1};
        caption.attribute = Attribute(Number(foreground, 0, 31, name, line_number),
                                      Number(background, 0, 7, name, line_number));
        caption.text = parse_texts(words);
        for (const std::string& text : caption.text) {
          if (static_cast<int>(text.size()) > caption.area.width)
            throw SourceError(name, line_number, "caption too wide");
        }
        keyboard.captions.push_back(caption);
      } else if (keyword == "filler") {
        std::string map, code;
        words >> map >> code;
        // The filler is stored under the combined mask of its maps, while ClickMapFile looks it up
        // by a single map id.
        keyboard.fillers[parse_maps(map)] = parse_code(code);
      } else {
        throw SourceError(name, line_number, "unknown directive \"" + keyword + "\"");
      }
    } catch (const SourceError&) {
      throw;
    } catch (const std::exception& error) {
      throw SourceError(name, line_number, error.what());
    }
  }
  return keyboard;
}

namespace {

void WriteCentred(Screen& screen, const Rect& area, int row, const std::string& text, uint8_t attribute) {
  // Any odd spare cell goes on the right: width 5 with "AB" starts one cell in and gives " AB  ".
  // Every cell of the width is rewritten, padded with blanks in the same attribute.
  const int start = area.column + (area.width - static_cast<int>(text.size())) / 2;
  for (int column = area.column; column < area.column + area.width; ++column) {
    const int index = column - start;
    const char character =
        index >= 0 && index < static_cast<int>(text.size()) ? text[static_cast<size_t>(index)] : ' ';
    screen.Put(row, column, static_cast<uint8_t>(character), attribute);
  }
}

}  // namespace

Screen DrawKeyboard(const Screen& background, const Keyboard& keyboard, Language language) {
  // Captions are drawn first and keys over them, so a key covers any caption cells it shares.
  Screen screen = background;
  const auto index = static_cast<size_t>(language);
  for (const Caption& caption : keyboard.captions) {
    WriteCentred(screen, caption.area, caption.area.row, caption.text[index], caption.attribute);
  }
  constexpr uint8_t kUpperHalfBlock = 0xDF;
  for (const Key& key : keyboard.keys) {
    const KeyStyle& style = keyboard.styles.at(key.style);
    const uint8_t face = Attribute(style.label_foreground, style.face_background);
    // The label sits on the middle row, or the upper middle one: height 3 gives face.row + 1, and
    // height 2 gives face.row.
    const int label_row = key.face.row + (key.face.height - 1) / 2;
    for (int row = key.face.row; row < key.face.row + key.face.height; ++row) {
      WriteCentred(screen, key.face, row, row == label_row ? key.label[index] : "", face);
    }
    const int shadow_row = key.face.row + key.face.height;
    for (int column = key.face.column; column < key.face.column + key.face.width; ++column) {
      // The shadow's background colour comes from the original background, not the partly drawn
      // screen, so the half block sits on the colour of the well behind the key.
      const int well = background.At(shadow_row, column).attribute >> 4 & 7;
      screen.Put(shadow_row, column, kUpperHalfBlock, Attribute(style.shadow_foreground, well));
    }
  }
  return screen;
}

std::string ClickMapFile(const Keyboard& keyboard, ClickMapId map) {
  const auto filler = keyboard.fillers.find(map);
  std::array<std::string, kRows> rows;
  // Cells that no key or zone covers hold the map's filler code, or a blank if it has none.
  rows.fill(std::string(kColumns, filler == keyboard.fillers.end() ? ' ' : filler->second));
  const auto mark = [&](const Rect& area, char code) {
    for (int row = area.row; row < area.row + area.height; ++row) {
      for (int column = area.column; column < area.column + area.width; ++column) {
        rows[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = code;
      }
    }
  };
  // Keys are marked before zones, each in source order, so a later area overwrites earlier codes
  // where they overlap.
  for (const Key& key : keyboard.keys) {
    if (key.maps & map) mark(key.Area(), key.code);
  }
  for (const Zone& zone : keyboard.zones) {
    if (zone.maps & map) mark(zone.area, zone.code);
  }
  std::string file;
  // 25 rows of 80 codes plus CR LF give a 2050-byte file.
  for (const std::string& row : rows) file += row + "\r\n";
  return file;
}

}  // namespace p101data
