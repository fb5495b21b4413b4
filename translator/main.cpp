// The translator window program: the dialogue on the real window host.
#include "platform/files/files.h"
#include "platform/process/process_start.h"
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
  }
  return 0;
}
