// Two programs in one directory: a file that a running program holds (its open screen copy, the
// new configuration it is writing) is neither removed by another's start-up nor overwritten by
// another's save; what no program holds any more is a leftover.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/files.h"
#include "platform/files/replacement.h"
#include "platform/runtime_error.h"
#include "platform/text/text_page.h"
#include "support.h"

namespace platform {
namespace {

using platform_test::ErrorOf;
using platform_test::TempDirTest;
using test_support::ReadFile;
using test_support::WriteFile;

// Another program, a child process: it does its part, then lives on (holding what it holds) until
// the object ends. Exit status 0 when its part did not fail.
class OtherProgram {
 public:
  explicit OtherProgram(const std::function<void()>& part) {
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

class HeldFilesTest : public TempDirTest {
 protected:
  static bool Exists(const char* name) { return std::filesystem::exists(name); }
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
  loaded.Load("p101.$$$");
  EXPECT_TRUE(std::equal(page.Bytes().begin(), page.Bytes().end(), loaded.Bytes().begin()));
  std::filesystem::remove("p101.$$$");
  page.Save("p101.$$$");
  DeleteFile("p101.$$$");
  EXPECT_FALSE(Exists("p101.$$$"));

  page.Save("p101.$$$");
  DeleteFile("p101.$$$");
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
                    page.Load("p101.$$$");
                    DeleteFile("p101.$$$");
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

}  // namespace
}  // namespace platform
