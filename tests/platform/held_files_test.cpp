// Two programs in one directory: a file that a running program holds (its open screen copy, the
// new configuration it is writing) is neither removed by another's start-up nor overwritten by
// another's save; what no program holds any more is a leftover.
#include "platform/files/held_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/replacement.h"
#include "platform/runtime_error.h"
#include "platform/text/text_page.h"
#include "support.h"
#include "support/failing_calls.h"

namespace platform {
namespace {

using platform_test::ErrorOf;
using platform_test::TempDirTest;
using test_support::ReadFile;
using test_support::WriteFile;

// Another program, a child process: it does its part, then lives on (holding what it holds) until
// the object ends, when it does its last part. Exit status 0 when neither part failed.
class OtherProgram {
 public:
  explicit OtherProgram(const std::function<void()>& part, const std::function<void()>& last_part = {}) {
    int ready[2];
    int go[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      close(go[1]);
      int status = 0;
      try {
        part();
      } catch (...) {
        status = 1;
      }
      char byte = 'r';
      [[maybe_unused]] ssize_t told = write(ready[1], &byte, 1);
      [[maybe_unused]] ssize_t ended = read(go[0], &byte, 1);
      try {
        if (last_part) last_part();
      } catch (...) {
        status = 1;
      }
      _exit(status);
    }
    close(ready[1]);
    close(go[0]);
    go_ = go[1];
    char byte = 0;
    [[maybe_unused]] ssize_t told = read(ready[0], &byte, 1);
    close(ready[0]);
  }
  // Ends the program; its exit status.
  int End() {
    if (go_ >= 0) close(go_);
    go_ = -1;
    int status = 0;
    waitpid(child_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 256;
  }
  ~OtherProgram() {
    if (go_ >= 0) End();
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

 private:
  pid_t child_ = -1;
  int go_ = -1;
};

// The failure the call raises; number 0 when it returns normally.
template <typename Call>
RuntimeError FailureOf(Call&& call) {
  try {
    call();
  } catch (const RuntimeError& failure) {
    return failure;
  }
  return RuntimeError{0};
}

// What stands at a name, as a text to compare: a link and its target, a file and its bytes.
std::string WhatStands(const char* name) {
  const std::filesystem::file_status status = std::filesystem::symlink_status(name);
  if (std::filesystem::is_symlink(status)) return "link to " + std::filesystem::read_symlink(name).string();
  if (std::filesystem::is_regular_file(status)) return "file " + ReadFile(name);
  return std::filesystem::exists(status) ? "something else" : "nothing";
}

class HeldFilesTest : public TempDirTest {
 protected:
  static bool Exists(const char* name) { return std::filesystem::exists(name); }

  // Makes every lock of a file in the working directory fail with the error, for the rest of the
  // process: only in another program.
  void FailLocks(int error) const {
    static std::unique_ptr<test_support::FailingCalls> failing;
    failing = std::make_unique<test_support::FailingCalls>(std::vector<test_support::InjectedFailure>{
        {.call = test_support::FileCall::kLock,
         .path = std::filesystem::canonical(directory_).string() + "/",
         .path_is_start = true,
         .error = error}});
    if (!failing->Installed()) throw std::runtime_error("no seccomp filter");
  }

  // Whether this kernel takes the filter of FailLocks, tried in another program.
  bool LocksCanFail() const {
    OtherProgram probe([this] { FailLocks(ENOLCK); });
    return probe.End() == 0;
  }
};

TEST_F(HeldFilesTest, WhatAnotherProgramHoldsIsNeitherRemovedNorOverwritten) {
  for (const char* name : {"p101-1.$$$", "p101.inf.new-Ab3dE9", "p101.inf.new-Held01"}) WriteFile(name, name);
  WriteFile("p101.inf", " 2 \r\n");
  TextPage theirs;
  theirs.Print("their page");
  OtherProgram other([&] {
    theirs.Save("p101.$$$");
    // A program that is writing its new configuration holds it so.
    const int held = open("p101.inf.new-Held01", O_RDONLY | O_CLOEXEC);
    if (held < 0 || flock(held, LOCK_EX | LOCK_NB) != 0) throw std::runtime_error("no lock");
  });
  const std::string copy = ReadFile("p101.$$$");
  ASSERT_EQ(copy.size(), 4007u);

  RemoveLeftoverFile("p101.$$$");
  RemoveLeftoverFile("p101-1.$$$");
  RemoveReplacementLeftovers("p101.inf");
  EXPECT_EQ(ReadFile("p101.$$$"), copy);
  EXPECT_FALSE(Exists("p101-1.$$$"));
  EXPECT_EQ(ReadFile("p101.inf.new-Held01"), "p101.inf.new-Held01");
  EXPECT_FALSE(Exists("p101.inf.new-Ab3dE9"));

  TextPage ours;
  ours.Print("our page");
  RuntimeError failure{0};
  try {
    ours.Save("P101.$$$");
  } catch (const RuntimeError& caught) {
    failure = caught;
  }
  EXPECT_EQ(failure.number, kPathFileAccessError);
  EXPECT_EQ(failure.subject, "P101.$$$ (in use by another program)");
  EXPECT_EQ(ReadFile("p101.$$$"), copy);

  EXPECT_EQ(other.End(), 0);
  RemoveLeftoverFile("p101.$$$");
  RemoveReplacementLeftovers("p101.inf");
  EXPECT_FALSE(Exists("p101.$$$")) << "a program that has ended holds nothing";
  EXPECT_FALSE(Exists("p101.inf.new-Held01"));
}

// The program's own copy is its to write again, also when a failure came between a save and its
// restore, or the copy went from outside meanwhile; deleted, it is no longer held.
TEST_F(HeldFilesTest, AProgramWritesItsOwnCopyAgain) {
  TextPage page;
  page.Print("first");
  page.Save("p101.$$$");
  page.Print("second");
  page.Save("p101.$$$");
  TextPage loaded;
  loaded.Restore("p101.$$$");
  EXPECT_TRUE(std::equal(page.Bytes().begin(), page.Bytes().end(), loaded.Bytes().begin()));
  EXPECT_FALSE(Exists("p101.$$$"));
  page.Save("p101.$$$");
  std::filesystem::remove("p101.$$$");
  page.Save("p101.$$$");
  DeleteHeldFile("p101.$$$");
  EXPECT_FALSE(Exists("p101.$$$"));

  page.Save("p101.$$$");
  DeleteHeldFile("p101.$$$");
  WriteFile("p101.$$$", "planted");
  OtherProgram start_up([] { RemoveLeftoverFile("p101.$$$"); });
  EXPECT_EQ(start_up.End(), 0);
  EXPECT_FALSE(Exists("p101.$$$")) << "a deleted copy is held no longer";
}

// A start-up that runs while a program saves and restores its page and replaces its configuration,
// again and again: the start-up never removes a file the program is about to fill or rename, so
// every restore finds its copy and every replacement succeeds.
TEST_F(HeldFilesTest, AStartUpRacingAWriterNeverTakesItsFile) {
  constexpr int kRounds = 300;
  TextPage page;
  page.Print("page");
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
      const std::string text = " " + std::to_string(round % 16) + " \r\nOFF\r\nOFF\r\nUNLOCK\r\n";
      failures += ErrorOf([&] {
                    page.Save("p101.$$$");
                    page.Restore("p101.$$$");
                    ReplaceFile("p101.inf", text);
                  }) != 0 ||
                  ReadFile("p101.inf") != text;
    }
    _exit(std::min(failures, 255));
  }
  int status = 0;
  while (waitpid(writer, &status, WNOHANG) == 0) {
    RemoveLeftoverFile("p101.$$$");
    RemoveReplacementLeftovers("p101.inf");
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "rounds that failed";
}

// The copies are the program's own names: what stands there, or is planted there while a dialog is
// open, is neither written through nor deleted, and a start-up leaves it too; nothing outside the
// working directory is created or changed.
TEST_F(HeldFilesTest, WhatStandsAtACopysNameIsNeitherWrittenThroughNorDeleted) {
  const test_support::TempDirectory outside("p101-outside");
  const std::filesystem::path victim = outside.Path() / "victim";
  const std::filesystem::path created = outside.Path() / "created";
  const auto link_to = [](const std::filesystem::path& target) {
    return [target] { std::filesystem::create_symlink(target, "p101.$$$"); };
  };
  const std::string not_ours = "p101.$$$ (not the copy this program wrote)";
  struct Case {
    const char* name;
    std::function<void()> before_save;
    std::function<void()> before_restore;  // after the copy is removed from outside
    int error;
    std::string subject;
  } cases[] = {
      {"a link to a file", link_to(victim), {}, kPathFileAccessError, "p101.$$$ (a symbolic link)"},
      {"a link to nowhere", link_to(created), {}, kPathFileAccessError, "p101.$$$ (a symbolic link)"},
      {"another name of a file", [&] { std::filesystem::create_hard_link(victim, "p101.$$$"); }, {}, 0, ""},
      {"a link planted before the restore", {}, link_to(victim), kPathFileAccessError, not_ours},
      {"a file planted before the restore",
       {},
       [] { WriteFile("p101.$$$", "theirs"); },
       kPathFileAccessError,
       not_ours},
      {"nothing left before the restore", {}, [] {}, kFileNotFound, "p101.$$$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(victim, "precious");
    if (c.before_save) c.before_save();
    TextPage page;
    page.Print(c.name);
    const std::vector<std::uint8_t> shown(page.Bytes().begin(), page.Bytes().end());
    std::string planted = WhatStands("p101.$$$");
    const RuntimeError failure = FailureOf([&] {
      page.Save("p101.$$$");
      if (c.before_restore) {
        std::filesystem::remove("p101.$$$");
        c.before_restore();
        planted = WhatStands("p101.$$$");
      }
      page.Clear();
      page.Restore("p101.$$$");
    });
    EXPECT_EQ(failure.number, c.error);
    EXPECT_EQ(failure.subject, c.subject);
    if (c.error == 0) {
      EXPECT_EQ(std::vector<std::uint8_t>(page.Bytes().begin(), page.Bytes().end()), shown);
      planted = "nothing";
    }
    EXPECT_EQ(WhatStands("p101.$$$"), planted);
    // A start-up removes a file that no program holds, never a link.
    RemoveLeftoverFile("p101.$$$");
    if (planted.starts_with("link")) {
      EXPECT_EQ(WhatStands("p101.$$$"), planted);
    }
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_FALSE(std::filesystem::exists(created));
    std::filesystem::remove("p101.$$$");
  }
}

// A copy that cannot be locked cannot be told from a leftover: no start-up removes it and no save
// takes it over. Where the file system keeps no locks, a program still creates, holds and takes
// back its own copy; a lock interrupted again and again fails as a copy in use. A replacement of
// the configuration, written unlocked, is still whole. (Injected: no such file system here.)
TEST_F(HeldFilesTest, ACopyThatCannotBeLockedIsNeverTakenForALeftover) {
  struct Case {
    const char* name;
    int lock_error;
    std::string over_a_copy;  // the subject of a save over a copy that may be a leftover
    int fresh_save;           // the error of a save where no copy stands
  } cases[] = {
      {"no locks on the file system", ENOLCK, "p101.$$$ (cannot be locked: another program may be using it)",
       0},
      {"every lock interrupted", EINTR, "p101.$$$ (in use by another program)", kPathFileAccessError},
  };
  if (!LocksCanFail()) GTEST_SKIP() << "the kernel takes no seccomp filter here";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OtherProgram program([&] {
      FailLocks(c.lock_error);
      WriteFile("p101.$$$", "left");
      WriteFile("p101.inf.new-Ab3dE9", "left");
      RemoveLeftoverFile("p101.$$$");
      RemoveReplacementLeftovers("p101.inf");
      EXPECT_EQ(ReadFile("p101.$$$"), "left");
      EXPECT_EQ(ReadFile("p101.inf.new-Ab3dE9"), "left");

      TextPage page;
      const RuntimeError over = FailureOf([&] { page.Save("p101.$$$"); });
      EXPECT_EQ(over.number, kPathFileAccessError);
      EXPECT_EQ(over.subject, c.over_a_copy);
      EXPECT_EQ(ReadFile("p101.$$$"), "left");

      std::filesystem::remove("p101.$$$");
      EXPECT_EQ(ErrorOf([&] {
                  page.Save("p101.$$$");
                  page.Restore("p101.$$$");
                }),
                c.fresh_save);
      EXPECT_FALSE(Exists("p101.$$$"));

      ReplaceFile("p101.inf", " 3 \r\n");
      EXPECT_EQ(ReadFile("p101.inf"), " 3 \r\n");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2)
          << "p101.inf and the leftover";
      if (testing::Test::HasFailure()) throw std::runtime_error("failed");
    });
    EXPECT_EQ(program.End(), 0);
    for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry.path());
  }
}

// Two programs in one directory on a file system without locks: the second's start-up leaves the
// first one's open copy and its own dialog does not take it over, so the first gets its page back.
TEST_F(HeldFilesTest, WithoutLocksASecondStartUpLeavesTheFirstOnesCopy) {
  if (!LocksCanFail()) GTEST_SKIP() << "the kernel takes no seccomp filter here";
  TextPage theirs;
  theirs.Print("their page");
  const std::vector<std::uint8_t> shown(theirs.Bytes().begin(), theirs.Bytes().end());
  OtherProgram first(
      [&] {
        FailLocks(ENOLCK);
        theirs.Save("p101.$$$");
        theirs.Clear();
      },
      [&] {
        theirs.Restore("p101.$$$");
        if (!std::equal(shown.begin(), shown.end(), theirs.Bytes().begin())) throw std::runtime_error("page");
      });
  const std::string copy = ReadFile("p101.$$$");
  OtherProgram second([&] {
    FailLocks(ENOLCK);
    RemoveLeftoverFile("p101.$$$");
    TextPage ours;
    ours.Print("our page");
    EXPECT_EQ(FailureOf([&] { ours.Save("p101.$$$"); }).subject,
              "p101.$$$ (cannot be locked: another program may be using it)");
    if (testing::Test::HasFailure()) throw std::runtime_error("failed");
  });
  EXPECT_EQ(second.End(), 0);
  EXPECT_EQ(ReadFile("p101.$$$"), copy);
  EXPECT_EQ(first.End(), 0) << "the first program did not get its page back";
  EXPECT_FALSE(Exists("p101.$$$"));
}

}  // namespace
}  // namespace platform
