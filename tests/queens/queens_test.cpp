// Runs the built queens program and checks its whole trace.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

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

}  // namespace
