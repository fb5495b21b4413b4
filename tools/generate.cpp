/*
 * Assembles the whole run-time directory in memory: each source is read whole and handed to its
 * parser, drawer or synthesizer, and each result is stored under its relative output path. The
 * keyboard source and the background screen are parsed once and drawn twice, once per language,
 * and the same keyboard also feeds the three click maps. Names are map keys, so a later assignment
 * to the same path replaces an earlier one; nothing is written to disk here.
 */
#include "generate.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cp437.h"
#include "picture.h"
#include "sounds.h"
#include "sources.h"

namespace p101data {

namespace {

// Binary mode keeps the bytes as they are, so the text conversion below sees the source's own line
// ends.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

}  // namespace

std::map<std::string, std::string> GenerateData(const std::string& sources_directory) {
  const std::filesystem::path sources(sources_directory);
  std::map<std::string, std::string> files;

  const auto screen_source = [&](const std::string& name) {
    return ParseScreenSource(ReadFile(sources / "screens" / name), name);
  };
  const Keyboard keyboard = ParseKeyboard(ReadFile(sources / "screens" / "keyboard.keys"), "keyboard.keys");
  const Screen background = screen_source("keyboard.scr");
  files["schermi/p101.bld"] = DrawKeyboard(background, keyboard, Language::kUs).ImageFile();
  files["schermi/p101it.bld"] = DrawKeyboard(background, keyboard, Language::kIt).ImageFile();
  files["form/p101.frm"] = ClickMapFile(keyboard, kMainMap);
  files["form/p101-1.frm"] = ClickMapFile(keyboard, kMenuMap);
  files["form/p101-2.frm"] = ClickMapFile(keyboard, kKeypadMap);
  files["schermi/p101mem.bld"] = screen_source("memory.scr").ImageFile();
  for (int page = 0; page <= 9; ++page) {
    files["schermi/p101hlp" + std::to_string(page) + ".bld"] =
        screen_source("help" + std::to_string(page) + ".scr").ImageFile();
  }

  // Text files: UTF-8 with LF line ends in the sources, code page 437 with
  // CR LF in the run-time directory. The card index stays UTF-8: it is text for
  // people that the programs never read, opened in whatever editor the system has.
  const std::filesystem::path text_files = sources / "files";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(text_files)) {
    if (!entry.is_regular_file()) continue;
    // This '/'-separated path relative to the files directory is both the output name and what the
    // index test compares against.
    const std::string name = entry.path().lexically_relative(text_files).generic_string();
    const bool utf8 = name == "schede/index";
    std::string converted;
    std::istringstream lines(ReadFile(entry.path()));
    // getline splits on LF only; a last line without LF still gets CR LF, and an empty file gives
    // empty contents.
    for (std::string line; std::getline(lines, line);) {
      if (utf8) {
        DecodeUtf8(line);  // throws on a malformed line
        converted += line;
      } else {
        converted += Utf8ToCp437(line);
      }
      converted += "\r\n";
    }
    files[name] = converted;
  }

  for (auto& [name, wav] : SynthesizeSounds(ReadFile(sources / "sounds.txt"), "sounds.txt"))
    files[name] = wav;
  files["intro.jpg"] = DrawPicture(ReadFile(sources / "intro.txt"), "intro.txt");
  return files;
}

}  // namespace p101data
