// The real TERVALO under faults that real machines have, started as from a shell (every signal at
// its default action): a file-size limit, a print script on a FIFO that stops, a FIFO with no
// reader at start-up, and a file system that fills while a program runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "emulator/key_codes.h"
#include "jpeg_files.h"
#include "support/files.h"
#include "support/small_file_system.h"
#include "tervalo_window.h"

namespace {

using namespace window_test;
using test_support::ReadCrLfLines;
using test_support::ReadFile;
using test_support::SmallFileSystem;
using test_support::WriteFile;

std::string Line(const std::string& text) { return std::string(28 - text.size(), ' ') + text; }

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class TervaloFaults : public TervaloWindowTest {
 protected:
  void SetUp() override {
    TervaloWindowTest::SetUp();
    WriteFile(directory.Path() / "p101.inf", " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
  }

  // Clicks the key and gives it the executor's pause and some room.
  void Press(char code, int button = 1) {
    ClickCell(Cell(Map::kCalculator, code), button);
    std::this_thread::sleep_for(600ms);
  }

  // Powers off and expects the program to end normally: it was alive all along.
  void PowerOff() {
    Press('O');
    EXPECT_EQ(tervalo->Wait(), std::optional<int>(0)) << Errors();
  }

  bool ErrorsSay(const std::string& line) {
    return Eventually([&] { return Errors().find(line + "\n") != std::string::npos; });
  }
};

// `ulimit -f 4` before starting: the tape line that would pass the limit fails as a full disk
// (the signal of the limit would end the program), and is cut back off the file.
TEST_F(TervaloFaults, AFileSizeLimitFailsTheLineInsteadOfEndingTheProgram) {
  const std::string earlier = [] {
    std::string lines;
    for (int i = 0; i < 136; ++i) lines += Line("1  +") + "\r\n";
    return lines;
  }();
  ASSERT_EQ(earlier.size(), 4096u - 16u);
  WriteFile(directory.Path() / "p101tape.prn", earlier);
  Launch({}, {}, {"prlimit", "--fsize=4096", "--"});
  Press('t');
  Press('1');
  Press('+');
  EXPECT_TRUE(ErrorsSay("TERVALO: error 61 (Disk full): p101tape.prn")) << Errors();
  EXPECT_EQ(ReadFile(directory.Path() / "p101tape.prn"), earlier);
  PowerOff();
}

// A print script on a FIFO: lines reach it while it reads; once it has ended, a line fails as a
// device error (the signal of a pipe without reader would end the program) and the keys go on.
TEST_F(TervaloFaults, APrinterFifoWhoseReaderEndsFailsTheLine) {
  const std::filesystem::path fifo = directory.Path() / "printer.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Not inherited by the program, which would then be a reader itself.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  Launch({{"P101_LPT1", fifo.string()}}, {"/PRINTER1"});
  Press('t');
  Press('1');
  Press('+');
  std::string printed;
  ASSERT_TRUE(Eventually([&] {
    char buffer[256];
    const ssize_t got = read(reader, buffer, sizeof buffer);
    if (got > 0) printed.append(buffer, static_cast<std::size_t>(got));
    return printed.find("\r\n") != std::string::npos;
  }));
  EXPECT_EQ(printed, Line("1  +") + "\r\n");

  close(reader);
  Press('2');
  Press('+');
  EXPECT_TRUE(ErrorsSay("TERVALO: error 57 (Device I/O error): LPT1: (" + fifo.string() + ")")) << Errors();
  EXPECT_EQ(ReadCrLfLines(directory.Path() / "p101tape.prn"),
            (std::vector<std::string>{Line("1  +"), Line("2  +")}))
      << "the tape file still gets every line";
  PowerOff();
}

// A FIFO that nobody reads yet as the tape or debug file: start-up fails at that step at once
// instead of waiting in open(), and closing the window ends the program.
TEST_F(TervaloFaults, AFifoWithoutReaderFailsStartUpAndTheWindowCloses) {
  for (const char* file : {"p101tape.prn", "p101dbg.prn"}) {
    SCOPED_TRACE(file);
    std::filesystem::remove(directory.Path() / "p101tape.prn");
    std::filesystem::remove(errors);
    ASSERT_EQ(mkfifo((directory.Path() / file).c_str(), 0644), 0);
    Start();
    EXPECT_TRUE(ErrorsSay(std::string("TERVALO: error 68 (Device unavailable): ") + file)) << Errors();
    RequestClose(window);
    EXPECT_EQ(tervalo->Wait(10s), std::optional<int>(0)) << Errors();
    std::filesystem::remove(directory.Path() / file);
  }
}

// Started with standard streams closed, as some launchers and cron lines start programs: the
// missing card's failure line goes nowhere and nothing else changes. Left closed, their numbers
// went to the X connection (the line froze the window) or to the tape file (the line was in it).
TEST_F(TervaloFaults, ClosedStandardStreamsTakeNoFilesPlace) {
  for (const char* closing : {"2>&-", ">&- 2>&-"}) {
    SCOPED_TRACE(closing);
    std::filesystem::remove(directory.Path() / "p101tape.prn");
    Launch({}, {}, {"/bin/sh", "-c", std::string("exec \"$@\" ") + closing, "sh"});
    Press('t');
    const Image keyboard = Still();
    Press(';');  // the card slot
    ClickCell(Cell(Map::kKeypad, '7'));
    const Image keypad = Still();
    ClickCell(Cell(Map::kKeypad, 'R'));
    ASSERT_TRUE(Eventually([&] { return !SameImage(Screenshot(window), keypad); })) << "no missing card";
    Still();
    ClickCell({14, 52});  // the X of the dialog
    ASSERT_TRUE(Eventually([&] { return SameImage(Screenshot(window), keyboard); })) << "the window froze";
    Press('1');
    Press('+');
    PowerOff();
    EXPECT_EQ(ReadFile(directory.Path() / "p101tape.prn"), Line("1  +") + "\r\n");
  }
}

// `prlimit --fsize=10` with standard error to a file and no start-up picture: the picture's failure
// line, written before the program opens any file, passes the limit. The write fails (its first
// ten bytes are in the file) instead of ending the program with SIGXFSZ.
TEST_F(TervaloFaults, AFileSizeLimitOnStandardErrorEndsNothing) {
  std::filesystem::remove(directory.Path() / "intro.jpg");
  Start({}, {}, {"prlimit", "--fsize=10", "--"});
  ASSERT_TRUE(Eventually([&] { return Errors() == "TERVALO: e"; })) << Errors();
  RequestClose(window);
  EXPECT_EQ(tervalo->Wait(10s), std::optional<int>(0)) << "killed by the limit's signal";
}

// The peak of a process's address space in bytes.
std::size_t AddressSpacePeak(pid_t pid) {
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("VmPeak:");
  return at == std::string::npos ? 0 : std::stoul(status.substr(at + 7)) * 1024;
}

// Memory that cannot be had is error 7 with its failure line, never an abort. The address space is
// limited to the peak of a start-up with the usual picture and 200 MB more; a picture of 8192 x 4096
// pixels, within the size limits, needs 128 MiB for its decoded pixels and as much again for their
// copy. Start-up ends at the picture, and the window goes on.
TEST_F(TervaloFaults, MemoryThatCannotBeHadIsError7) {
  Launch();
  const std::size_t peak = AddressSpacePeak(tervalo->Pid());
  ASSERT_GT(peak, 0u);
  RequestClose(window);
  ASSERT_EQ(tervalo->Wait(10s), std::optional<int>(0));

  const std::string usual = ReadFile(directory.Path() / "intro.jpg");
  const std::vector<std::uint8_t> large =
      picture_test::DeclaringSize(std::vector<std::uint8_t>(usual.begin(), usual.end()), 8192, 4096);
  WriteFile(directory.Path() / "intro.jpg", std::string(large.begin(), large.end()));
  Start({}, {}, {"prlimit", "--as=" + std::to_string(peak + 200'000'000), "--"});
  ASSERT_TRUE(ErrorsSay("TERVALO: error 7 (Out of memory): intro.jpg")) << Errors();
  RequestClose(window);
  EXPECT_EQ(tervalo->Wait(10s), std::optional<int>(0)) << Errors();
  EXPECT_EQ(Errors(), "TERVALO: error 7 (Out of memory): intro.jpg\n");
}

// A file made unchangeable (chattr +i) while the test lives; needs a file system that takes the
// attribute and the right to set it. Made() says whether it was had.
class Unchangeable {
 public:
  explicit Unchangeable(const std::filesystem::path& file) : file_(file) {
    made_ = std::system(("chattr +i '" + file_.string() + "' 2>/dev/null").c_str()) == 0;
  }
  ~Unchangeable() { Remove(); }
  Unchangeable(const Unchangeable&) = delete;
  Unchangeable& operator=(const Unchangeable&) = delete;
  bool Made() const { return made_; }
  void Remove() {
    if (made_) made_ = std::system(("chattr -i '" + file_.string() + "'").c_str()) != 0;
  }

 private:
  std::filesystem::path file_;
  bool made_ = false;
};

// Power-off that cannot replace p101.inf: the machine stays on, and its tape and debug files are
// open again, so that once the fault is gone a key's line reaches the tape, a traced step the debug
// file, and power-off ends the program.
TEST_F(TervaloFaults, APowerOffThatFailsKeepsTheTapeAndTheTraceGoing) {
  Unchangeable configuration(directory.Path() / "p101.inf");
  if (!configuration.Made()) GTEST_SKIP() << "chattr +i is not possible here";
  Launch();
  Press('t');
  Press('d');
  Press('O');
  ASSERT_TRUE(ErrorsSay("TERVALO: error 75 (Path/File access error): p101.inf")) << Errors();

  configuration.Remove();
  ASSERT_FALSE(configuration.Made());
  // Record AV and +, then V runs the +: one trace line.
  Press('r');
  for (char code : std::string("AV+")) Press(code);
  Press('r');
  Press('V');
  Press('1');
  Press('+');
  ASSERT_TRUE(Eventually([&] {
    const auto tape = ReadCrLfLines(directory.Path() / "p101tape.prn");
    return !tape.empty() && tape.back() == Line("1  +");
  })) << Errors();
  const auto trace = ReadCrLfLines(directory.Path() / "p101dbg.prn");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().substr(0, 10), "  2 --> + ");
  PowerOff();
  EXPECT_EQ(ReadFile(directory.Path() / "p101.inf"), " 1 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
  EXPECT_EQ(Errors(), "TERVALO: error 75 (Path/File access error): p101.inf\n");
}

// The debug trace, on a file system that fills, of an endless program (about 8 MB of trace a
// second): the run stops at the failing step with one failure line instead of spinning on it,
// and the keys act again.
TEST_F(TervaloFaults, ADiskThatFillsDuringARunStopsTheRun) {
  TempDirectory mount_point{"p101-small-disk"};
  test_support::SmallFileSystem disk(mount_point.Path() / "disk", "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  std::filesystem::create_symlink(mount_point.Path() / "disk" / "p101dbg.prn",
                                  directory.Path() / "p101dbg.prn");

  Launch();
  Press('t');
  // Record AV, +, V: a loop that adds M to A for ever; then start it at its V.
  Press('r');
  for (char code : std::string("AV+V")) Press(code);
  Press('r');
  Press('1');
  Press('S');
  ASSERT_TRUE(ErrorsSay("TERVALO: error 61 (Disk full): p101dbg.prn")) << Errors();

  // Stopped: a key acts, and nothing more is written to standard error.
  Press('A');
  Press(kDiamond);
  ASSERT_TRUE(Eventually([&] {
    const auto tape = ReadCrLfLines(directory.Path() / "p101tape.prn");
    return !tape.empty() && tape.back().ends_with(std::string("A") + kDiamond);
  }));
  PowerOff();
  EXPECT_EQ(Count(Errors(), "\n"), 1u) << Errors();
  const std::string trace = ReadFile(directory.Path() / "p101dbg.prn");
  EXPECT_GT(trace.size(), 32768u);
  EXPECT_TRUE(trace.ends_with("\r\n")) << "whole lines only";
}

// p101.inf kept (through a link) on a file system with no inode left: power-off cannot create the
// new file beside it, writes the settings in place and ends the program.
TEST_F(TervaloFaults, PowerOffOnADiskWithoutInodesWritesTheConfigurationInPlace) {
  TempDirectory mount_point{"p101-small-disk"};
  const std::filesystem::path disk_path = mount_point.Path() / "disk";
  test_support::SmallFileSystem disk(disk_path, "size=1m,nr_inodes=16");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  WriteFile(disk_path / "p101.inf", " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
  std::filesystem::remove(directory.Path() / "p101.inf");
  std::filesystem::create_symlink(disk_path / "p101.inf", directory.Path() / "p101.inf");
  ASSERT_GT(disk.UseUpInodes(), 0);

  Launch();
  Press('t');
  Press('k');
  PowerOff();
  EXPECT_EQ(ReadFile(disk_path / "p101.inf"), " 2 \r\nOFF\r\nOFF\r\nLOCK\r\n");
  EXPECT_EQ(Errors(), "");
}

}  // namespace
