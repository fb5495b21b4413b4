// p101data SOURCES OUTPUT: writes the generated run-time files into OUTPUT.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "generate.h"

int main(int argc, char** argv) {
  // A wrong argument count exits with 2, apart from the 1 of a generation or write failure.
  if (argc != 3) {
    std::cerr << "usage: p101data SOURCES OUTPUT\n";
    return 2;
  }
  try {
    for (const auto& [name, contents] : p101data::GenerateData(argv[1])) {
      const std::filesystem::path path = std::filesystem::path(argv[2]) / name;
      // Output names may contain '/', so each file's directories are created first.
      std::filesystem::create_directories(path.parent_path());
      std::ofstream out(path, std::ios::binary);
      out << contents;
      // Checking the flush turns a failed write into an error instead of a short file.
      if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
    }
  } catch (const std::exception& error) {
    std::cerr << "p101data: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
