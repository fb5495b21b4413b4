// The fixture every emulator test uses: a temporary working directory with a copy of data/, a
// ScriptedHost, and an Emulator on it, with helpers to click keys and read what the machine did.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/key_codes.h"
#include "platform/scripted_host.h"
#include "support/files.h"
#include "support/temp_directory.h"

// The file helpers every emulator test uses on its working directory.
using test_support::JoinCrLf;
using test_support::ReadCrLfLines;
using test_support::ReadFile;
using test_support::WriteCrLfLines;
using test_support::WriteFile;

class EmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override { working_.emplace("p101-emulator"); }

  void TearDown() override {
    emulator_.reset();
    host_.reset();
    working_.reset();
  }

  // Builds host and emulator and runs start-up with the given command line.
  void Start(const std::string& command_line = "") {
    host_ = std::make_unique<platform::ScriptedHost>();
    host_->SetCommandLine(command_line);
    emulator_ = std::make_unique<Emulator>(*host_);
    emulator_->StartUp();
  }

  // Start-up and the first "t", which opens the power-on gate.
  void StartReady(const std::string& command_line = "") {
    Start(command_line);
    Click("t");
    host_->ClearEvents();
  }

  Machine& machine() { return emulator_->machine(); }
  platform::ScriptedHost& host() { return *host_; }
  platform::TextPage& page() { return host_->Page(); }

  // The cell of the active click map that carries the code.
  bool FindCell(std::string_view code, int& row, int& column) {
    for (row = 1; row <= 25; ++row) {
      const std::size_t at = machine().ClickMap[row].find(code);
      if (!code.empty() && at != std::string::npos) {
        column = static_cast<int>(at) + 1;
        return true;
      }
    }
    return false;
  }

  // The click map of the open menu, as opening the menu makes it active.
  void UseMenuClickMap() {
    const std::vector<std::string> lines = ReadCrLfLines("form/p101-1.frm");
    for (int row = 1; row <= 25; ++row) machine().ClickMap[row] = lines.at(static_cast<std::size_t>(row - 1));
  }

  // A left click on the key; main-loop passes run until the click has been read.
  void Click(std::string_view code) {
    int row = 0;
    int column = 0;
    ASSERT_TRUE(FindCell(code, row, column)) << "no cell carries the code " << code;
    ClickAt(row, column, 1);
  }

  void ClickAt(int row, int column, int buttons) {
    host_->PushMouse(row, column, buttons, 1);
    do {
      emulator_->Pass();
    } while (!host_->ScriptDone() && !emulator_->Ended());
  }

  // Each character of the text is clicked in turn.
  void Keys(std::string_view codes) {
    for (char code : codes) Click(std::string(1, code));
  }

  // Main-loop passes until no program runs (at most `limit`).
  void RunToStop(int limit = 100000) {
    for (int pass = 0; pass < limit && machine().Running != kFalse; ++pass) emulator_->Pass();
  }

  std::string& Reg(int index) { return machine().RegisterSet[static_cast<std::size_t>(index)]; }

  // The text of `length` cells of a page row from a column.
  std::string PageText(int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(page().CharacterAt(row, c));
    return text;
  }
  int Attribute(int row, int column) { return page().ReadByte(platform::CellOffset(row, column) + 1); }

  static std::vector<std::string> TapeLines() { return ReadCrLfLines("p101tape.prn"); }
  static std::vector<std::string> DebugLines() { return ReadCrLfLines("p101dbg.prn"); }

  static void WriteConfiguration(const std::string& wheel, const std::string& record,
                                 const std::string& print, const std::string& lock) {
    WriteCrLfLines("p101.inf", {wheel, record, print, lock});
  }

  std::size_t Count(std::string_view prefix) const { return host_->CountEvents(prefix); }
  // Recorded events that start with the prefix, in order.
  std::vector<std::string> EventsStartingWith(std::string_view prefix) const {
    std::vector<std::string> found;
    for (const std::string& event : host_->Events()) {
      if (event.compare(0, prefix.size(), prefix) == 0) found.push_back(event);
    }
    return found;
  }

  // The sounds played ("play keyboardKey.wav") and beeps ("beep") since the events were last cleared.
  std::vector<std::string> Heard() const {
    std::vector<std::string> heard;
    for (const std::string& event : host_->Events()) {
      if (event.rfind("sound-play", 0) == 0) {
        heard.push_back("play " + event.substr(event.rfind(' ') + 1));
      } else if (event == "beep") {
        heard.push_back("beep");
      }
    }
    return heard;
  }

  // The 28-character tape line of a text, right-aligned.
  static std::string Tape(std::string_view text) { return RightAlign(text, 28); }

  std::unique_ptr<platform::ScriptedHost> host_;
  std::unique_ptr<Emulator> emulator_;

 private:
  std::optional<test_support::DataWorkingDirectory> working_;
};
