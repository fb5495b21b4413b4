// libFuzzer target: any table and listing bytes translate or fail with a numbered run-time error.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/files.h"
#include "platform/runtime_error.h"
#include "support/files.h"
#include "support/temp_directory.h"
#include "translator/translation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using test_support::WriteFile;
  static const test_support::WorkingDirectory directory("p101-fuzz-translation");
  static const bool libraries_written = [] {
    WriteFile("p101lib.001", "' first\r\n");
    WriteFile("p101lib.002", "END\r\n");
    return true;
  }();
  (void)libraries_written;

  // The first byte splits the rest into the table and the listing.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split =
      input.empty() ? 0 : std::min<std::size_t>(input.size() - 1, std::uint8_t(input[0]) * 4u);
  WriteFile("p101.tbl", input.substr(input.empty() ? 0 : 1, split));
  WriteFile("PROG.TXT", input.substr(input.empty() ? 0 : 1 + split));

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
