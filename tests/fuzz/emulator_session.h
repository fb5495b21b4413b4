// The emulator as a fuzz target drives it: a scripted host in a working directory that starts as a
// copy of data/, left clicks on the cells the committed click maps give to key codes, then an idle
// stretch, after which the host reports a closed window. Every run starts from the same files.
#pragma once

#include <string>
#include <vector>

namespace emulator_fuzz {

// The click maps: the calculator, the calculator with the menu open, the card-number keypad.
enum class Map { kCalculator, kMenu, kKeypad };

struct Click {
  Map map;
  char code;
};

// Makes the working directory and keeps what its files hold now; call once, before any run.
void SetUp();

// What a file of the working directory held when SetUp() ran.
const std::string& Original(const std::string& name);

// Start-up, then main-loop passes that read the clicks (each on the cell that carries its code in
// the committed map, whatever the files now say) and then `idle_reads` mouse reads with no button;
// the run ends with the program, when the host reports the window closed, or after a pass limit.
// Afterwards the files are as SetUp() found them again and the run's tape and debug files are gone.
void Run(const std::vector<Click>& clicks, int idle_reads);

}  // namespace emulator_fuzz
