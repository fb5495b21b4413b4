// Start-up failures that are no missing listing or library: the program beeps, clears the screen
// and ends, whatever error number the failure carries, memory that cannot be had included.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>

#include "platform/files/files.h"
#include "platform/runtime_error.h"
#include "platform/scripted_host.h"
#include "translator/dialogue.h"
#include "work_dir.h"

namespace translator {
namespace {

using namespace translator_test;

// A host whose font loading fails with a given error number; error 7 as memory that cannot be had.
class FontFailingHost : public platform::ScriptedHost {
 public:
  explicit FontFailingHost(int error) : error_(error) {}
  void LoadFont(std::string_view file, int size, std::string_view style) override {
    platform::ScriptedHost::LoadFont(file, size, style);
    if (error_ == platform::kOutOfMemory) throw std::bad_alloc();
    platform::Fail(error_);
  }

 private:
  int error_;
};

std::string Row(const platform::TextPage& page, int row) {
  std::string text;
  for (int column = 1; column <= platform::kPageColumns; ++column) {
    text += static_cast<char>(page.CharacterAt(row, column));
  }
  return text;
}

TEST(StartUpFailure, AFontThatCannotBeHadEndsTheProgram) {
  const std::string font_line = "translator: error 5 (Illegal function call): \\Fonts\\cour.ttf\n";
  const std::pair<int, std::string> cases[] = {
      {platform::kFileNotFound, font_line},
      {platform::kIllegalFunctionCall, font_line},
      {platform::kOutOfMemory, "translator: error 7 (Out of memory)\n"},
  };
  for (const auto& [error, line] : cases) {
    SCOPED_TRACE(error);
    WorkingDirectory dir;
    CopyTranslatorData(".");
    FontFailingHost host(error);
    // Only the closing prompt's key: a dialogue would wait for an answer and never get one.
    host.PushLaterKeys("x");
    platform::Files files;
    testing::internal::CaptureStderr();
    try {
      TranslatorMain(host, files);
    } catch (const platform::WindowClosed&) {
      ADD_FAILURE() << "the program went on to wait for more keys";
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);

    EXPECT_EQ(host.CountEvents("beep"), 1u);
    const platform::TextPage& page = host.Page();
    for (int row = 1; row < page.Rows(); ++row) EXPECT_EQ(Row(page, row), std::string(80, ' ')) << row;
    EXPECT_EQ(Row(page, page.Rows()).rfind("Press any key to continue", 0), 0u);
    EXPECT_TRUE(host.ScriptDone());
  }
}

}  // namespace
}  // namespace translator
