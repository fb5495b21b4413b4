// The main() of the tests of the window programs' code: the process is prepared first, as each
// program prepares itself, so that the tests run the code as the programs run it (a failed write
// fails instead of ending the process).
#include <gtest/gtest.h>

#include "platform/process/process_start.h"

int main(int argc, char** argv) {
  platform::PrepareProcess();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
