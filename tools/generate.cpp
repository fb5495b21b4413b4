#include "generate.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "sources.h"

namespace p101data {

namespace {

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
  return files;
}

}  // namespace p101data
