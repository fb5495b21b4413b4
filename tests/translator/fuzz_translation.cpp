// libFuzzer target: any table and listing bytes translate or fail with a numbered run-time error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/runtime_error.h"
#include "translator/translation.h"

namespace {

void Write(const char* name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool in_work_dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-translation-XXXXXX").string();
    std::filesystem::current_path(mkdtemp(pattern.data()));
    Write("p101lib.001", "' first\r\n");
    Write("p101lib.002", "END\r\n");
    return true;
  }();
  (void)in_work_dir;

  // The first byte splits the rest into the table and the listing.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split =
      input.empty() ? 0 : std::min<std::size_t>(input.size() - 1, std::uint8_t(input[0]) * 4u);
  Write("p101.tbl", input.substr(input.empty() ? 0 : 1, split));
  Write("PROG.TXT", input.substr(input.empty() ? 0 : 1 + split));

  platform::Files files;
  translator::Translation translation(files);
  try {
    translation.LoadTranslationTable();
    // Two listings in one run, as entries and constant digits carry over between them.
    for (int pass = 0; pass < 2; ++pass) {
      translation.ReadListing("PROG.TXT");
      translation.WriteTranslation("PROG.BAS", [](int) {});
    }
  } catch (const platform::RuntimeError&) {
  }
  return 0;
}
