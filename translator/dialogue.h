// The translator program around the translation logic: start-up, the dialogue screen that asks
// for one listing, the list of untranslated steps, the error handler and the program end.
#pragma once

#include <string>

#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/runtime_error.h"
#include "translator/translation.h"

namespace translator {

inline constexpr char kWindowTitle[] = "P101 TO QBASIC TRANSLATOR for KUMBRA";
inline constexpr char kPrompt[] = "Nome del file da tradurre (<*> elenco)";
inline constexpr char kFileNotFound[] = " File non trovato ! ";
// The name the failure lines on standard error begin with.
inline constexpr char kProgramName[] = "translator";
inline constexpr char kOutputIsListing[] = " File di uscita uguale al listato ! ";

// The output name of a listing name: cut before its first "." unless that "." is its first
// character, then ".BAS".
std::string OutputName(const std::string& listing_name);

class TranslatorProgram {
 public:
  TranslatorProgram(platform::Host& host, platform::Files& files);

  // The whole program: returns once it has ended through its closing prompt.
  void Run();

 private:
  void StartUp();
  // One pass of the dialogue from the title bar on; false when the dialogue starts again.
  bool Dialogue();
  void DrawFrame();
  void DrawBottomBorder();
  void ShowListingFiles();
  void Translate(std::string listing_name);
  void ReportUntranslated(int step);
  // Waits for any key and discards it.
  void WaitKey();
  // Every run-time error ends here; true when the dialogue resumes at the title bar.
  bool FileErrorHandler(int number);
  // Writes the failure's line to standard error, then FileErrorHandler, ending the program should
  // the handler itself fail.
  bool HandleError(const platform::RuntimeError& failure);
  // The message on the bar of row 23, a beep, and a key.
  void MessageBar(const char* text);
  void ProgramEnd();

  platform::Host& host_;
  platform::TextPage& page_;
  platform::Files& files_;
  Translation translation_;
  // Failure lines on standard error, under the program's name.
  platform::FailureLog failure_log_{kProgramName};
  int error_row_ = 8;
  int error_column_ = 3;
  int error_count_ = 0;
};

// Runs the translator on a host: the entry of the program.
void TranslatorMain(platform::Host& host, platform::Files& files);

}  // namespace translator
