// Reads and translates a 400-line listing (steps, remarks, QBasic lines and constants) into its
// QBasic source on disk, the table loaded once, as the translator does for one answer.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "platform/files/files.h"
#include "support/temp_directory.h"
#include "translator/translation.h"

namespace {

void WriteListing(const std::string& name) {
  const char* const steps[] = {"A\x18",  "B+", "C/x", "\x19", "M\x04", "D\x17",
                               "E/\xF6", "/V", "AV",  "RS",   "S"};
  std::ofstream out(name, std::ios::binary);
  int lines = 0;
  while (lines < 400) {
    if (lines % 40 == 0 && lines + 6 <= 400) {
      // 1234.53 as a constant: A/↑ and six digit steps.
      for (const char* step : {"A/\x18", "R\x17", "R-", "R/+", "R\x17", "R\x18", "D\x19"}) {
        out << step << "\r\n";
        ++lines;
      }
    } else if (lines % 40 == 20) {
      out << "' a remark\r\n";
      ++lines;
    } else {
      out << steps[lines % 11] << "\r\n";
      ++lines;
    }
  }
}

void TranslateListing(benchmark::State& state) {
  const test_support::WorkingDirectory directory("p101-translator-bench");
  test_support::CopyTranslatorData(directory.Path());
  WriteListing("PROG.TXT");

  platform::Files files;
  translator::Translation translation(files);
  translation.LoadTranslationTable();
  int untranslated = 0;
  for (auto _ : state) {
    translation.ReadListing("PROG.TXT");
    translation.WriteTranslation("PROG.BAS", [&](int) { ++untranslated; });
  }
  state.counters["steps"] = translation.StepCount();
  state.counters["untranslated"] = untranslated;
}
BENCHMARK(TranslateListing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
