// TERVALO itself, started the way a user starts it: what it says on standard error when it cannot
// start as it should.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "window_test_support.h"

namespace {

using window_test::Process;
using window_test::TempDirectory;

// The program with its standard error on the output that Process reads.
Process TervaloWithErrors(const TempDirectory& directory,
                          const std::map<std::string, std::string>& environment) {
  return Process({"/bin/sh", "-c", "exec \"$0\" 2>&1", TERVALO_BINARY}, directory.Path(), environment);
}

TEST(StartUpE2e, AnEmptyDirectorySaysWhichFileIsMissing) {
  TempDirectory directory;
  Process tervalo = TervaloWithErrors(directory, {{"ALSOFT_DRIVERS", "null"}});
  const std::optional<std::string> line = tervalo.LineStartingWith("TERVALO: ");
  EXPECT_EQ(line, "TERVALO: error 53 (File not found): intro.jpg") << tervalo.Transcript();
}

// On a machine without a sound device the sound libraries write lines of their own; the way to
// run without sound is the first line.
TEST(StartUpE2e, NoAudioDeviceSaysFirstHowToRunWithoutSound) {
  TempDirectory directory;
  Process tervalo = TervaloWithErrors(directory, window_test::NoSoundDevice(directory.Path()));
  EXPECT_EQ(tervalo.LineStartingWith(""), window_test::kNoAudioDeviceHint) << tervalo.Transcript();
  EXPECT_TRUE(tervalo.LineStartingWith("ALSA lib ")) << tervalo.Transcript();
  EXPECT_EQ(tervalo.Wait(), 111);
}

}  // namespace
