// The tape, debug and printer files after an action that closes them has failed (a fresh tape, the
// tape view, power-off), on real faults: a directory the user may not change, a full disk, a
// configuration the user may not write. Once the fault is gone nothing printed or traced is lost.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "emulator_fixture.h"
#include "support/small_file_system.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

// Writes to a filler file until the file system has no room left.
void FillDisk() {
  const int filler = open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  while (write(filler, block.data(), block.size()) > 0) {
  }
  const char byte = 'x';
  while (write(filler, &byte, 1) > 0) {
  }
  close(filler);
}

std::string Last(const std::vector<std::string>& lines) { return lines.empty() ? "" : lines.back(); }

class RunFilesTest : public EmulatorTest {
 protected:
  // The working directory, a copy of data/, on a small file system of its own while the part
  // runs as a user whom permissions bind; the part's result, or a skip when either cannot be had.
  void OnSmallDiskUnprivileged(const std::function<void()>& part) {
    const fs::path previous = fs::current_path();
    test_support::TempDirectory mount_point{"p101-run-files"};
    const fs::path disk_directory = mount_point.Path() / "disk";
    int result = 0;
    {
      test_support::SmallFileSystem disk(disk_directory, "size=1m");
      if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
      test_support::CopyData(disk_directory);
      fs::current_path(disk_directory);
      result = test_support::RunUnprivileged(disk_directory, [&] {
        // The child starts with the failures the test had: only its own count.
        const testing::TestResult& results = *testing::UnitTest::GetInstance()->current_test_info()->result();
        const int before = results.total_part_count();
        part();
        return results.total_part_count() > before ? 1 : 0;
      });
      fs::current_path(previous);
    }
    if (result == test_support::kNoUnprivilegedUser) GTEST_SKIP() << "no user without privileges to test as";
    EXPECT_EQ(result, 0);
  }

  // The attributes of a menu row's cells, columns 61 to 77.
  std::vector<int> MenuRowAttributes(int row) {
    std::vector<int> attributes;
    for (int column = 61; column <= 77; ++column) attributes.push_back(Attribute(row, column));
    return attributes;
  }

  // A short program run: one trace line for its one step.
  void RunOneStep() {
    machine().ProgramMemory[1] = "+";
    machine().ProgramMemory[2] = "";
    machine().InstructionPointer = 1;
    machine().StepCharPosition = 1;
    machine().Running = kTrue;
    RunToStop();
  }
};

// A fault meets an action that closes the run files; the action says why and gives the screen
// back, the files are open again at once where they can be, and a file that cannot be opened yet
// is tried again at its next line and named in its failure. Once the fault is gone, a key's line
// reaches the tape and the printer (which kept its earlier lines), and a traced step the debug file.
TEST_F(RunFilesTest, AFailedActionLeavesTheRunFilesOpenOrOpensThemAtTheNextLine) {
  struct Case {
    const char* name;
    std::function<void()> make;    // makes the fault
    std::string code;              // the action
    int menu_row;                  // its menu row, 0 for none
    std::string lines;             // on standard error
    std::string later_lines;       // from a blank line printed while the fault lasts to the end
    std::function<void()> remove;  // removes the fault
  };
  const std::string access = "TERVALO: error 75 (Path/File access error): ";
  const std::string full = "TERVALO: error 61 (Disk full): ";
  const Case cases[] = {
      {"fresh tape, a directory that may not be changed", [] { fs::permissions(".", fs::perms(0555)); },
       "\x9C", 7, access + "p101tape.prn\n", "", [] { fs::permissions(".", fs::perms(0755)); }},
      {"fresh tape, the tape file gone and a directory that may not be changed",
       [] {
         fs::remove("p101tape.prn");
         fs::permissions(".", fs::perms(0555));
       },
       "\x9C", 7, access + "p101dbg.prn\n" + access + "p101tape.prn\n",
       "TERVALO: the failure above came 1 more time (left out)\n",
       [] { fs::permissions(".", fs::perms(0755)); }},
      {"tape view, a full disk", FillDisk, "$", 6, full + "p101.$$$\n", "", [] { fs::remove("filler"); }},
      {"power-off, a configuration that may not be written",
       [] { fs::permissions("p101.inf", fs::perms(0444)); }, "O", 0, access + "p101.inf\n", "",
       [] { fs::permissions("p101.inf", fs::perms(0644)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnSmallDiskUnprivileged([&] {
      setenv("P101_LPT1", "printer.txt", 1);
      StartReady("/PRINTER1");
      Keys("3+");
      Click("=");
      c.make();

      testing::internal::CaptureStderr();
      Click(c.code);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), c.lines);
      EXPECT_FALSE(emulator_->Ended());
      EXPECT_TRUE(host().PointerVisible());
      if (c.menu_row != 0) {
        EXPECT_EQ(MenuRowAttributes(c.menu_row), std::vector<int>(17, 113)) << "the menu row stays marked";
      }

      testing::internal::CaptureStderr();
      Click("a");
      c.remove();
      Keys("1+");
      RunOneStep();
      EXPECT_EQ(Last(TapeLines()), Tape("1  +"));
      const std::vector<std::string> printed = ReadCrLfLines("printer.txt");
      EXPECT_EQ(printed.empty() ? "" : printed.front(), Tape("3  +")) << "the printer file was emptied";
      EXPECT_EQ(Last(printed), Tape("1  +"));
      EXPECT_EQ(Last(DebugLines()).substr(0, 10), "  1 --> + ");

      Click("O");
      EXPECT_TRUE(emulator_->Ended());
      emulator_.reset();
      EXPECT_EQ(testing::internal::GetCapturedStderr(), c.later_lines);
      unsetenv("P101_LPT1");
    });
  }
}

}  // namespace
