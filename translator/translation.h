// The text logic of the translator: the translation table, the listing, the decoding of program
// constants and the writing of the QBasic source between the two library files. No screen; the
// only output besides files is the report of each step that has no table entry.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "emulator/step_notation.h"
#include "platform/checked_table.h"
#include "platform/files/files.h"

namespace translator {

inline constexpr char kTableFile[] = "p101.tbl";
inline constexpr char kFirstLibrary[] = "p101lib.001";
inline constexpr char kSecondLibrary[] = "p101lib.002";
inline constexpr char kNotFoundLine[] = "Voce non trovata!";

// File slots: every input file in turn, and the output.
inline constexpr int kInputFile = 1;
inline constexpr int kOutputFile = 2;

// The entry a listing line gives: a "#" directive becomes ":INPUT M#", ":STOP" or a ":REM"
// remark; any other line loses its leading blanks, everything from its first "'" and its trailing
// blanks, and an empty result is ":REM".
std::string CleanListingLine(std::string_view line);

// The key of a table line: its first 7 characters without trailing blanks.
std::string_view TableKey(std::string_view line);
// What a table line emits: everything from column 8 on, possibly empty.
std::string_view TableText(std::string_view line);

// A double as the number-to-text form prints it: a blank or "-", at most 16 significant digits
// without trailing zeros, no "0" before the point of a value below one; zero is " 0".
std::string NumberToText(double value);

// The leading number a digit text spells, read as a double: digits with at most one point (a
// second point ends the number); a text without digits is 0.
double LeadingNumber(std::string_view text);

class Translation {
 public:
  static constexpr int kMaxTableLines = 256;
  static constexpr int kMaxListingLines = 400;

  // Called with the step number of each step written as "Voce non trovata!".
  using Report = std::function<void(int step)>;

  explicit Translation(platform::Files& files) : files_(files) {}

  // Reads "p101.tbl" whole. Error 53 when it is missing (the table stays empty), 9 on a 257th line.
  void LoadTranslationTable();

  // Reads the listing into ListingSteps, one entry per line. Error 53 when it is missing, 9 on a
  // 401st line. Entries past the new StepCount keep what an earlier listing left there.
  void ReadListing(const std::string& name);

  // Writes the output file: the first library, an empty line, one line per entry, an empty line,
  // the second library. Error 53 when a library is missing (the output stays open with what was
  // written), 9 for a constant of more than 11 digit steps or one that runs past entry 400.
  void WriteTranslation(const std::string& name, const Report& report);

  int TableCount() const { return table_count_; }
  const std::string& TableLine(int index) const { return table_lines_[index]; }
  int StepCount() const { return step_count_; }
  const std::string& ListingStep(int index) const { return listing_steps_[index]; }

 private:
  void ConstantPass();
  // Decodes the constant whose A/↑ entry is `start`; returns the entry of its last digit step.
  int TranslateConstant(int start);
  void TranslationPass(const Report& report);
  void CopyLibrary(const char* name);

  platform::Files& files_;
  platform::CheckedTable<std::string, 1, kMaxTableLines> table_lines_;
  int table_count_ = 0;
  // The first table line of each key; a later line with the same key is never used.
  std::unordered_map<std::string, int> first_line_of_key_;
  platform::CheckedTable<std::string, 1, kMaxListingLines> listing_steps_;
  int step_count_ = 0;
  ConstantDigitTable constant_digits_;
};

}  // namespace translator
