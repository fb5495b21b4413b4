// The translator window program: the dialogue on the real window host.
#include <cstdlib>
#include <new>

#include "platform/files/files.h"
#include "platform/process/process_start.h"
#include "platform/runtime_error.h"
#include "platform/window/glut_host.h"
#include "translator/dialogue.h"

int main(int argc, char** argv) {
  platform::PrepareProcess();
  try {
    platform::GlutHost host(argc, argv);
    platform::Files files;
    translator::TranslatorMain(host, files);
  } catch (const platform::WindowClosed&) {
    // Closing the window ends the program at once.
  } catch (const std::bad_alloc&) {
    // Memory the window could not have before the program's error handler was there.
    platform::FailureLog(translator::kProgramName).Report({platform::kOutOfMemory});
    return EXIT_FAILURE;
  }
  return 0;
}
