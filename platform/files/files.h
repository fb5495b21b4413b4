// Numbered sequential text files, file names as the programs write them, and file listing.
//
// Names: '\' separates directories as '/' does. A name that does not exist as given is matched
// case-insensitively, one component at a time, against the directories on disk (the translator
// upper-cases names; the data files are lower case).
//
// Printer ports: "LPT1:" to "LPT3:" (any case) open the device or file named by the environment
// variable P101_LPT1, P101_LPT2 or P101_LPT3; unset, they open /dev/lp0, /dev/lp1 or /dev/lp2,
// which are never created (a missing device fails with error 53).
//
// Every line written is handed to the operating system before the write returns, so nothing
// written is lost when the program ends at once. A line is written whole or not at all: a write
// that fails part-way cuts the file back to where the line began before the failure is raised
// (61 when there is no room or the file may grow no larger, 57 for any other failure, a pipe
// whose reader is gone included). A write never ends the process: the signals of a file past the
// size limit and of a pipe without reader are ignored from the first output opened on.
//
// Outputs open without waiting: a FIFO with no reader, or a device with nothing behind it, fails
// at once with 68. A write to an output that takes no data (its reader has stopped reading) waits
// a few seconds, then fails with 24; lines shorter than the pipe's buffer reach a pipe whole.
//
// Reading takes what the reader asks for, line by line, never the whole file; a line keeps at most
// its first kLongestLine bytes. Only a regular file can be read: any other name (a directory, a
// FIFO, a device) reads as a missing file.
//
// Every failure names the file as the program wrote it (RuntimeError::subject).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The longest line or field a read returns; the rest of it is skipped (QBasic's strings held at
// most this many characters).
inline constexpr std::size_t kLongestLine = 32767;

// Reads lines and fields from text held in memory or from an open file, which it reads a block
// at a time as the reads need it; the input side of a file slot.
class TextReader {
 public:
  explicit TextReader(std::string data) : buffer_(std::move(data)) {}
  // Takes over the descriptor and closes it. A failed read raises error 57.
  explicit TextReader(int descriptor) : descriptor_(descriptor) {}
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The characters up to the next CR or LF, without the line end; CR LF and LF CR are one line
  // end. At the end of the data before any character it fails with error 62.
  std::string ReadLine();
  // Leading blanks and tabs are skipped; a field that starts with '"' runs to the next '"' (not
  // part of it, line ends included); any other field runs to the next comma or line end, without
  // its trailing blanks and tabs; then everything up to and including the next comma or line end
  // is skipped. An empty line gives an empty field. At the end of the data before the field it
  // fails with error 62.
  std::string ReadField();
  bool AtEnd();

 private:
  // The next byte, or -1 at the end.
  int Peek();
  bool AtLineEnd();
  void SkipLineEnd();
  // Appends the bytes up to the first of the stops (or the end) to text, as far as the cap allows,
  // and moves past them.
  void TakeUntil(std::string_view stops, std::string& text);
  // Reads the next block once the buffer is used up; false at the end.
  bool Fill();

  std::string buffer_;
  std::size_t position_ = 0;
  int descriptor_ = -1;
};

// The path on disk for a name as the programs write it ('\' separators, any case). Components
// that exist as given are kept; the others are matched case-insensitively (an exact spelling wins,
// then the first in byte order); a component with no match, and all after it, stay as given.
std::string ResolvePath(std::string_view name);

// The device or file behind printer port "LPT1:".."LPT3:" (any case); empty for other names.
std::string PrinterDevice(std::string_view name);

// Names in the working directory, or the directory the pattern names, that match the last
// component of the pattern ('*' any run, '?' one character, case-insensitive), sorted, without
// directory part. "." and ".." never match. No match fails with error 53, a missing directory
// with 76.
std::vector<std::string> ListFiles(std::string_view pattern);

// Deletes a file: a missing file fails with error 53, a missing directory with 76, anything else
// that stops it with 75.
void DeleteFile(std::string_view name);

enum class FileMode { kInput, kOutput, kAppend };

class Files {
 public:
  Files();
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // Opens slot 1-255 (else error 52). A slot in use fails with 55, as does a file already open
  // in another slot unless both are for input. Input: a missing file, or a name that is no regular
  // file, fails with 53, a missing directory with 76. Output: the file is created or emptied.
  // Append: created when absent, written at its end. An output nobody takes now fails with 68. A
  // printer port opens for output or append only (input fails with 54). Other failures to open
  // raise 75.
  void Open(int number, std::string_view name, FileMode mode);
  bool IsOpen(int number) const;

  // Closing a slot that is not open is no failure.
  void Close(int number);
  void Close(std::initializer_list<int> numbers);
  void CloseAll();

  // Writes the text and CR LF, whole or not at all. Error 52 when the slot is not open, 54 when
  // it is open for input, 61, 57 or 24 when the write fails.
  void WriteLine(int number, std::string_view text);

  // Reading, as TextReader says. Error 52 when the slot is not open, 54 when it is open for
  // output or append.
  std::string ReadLine(int number);
  std::string ReadField(int number);
  // True when an input slot has nothing left. Error 52 when not open, 54 for output or append.
  bool AtEnd(int number);

 private:
  struct Slot;
  Slot& Used(int number);

  std::map<int, std::unique_ptr<Slot>> slots_;
};

}  // namespace platform
