// TERVALO itself, started the way a user starts it: what it says on standard error when it cannot
// start as it should.
#include <gtest/gtest.h>

#include <string>

#include "window_test_support.h"

namespace {

using window_test::Process;
using window_test::TempDirectory;

// The program with its standard error on the output that Process reads.
Process TervaloWithErrors(const TempDirectory& directory, const std::string& drivers) {
  return Process({"/bin/sh", "-c", "exec \"$0\" 2>&1", TERVALO_BINARY}, directory.Path(),
                 {{"ALSOFT_DRIVERS", drivers}});
}

TEST(StartUpE2e, AnEmptyDirectorySaysWhichFileIsMissing) {
  TempDirectory directory;
  Process tervalo = TervaloWithErrors(directory, "null");
  const std::optional<std::string> line = tervalo.LineStartingWith("TERVALO: ");
  EXPECT_EQ(line, "TERVALO: error 53 (File not found): intro.jpg") << tervalo.Transcript();
}

TEST(StartUpE2e, NoAudioDeviceSaysHowToRunWithoutSound) {
  TempDirectory directory;
  Process tervalo = TervaloWithErrors(directory, "no-such-driver");
  EXPECT_EQ(tervalo.LineStartingWith("No audio device"),
            "No audio device; to run without sound, start the program with ALSOFT_DRIVERS=null")
      << tervalo.Transcript();
  EXPECT_EQ(tervalo.Wait(), 111);
}

}  // namespace
