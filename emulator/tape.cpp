// The paper tape: printing a tape line on the screen, the tape file and the printer; the red entry
// line; a fresh tape; the tape and debug files in the text editor; the debug file's lines.
#include <string>

#include "emulator/emulator.h"
#include "emulator/key_codes.h"
#include "platform/text/print_format.h"

namespace {

using platform::LineEnd;

// The paper spans screen columns 7 to 34, that is 28 cells, rows 1 to 12 hold the printed lines,
// and row 13 is the entry line, which PrintTapeLine draws when the ink is 4.
constexpr int kPaperFirstColumn = 7;
constexpr int kPaperLastColumn = 34;
constexpr int kLastPrintedRow = 12;
constexpr int kEntryRow = 13;
constexpr int kRedInk = 4;

char LowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The notation of the tape: a "/" step shows its letter in lower case ("B/+" as "b+"), the /♦
// line feed prints blank, and a supplied "M" before the operation is not shown.
void RewriteNotation(std::string& t) {
  // Kept as char arrays with an explicit length of 3, so each control code stays one byte beside
  // the blank and the slash.
  static constexpr char kSlashDiamond[] = {' ', '/', kDiamond};
  static constexpr char kSlashExchange[] = {' ', '/', kArrowUpDown};
  const std::string_view slash_diamond(kSlashDiamond, 3);
  const std::string_view slash_exchange(kSlashExchange, 3);

  const std::size_t slash = t.find('/');
  if (slash != std::string::npos && !EndsWith(t, slash_diamond) && !EndsWith(t, slash_exchange)) {
    // A "/" in first place has no letter before it.
    if (slash == 0) platform::Fail(platform::kIllegalFunctionCall);
    const char letter = LowerCase(t[slash - 1]);
    const char last = t.back();
    // The letter and the last character take the place of the slash and what follows it, and a
    // blank goes in front. For example "   B/+" (slash at 4) becomes "   " + " b+" = "    b+",
    // which keeps the same length of 6.
    t = t.substr(0, slash - 1) + ' ' + letter + last;
    // A "/" in last place is its own last character, one too many: the line still ends at the
    // paper's edge instead of drawing over the casing beside it.
    if (t.size() > static_cast<std::size_t>(kTapeWidth)) t.erase(0, t.size() - kTapeWidth);
  }
  // A blank, "/" and the diamond, the line feed, become three blanks, so the line prints empty.
  if (EndsWith(t, slash_diamond)) t.replace(t.size() - 3, 3, "   ");
  if (t.size() >= 27 && t[26] == 'M') t[26] = ' ';
}

// A tape or debug file removed from outside is as good as deleted: the fresh tape still opens.
void DeleteIfPresent(std::string_view name) {
  try {
    platform::DeleteFile(name);
  } catch (const platform::RuntimeError& failure) {
    // Only a missing file is passed over; any other failure, such as a missing directory, goes on
    // to the caller.
    if (failure.number != platform::kFileNotFound) throw;
  }
}

}  // namespace

void Emulator::SetTapeLine(std::string_view text) { machine_.TapeLine = RightAlign(text, kTapeWidth); }

void Emulator::PrintTapeLine(const std::string& line, int16_t no_advance, int16_t ink) {
  Machine& m = machine_;
  std::string t = line;
  // The notation is rewritten only outside program recording and program printing, where the lines
  // show the step text exactly as stored.
  if (m.RecordProgramOn != kTrue && m.PrintProgramOn != kTrue) RewriteNotation(t);

  page_.SetColours(ink, 7);
  // The red entry line is drawn in place on row 13 at the current TapeColumn. It does not scroll,
  // make a sound, or go to the tape or printer file, and it returns before the colours are set
  // back.
  if (ink == kRedInk) {
    page_.Locate(kEntryRow, m.TapeColumn);
    page_.Print(t);
    return;
  }

  // Each paper cell of rows 1 to 12 takes both of its bytes (the one at the offset and the next)
  // from the row below. Row 12 therefore takes the entry row, and is then blanked for the new
  // line.
  if (no_advance != kTrue) {
    for (int row = 1; row <= kLastPrintedRow; ++row) {
      for (int column = kPaperFirstColumn; column <= kPaperLastColumn; ++column) {
        const int to = platform::CellOffset(row, column);
        const int from = platform::CellOffset(row + 1, column);
        page_.WriteByte(to, page_.ReadByte(from));
        page_.WriteByte(to + 1, page_.ReadByte(from + 1));
      }
    }
    m.TapeColumn = kPaperFirstColumn;
    page_.Locate(kLastPrintedRow, kPaperFirstColumn);
    page_.Print(std::string(kTapeWidth, ' '));
  }

  // A blank line plays the line-feed sound. Any other line clicks once per character from its
  // first non-blank to its end, 0.1 s apart, and a beep stands in for each click when the sound
  // could not be opened (handle 0).
  if (m.SoundEnabled != kFalse) {
    const std::size_t first = t.find_first_not_of(' ');
    if (first == std::string::npos) {
      PlaySoundOrBeep("newLine.wav", false);
    } else {
      m.SoundHandle = static_cast<int32_t>(host_.SoundOpen("digitPrint.wav", "sync,vol"));
      for (std::size_t i = first; i < t.size(); ++i) {
        if (m.SoundHandle == 0) {
          host_.Beep();
        } else {
          host_.SoundPlay(m.SoundHandle);
          host_.Delay(0.1);
        }
      }
      host_.SoundClose(m.SoundHandle);
    }
  }

  // After an advance TapeColumn is kPaperFirstColumn; with no_advance set the line prints over row
  // 12 at whatever column was left.
  page_.Locate(kLastPrintedRow, m.TapeColumn);
  page_.Print(t);

  // The tape file always receives the line, and the printer file only when an external printer is
  // set.
  WriteRunLine(kTapeFile, t);
  if (m.ExternalPrinter != kFalse) WriteRunLine(kPrinterFile, t);
  page_.SetColours(7, 0);
}

void Emulator::ClearPaper() {
  page_.SetColours(0, 7);
  // Row 13 is included, so the entry line is cleared along with the printed rows.
  for (int row = 1; row <= kEntryRow; ++row) {
    page_.Locate(row, kPaperFirstColumn);
    page_.Print(std::string(kTapeWidth, ' '));
  }
  page_.SetColours(7, 0);
}

void Emulator::ResetTape(int16_t no_debug) {
  // Both files are closed before they are deleted, and reopening them for append afterwards starts
  // them empty. With no_debug set, the debug file stays closed here and is neither deleted nor
  // reopened.
  files_.Close({kTapeFile, kDebugFile});
  MouseFunction(2);
  WithMenuRowMarked(7, [&] {
    BusyWait(0.4f);
    DeleteIfPresent(kTapeFileName);
    if (no_debug != kTrue) DeleteIfPresent(kDebugFileName);
    ClearPaper();
    PaintAttributes(7, 7, 61, 77, 113);
    MouseFunction(1);
    host_.Beep();
    ReopenRunFile(kTapeFile);
    if (no_debug != kTrue) ReopenRunFile(kDebugFile);
  });
}

void Emulator::ViewTapeFiles(int16_t no_debug) {
  // The run files are closed so the editor sees every line written so far; closing_steps restores
  // the saved screen and reopens them for append.
  files_.Close({kTapeFile, kDebugFile});
  MouseFunction(2);
  WithMenuRowMarked(6, [&] {
    BusyWait(0.4f);
    page_.Save(kScreenCopy);
    const auto closing_steps = [&] {
      page_.Restore(kScreenCopy);
      PaintAttributes(6, 6, 61, 77, 113);
      MouseFunction(1);
      ReopenRunFile(kTapeFile);
      if (no_debug != kTrue) ReopenRunFile(kDebugFile);
    };
    if (no_debug != kTrue) {
      RunEditor({kTapeFileName, kDebugFileName}, closing_steps);
    } else {
      RunEditor({kTapeFileName}, closing_steps);
    }
  });
}

void Emulator::RunEditor(std::initializer_list<std::string_view> files,
                         const std::function<void()>& closing_steps) {
  // Each file opens in notepad in turn, and a failure names the command. Both the clean-up given
  // to WithCleanUp and the normal path end with closing_steps.
  platform::WithCleanUp(
      [&] {
        for (std::string_view file : files) {
          platform::Concerning("notepad " + std::string(file), [&] { host_.RunCommand("notepad", file); });
        }
      },
      [&] {
        host_.Beep();
        closing_steps();
      });
  closing_steps();
}

void Emulator::ExecutionTrace() {
  const Machine& m = machine_;
  // One debug line per step: the instruction pointer through the mask "###", an arrow, the fetched
  // step padded to 4, two blanks, then A and M right-justified in 25 columns each and R in 30.
  const std::string line = platform::FormatNumberMask("###", m.InstructionPointer) + " --> " +
                           LeftJustify(m.FetchedStep, 4) + "  " + RightJustify(m.RegisterSet[kRegA], 25) +
                           RightJustify(m.RegisterSet[kRegM], 25) + RightJustify(m.RegisterSet[kRegR], 30);
  WriteRunLine(kDebugFile, line);
}

void Emulator::WriteErrorLine() {
  WriteRunLine(kDebugFile, "Errore:" + platform::NumberText(machine_.ErrorState));
}

bool Emulator::IsRunFile(int number) const {
  // Tape is always in use. Debug is in use unless NoDebug is kTrue, and the printer only when
  // ExternalPrinter is exactly kTrue. Any other number never is.
  switch (number) {
    case kTapeFile:
      return true;
    case kDebugFile:
      return machine_.NoDebug != kTrue;
    case kPrinterFile:
      return machine_.ExternalPrinter == kTrue;
    default:
      return false;
  }
}

std::string Emulator::RunFileName(int number) const {
  if (number == kTapeFile) return std::string(kTapeFileName);
  if (number == kDebugFile) return std::string(kDebugFileName);
  // For example, a PrinterPort of "1" gives "LPT1:", which Files::Open sends to a printer device
  // instead of a plain file.
  return "LPT" + machine_.PrinterPort + ":";
}

void Emulator::ReopenRunFile(int number) {
  // Opened for append so lines keep adding up. The clean-up records the number in failed_open_,
  // and ReopenRunFiles skips that number on its next pass.
  platform::WithCleanUp([&] { files_.Open(number, RunFileName(number), platform::FileMode::kAppend); },
                        [&] { failed_open_ = number; });
}

void Emulator::ReopenRunFiles() {
  if (run_files_opened_) {
    for (int number : {kTapeFile, kDebugFile, kPrinterFile}) {
      // Skips files not in use, files already open, and the one whose open just failed. Each other
      // failure is logged rather than thrown, so one unusable output does not stop the rest.
      if (!IsRunFile(number) || files_.IsOpen(number) || number == failed_open_) continue;
      try {
        ReopenRunFile(number);
      } catch (const platform::RuntimeError& failure) {
        failure_log_.Report(failure);
      }
    }
  }
  // Cleared on every call, so a file skipped once is tried again next time.
  failed_open_ = 0;
}

void Emulator::WriteRunLine(int number, std::string_view line) {
  // A file closed by ResetTape or ViewTapeFiles is reopened here on the first line written to it.
  if (!files_.IsOpen(number)) ReopenRunFile(number);
  files_.WriteLine(number, line);
}
