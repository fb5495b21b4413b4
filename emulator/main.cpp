// TERVALO: the Programma 101 emulator in a window.
#include <cstdlib>
#include <new>

#include "emulator/emulator.h"
#include "platform/process/process_start.h"
#include "platform/runtime_error.h"
#include "platform/window/glut_host.h"

int main(int argc, char** argv) {
  platform::PrepareProcess();
  try {
    platform::GlutHost host(argc, argv);
    Emulator emulator(host);
    return emulator.Run();
  } catch (const platform::WindowClosed&) {
    // Closing the window ends the program at once; every line already written is on disk.
    return 0;
  } catch (const std::bad_alloc&) {
    // Memory the window could not have before the program's error handler was there.
    platform::FailureLog(kProgramName).Report({platform::kOutOfMemory, "window"});
    return EXIT_FAILURE;
  }
}
