/*
 * Runs the translator's screen dialogue around Translation. Run calls StartUp once, then repeats
 * Dialogue until it returns true. An empty answer or a finished translation ends the program,
 * while "*" or a refused name asks again. Each platform::RuntimeError from StartUp or Dialogue
 * goes through HandleError to FileErrorHandler. A file-not-found error there shows the message bar
 * and lets the loop go on, and any other error ends it. Translate resets the error grid that
 * ReportUntranslated fills.
 */
#include "translator/dialogue.h"

#include "platform/runtime_error.h"

namespace translator {

namespace {

constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kLightGrey = 7;
constexpr int kYellow = 14;

constexpr int kMessageRow = 23;
constexpr int kLastRowOfScreen = 25;
constexpr int kFirstErrorRow = 8;
constexpr int kFirstErrorColumn = 3;
constexpr int kLastErrorColumn = 75;

constexpr char kVertical = '\xB3';
constexpr char kHorizontal = '\xC4';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';

// Only the ASCII letters a to z change, so "prog.txt" becomes "PROG.TXT" and bytes above 127 stay
// as typed.
std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

// Examples: "PROG.TXT" gives "PROG.BAS", "A.B.C" gives "A.BAS" and "NOEXT" gives "NOEXT.BAS";
// ".TXT" has its point at index 0, so it gives ".TXT.BAS".
std::string OutputName(const std::string& listing_name) {
  const std::size_t point = listing_name.find('.');
  const std::string stem =
      (point != std::string::npos && point >= 1) ? listing_name.substr(0, point) : listing_name;
  return stem + ".BAS";
}

TranslatorProgram::TranslatorProgram(platform::Host& host, platform::Files& files)
    : host_(host), page_(host.Page()), files_(files), translation_(files) {}

// If the handler survives a StartUp failure, the dialogue loop still runs. An exception that is
// not a platform::RuntimeError leaves Run without ProgramEnd.
void TranslatorProgram::Run() {
  bool ended = false;
  try {
    platform::OutOfMemoryAsFailure([&] { StartUp(); });
  } catch (const platform::RuntimeError& error) {
    ended = !HandleError(error);
  }
  while (!ended) {
    try {
      ended = platform::OutOfMemoryAsFailure([&] { return Dialogue(); });
    } catch (const platform::RuntimeError& error) {
      ended = !HandleError(error);
    }
  }
  ProgramEnd();
}

bool TranslatorProgram::HandleError(const platform::RuntimeError& failure) {
  failure_log_.Report(failure);
  try {
    return platform::OutOfMemoryAsFailure([&] { return FileErrorHandler(failure.number); });
  } catch (const platform::RuntimeError& error) {
    // The handler could not show its message: end as after any other error.
    failure_log_.Report(error);
    return false;
  }
}

void TranslatorProgram::StartUp() {
  host_.SetTitle(kWindowTitle);
  const std::string font = host_.Environment("SYSTEMROOT") + "\\Fonts\\cour.ttf";
  try {
    host_.LoadFont(font, 20, "monospace,bold");
  } catch (const platform::RuntimeError&) {
    // A font that cannot be had, missing file included, ends the program: the "not found" bar and
    // the dialogue again are for the listing, the table and the libraries only.
    platform::Fail(platform::kIllegalFunctionCall, font);
  }
  // A missing table is a file-not-found failure, so the bar is shown and the dialogue runs without
  // keys; every entry not starting with ":" is then written as the not-found line.
  platform::Concerning(kTableFile, [&] { translation_.LoadTranslationTable(); });
  page_.SetColours(kLightGrey, kBlue);
  page_.Clear();
}

bool TranslatorProgram::Dialogue() {
  page_.SetColours(kBlack, kLightGrey);
  // 26 blanks, the 29-character title and 25 blanks make exactly 80 cells, one full row.
  page_.Print(std::string(26, ' ') + " Traduttore da P101 a QB 4.5 " + std::string(25, ' '));
  page_.SetColours(kLightGrey, kBlue);
  DrawFrame();
  page_.Locate(4, 3);
  const std::string answer = UpperCase(host_.LineInput(kPrompt));
  if (answer == "*") {
    ShowListingFiles();
    return false;
  }
  if (answer.empty()) {
    page_.Clear();
    return true;
  }
  // A name without a point gets ".TXT", so "PROG" becomes "PROG.TXT"; a name with any point is
  // used unchanged.
  const std::string listing_name = answer.find('.') == std::string::npos ? answer + ".TXT" : answer;
  if (OutputName(listing_name) == listing_name) {
    // The translation would replace its own listing: refused, and the question asked again.
    MessageBar(kOutputIsListing);
    page_.Locate(1, 1);
    return false;
  }
  Translate(listing_name);
  return true;
}

void TranslatorProgram::DrawFrame() {
  // The two side cells and 78 blanks make an 80-cell row; rows 2 to 24 get one each, then the
  // border goes on row 25.
  const std::string side = kVertical + std::string(78, ' ') + kVertical;
  for (int row = 2; row < kLastRowOfScreen; ++row) {
    page_.Locate(row, 1);
    page_.Print(side);
  }
  DrawBottomBorder();
}

void TranslatorProgram::DrawBottomBorder() {
  page_.Locate(kLastRowOfScreen, 1);
  page_.Print(kBottomLeft + std::string(78, kHorizontal) + kBottomRight);
}

void TranslatorProgram::ShowListingFiles() {
  page_.SetColours(kYellow, kBlack);
  page_.SetTextWindow(6, 20);
  page_.Clear();
  page_.PrintList(platform::ListFiles("*.TXT"));
  page_.ResetTextWindow();
  page_.SetColours(kLightGrey, kBlue);
  DrawBottomBorder();
  WaitKey();
  page_.Locate(1, 1);
}

void TranslatorProgram::Translate(std::string listing_name) {
  platform::Concerning(listing_name, [&] { translation_.ReadListing(listing_name); });
  page_.Locate(6, 3);
  page_.Print("Numero passi : ");
  page_.PrintNumber(translation_.StepCount(), platform::LineEnd::kEnd);
  // The grid and count restart for each translation, so one that follows a failed one begins at
  // row 8, column 3 with a count of zero.
  error_row_ = kFirstErrorRow;
  error_column_ = kFirstErrorColumn;
  error_count_ = 0;
  const std::string output_name = OutputName(listing_name);
  platform::Concerning(output_name, [&] {
    translation_.WriteTranslation(output_name, [this](int step) { ReportUntranslated(step); });
  });
  // The total goes on row 23 only when at least one step was reported.
  if (error_count_ != 0) {
    page_.Locate(kMessageRow, 3);
    page_.Print("Trovati");
    page_.PrintNumber(error_count_);
    page_.Print("errori.", platform::LineEnd::kEnd);
  }
}

void TranslatorProgram::ReportUntranslated(int step) {
  // Each number takes 4 cells, so a row holds the columns 3, 7, ... 75, which is 19 numbers. The
  // next would start at 79, past 75, so it moves to column 3 of the next row.
  if (error_column_ > kLastErrorColumn) {
    ++error_row_;
    error_column_ = kFirstErrorColumn;
  }
  page_.Locate(error_row_, error_column_);
  page_.PrintNumberMask("### ", step);
  error_column_ += 4;
  ++error_count_;
}

void TranslatorProgram::WaitKey() { host_.WaitKey(); }

bool TranslatorProgram::FileErrorHandler(int number) {
  // Any error other than file-not-found beeps, clears the page and returns false, which ends the
  // program.
  if (number != platform::kFileNotFound) {
    host_.Beep();
    page_.Clear();
    return false;
  }
  // A failed library copy leaves the output open; close it so the next translation can create its file.
  files_.Close(kOutputFile);
  MessageBar(kFileNotFound);
  return true;
}

void TranslatorProgram::MessageBar(const char* text) {
  page_.SetColours(kBlack, kLightGrey);
  // The file listing fails with its text window in force; once the page has grown it cannot grow
  // again to reach the message row, so the whole page becomes the window.
  const bool row_outside_window = kMessageRow < page_.WindowTop() || kMessageRow > page_.WindowBottom();
  if (row_outside_window && page_.Grown()) page_.ResetTextWindow();
  // Columns 2 to 79 of row 23 are blanked first, then the text is printed from column 2.
  page_.Locate(kMessageRow, 2);
  page_.Print(std::string(78, ' '));
  page_.Locate(kMessageRow, 2);
  page_.Print(text);
  host_.Beep();
  WaitKey();
  page_.SetColours(kLightGrey, kBlue);
}

void TranslatorProgram::ProgramEnd() { host_.ClosingPrompt(files_); }

void TranslatorMain(platform::Host& host, platform::Files& files) { TranslatorProgram(host, files).Run(); }

}  // namespace translator
