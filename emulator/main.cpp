// TERVALO: the Programma 101 emulator in a window.
#include "emulator/emulator.h"
#include "platform/process/process_start.h"
#include "platform/window/glut_host.h"

int main(int argc, char** argv) {
  platform::PrepareProcess();
  platform::GlutHost host(argc, argv);
  Emulator emulator(host);
  try {
    return emulator.Run();
  } catch (const platform::WindowClosed&) {
    // Closing the window ends the program at once; every line already written is on disk.
    return 0;
  }
}
