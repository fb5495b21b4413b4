// Runs the built queens program and checks its whole trace, and how it ends when the trace cannot
// be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/temp_directory.h"

namespace {

struct QueensRun {
  std::vector<std::string> lines;
  int exit_status = -1;
};

QueensRun RunQueens() {
  QueensRun run;
  FILE* pipe = popen(QUEENS_BINARY, "r");
  if (pipe == nullptr) return run;
  std::string line;
  std::array<char, 4096> chunk{};
  size_t got = 0;
  while ((got = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
    for (size_t k = 0; k < got; ++k) {
      if (chunk[k] == '\n') {
        run.lines.push_back(line);
        line.clear();
      } else {
        line += chunk[k];
      }
    }
  }
  EXPECT_TRUE(line.empty()) << "output does not end with a line feed";
  int status = pclose(pipe);
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  return run;
}

const QueensRun& Trace() {
  static const QueensRun run = RunQueens();
  return run;
}

std::string TraceText() {
  std::string text;
  for (const std::string& line : Trace().lines) text += line + '\n';
  return text;
}

std::string ReadAll(int descriptor) {
  std::string text;
  std::array<char, 65536> chunk{};
  ssize_t got = 0;
  while ((got = read(descriptor, chunk.data(), chunk.size())) > 0) text.append(chunk.data(), got);
  return text;
}

struct Ending {
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string error_text;
};

// Runs queens with the descriptor as its standard output (closed for -1), after the child has
// prepared itself (the test's own descriptors are opened close-on-exec); every signal starts at its default
// action unless prepare changes it. The reader, when given, runs in the test while queens runs.
Ending RunQueensInto(int output, const std::function<void()>& prepare,
                     const std::function<void()>& reader = nullptr) {
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    for (int signal : {SIGPIPE, SIGXFSZ}) std::signal(signal, SIG_DFL);
    if (output >= 0) {
      dup2(output, STDOUT_FILENO);
    } else {
      close(STDOUT_FILENO);
    }
    dup2(errors[1], STDERR_FILENO);
    close(errors[0]);
    prepare();
    execl(QUEENS_BINARY, "queens", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(errors[1]);
  if (output >= 0) close(output);
  std::string error_text;
  std::thread error_reader([&] { error_text = ReadAll(errors[0]); });
  if (reader) reader();
  int status = 0;
  waitpid(child, &status, 0);
  error_reader.join();
  close(errors[0]);
  Ending ending;
  if (WIFEXITED(status)) ending.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  ending.error_text = error_text;
  return ending;
}

std::string KindOf(const std::string& line) {
  size_t colon = line.find(':');
  return colon == std::string::npos ? line : line.substr(0, colon);
}

// Rows of the eight columns from a printed solution board; a board of seven
// digits stands for column 1 in row 0.
std::vector<int> RowsOf(long board) {
  std::vector<int> rows(8, 0);
  for (int column = 7; column >= 0; --column) {
    rows[column] = static_cast<int>(board % 10);
    board /= 10;
  }
  EXPECT_EQ(board, 0);
  return rows;
}

bool IsValidPlacement(const std::vector<int>& rows) {
  for (int a = 0; a < 8; ++a) {
    if (rows[a] < 0 || rows[a] > 7) return false;
    for (int b = a + 1; b < 8; ++b) {
      if (rows[a] == rows[b] || std::abs(rows[a] - rows[b]) == b - a) return false;
    }
  }
  return true;
}

TEST(Queens, LineCountsPerKind) {
  const QueensRun& run = Trace();
  EXPECT_EQ(run.lines.size(), 79857u);
  std::map<std::string, int> counts;
  for (const std::string& line : run.lines) ++counts[KindOf(line)];
  const std::map<std::string, int> expected = {
      {"Next j", 42338},     {"Check column", 17685},   {"Next row", 15720},
      {"Next column", 2057}, {"Previous column", 1965}, {"Solution", 92},
  };
  EXPECT_EQ(counts, expected);
}

TEST(Queens, StartAndEnd) {
  const QueensRun& run = Trace();
  ASSERT_GE(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[0], "Next column: Board = 0, i = 0");
  EXPECT_EQ(run.lines[1], "Check column: Board = 0, i = 1, rowi = 0, row1_j = 0");
  EXPECT_EQ(run.lines[2], "Next j: Board = 0, i = 1, j = 1");
  EXPECT_EQ(run.lines.back(), "Previous column: Board = 8, i = 1");
  EXPECT_EQ(run.exit_status, 0);
}

TEST(Queens, SolutionsAreTheNinetyTwoPlacements) {
  const QueensRun& run = Trace();
  std::vector<long> boards;
  for (size_t k = 0; k < run.lines.size(); ++k) {
    long board = 0;
    if (std::sscanf(run.lines[k].c_str(), "Solution: %ld", &board) != 1) continue;
    ASSERT_GT(k, 0u);
    EXPECT_EQ(run.lines[k - 1], "Next column: Board = " + std::to_string(board) + ", i = 8");
    EXPECT_TRUE(IsValidPlacement(RowsOf(board))) << board;
    boards.push_back(board);
  }
  ASSERT_EQ(boards.size(), 92u);
  EXPECT_EQ(boards.front(), 4752613);  // rows 0 4 7 5 2 6 1 3
  EXPECT_EQ(boards.back(), 73025164);
  EXPECT_EQ(std::set<long>(boards.begin(), boards.end()).size(), 92u);

  // Independent count over all row permutations, to be sure none is missing.
  int placements = 0;
  std::vector<int> rows = {0, 1, 2, 3, 4, 5, 6, 7};
  do {
    if (IsValidPlacement(rows)) ++placements;
  } while (std::next_permutation(rows.begin(), rows.end()));
  EXPECT_EQ(placements, 92);
}

TEST(Queens, LargestBoardFitsEightDigits) {
  long largest = 0;
  for (const std::string& line : Trace().lines) {
    size_t at = line.find("Board = ");
    if (at == std::string::npos) continue;
    largest = std::max(largest, std::atol(line.c_str() + at + 8));
  }
  EXPECT_EQ(largest, 75316428);
}

// A write that fails ends the program with one line and status 1; what was written before stays.
TEST(QueensOutput, AFailedWriteIsReported) {
  test_support::TempDirectory directory;
  const std::string limited_file = (directory.Path() / "trace.txt").string();
  constexpr rlim_t kLimit = 100000;
  struct Case {
    const char* name;
    std::function<int()> open_output;
    std::function<void()> prepare;
    std::string error_text;
  };
  const std::vector<Case> cases = {
      {"full device", [] { return open("/dev/full", O_WRONLY | O_CLOEXEC); }, [] {},
       "queens: standard output: No space left on device\n"},
      {"closed standard output", [] { return -1; }, [] {}, "queens: standard output: Bad file descriptor\n"},
      {"file past the size limit",
       [&] { return open(limited_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); },
       [] {
         rlimit limit{kLimit, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       "queens: standard output: File too large\n"},
  };
  for (const Case& c : cases) {
    Ending ending = RunQueensInto(c.open_output(), c.prepare);
    EXPECT_EQ(ending.signal, 0) << c.name;
    EXPECT_EQ(ending.exit_status, 1) << c.name;
    EXPECT_EQ(ending.error_text, c.error_text) << c.name;
  }
  EXPECT_EQ(test_support::ReadFile(limited_file), TraceText().substr(0, kLimit));
}

// A reader that stops early ends the program quietly by SIGPIPE, as it ends any filter, also when
// the program started with that signal ignored or blocked.
TEST(QueensOutput, AReaderThatStopsEarlyEndsItQuietly) {
  const std::vector<std::pair<const char*, std::function<void()>>> starts = {
      {"default", [] {}},
      {"ignored", [] { std::signal(SIGPIPE, SIG_IGN); }},
      {"blocked",
       [] {
         sigset_t pipe_signal;
         sigemptyset(&pipe_signal);
         sigaddset(&pipe_signal, SIGPIPE);
         sigprocmask(SIG_BLOCK, &pipe_signal, nullptr);
       }},
  };
  for (const auto& [name, prepare] : starts) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    std::string head;
    Ending ending = RunQueensInto(ends[1], prepare, [&] {
      head.resize(100);
      head.resize(std::max<ssize_t>(read(ends[0], head.data(), head.size()), 0));
      close(ends[0]);
    });
    EXPECT_EQ(head, TraceText().substr(0, head.size())) << name;
    EXPECT_EQ(ending.signal, SIGPIPE) << name;
    EXPECT_EQ(ending.error_text, "") << name;
  }
}

// A pipe opened without blocking that is full makes the program wait, not fail: the reader gets
// the whole trace.
TEST(QueensOutput, APipeThatDoesNotBlockGetsTheWholeTrace) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  std::string text;
  Ending ending = RunQueensInto(
      ends[1], [] {},
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        text = ReadAll(ends[0]);
        close(ends[0]);
      });
  EXPECT_EQ(ending.exit_status, 0);
  EXPECT_EQ(ending.error_text, "");
  EXPECT_TRUE(text == TraceText()) << text.size() << " bytes";
}

}  // namespace
