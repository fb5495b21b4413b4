// Figures of the window host, printed one per line for bench/window.sh:
//
//   window_host idle SECONDS       a program waiting for a click, as the emulator does between keys:
//                                  processor time used per second of waiting, in percent of one core
//   window_host rewrite SECONDS    passes per second of loops that change the whole page, or a few
//                                  cells as a running program does, and read the mouse in every
//                                  pass, in the window against the scripted host
//   window_host libraries          the same libraries opened bare (an OpenAL Soft context, a GLUT
//                                  window, GLEW, one frame), for comparing the memory figures
//
// Each also prints the resident memory of the process.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

// clang-format off
#include <AL/alc.h>
#include <GL/glew.h>
#include <GL/freeglut.h>
// clang-format on

#include "platform/scripted_host.h"
#include "platform/window/glut_host.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A line of /proc/self/status in megabytes ("VmHWM", "RssAnon", ...).
double StatusMegabytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  }
  return 0;
}

void ReportMemory(const std::string& mode) {
  std::printf("%s peak resident memory: %.1f MB\n", mode.c_str(), StatusMegabytes("VmHWM"));
  std::printf("%s resident now: %.1f MB, of which anonymous %.1f MB, file-backed (library code) %.1f MB\n",
              mode.c_str(), StatusMegabytes("VmRSS"), StatusMegabytes("RssAnon"), StatusMegabytes("RssFile"));
}

void DrawScreen(platform::TextPage& page) {
  page.SetColours(15, 1);
  page.Clear();
  for (int row = 1; row <= 24; ++row) {
    page.Locate(row, 1);
    page.Print(std::string(80, static_cast<char>('A' + row)));
  }
}

// One pass of a running program: the timer and a status field rewritten, a cell of the tape
// changed, then the mouse read for the stop button.
void CellsPass(platform::Host& host, long pass) {
  platform::TextPage& page = host.Page();
  page.SetColours(15, 0);
  page.Locate(14, 51);
  page.Print("LOCK  ", platform::LineEnd::kEnd);
  page.Locate(2, 60);
  page.PrintNumber(pass);
  page.WriteByte(platform::CellOffset(1 + pass % 24, 1 + pass % 80),
                 static_cast<std::uint8_t>('0' + pass % 10));
  host.MouseGetStatus();
}

// One pass of a program that rewrites the whole page, then reads the mouse.
void PagePass(platform::Host& host, long pass) {
  platform::TextPage& page = host.Page();
  page.SetColours(static_cast<int>(pass % 16), 1);
  for (int row = 1; row <= 25; ++row) {
    page.Locate(row, 1);
    page.Print(std::string(80, static_cast<char>('A' + (pass + row) % 26)));
  }
  host.MouseGetStatus();
}

using Pass = void (*)(platform::Host&, long);

double PassesPerSecond(platform::Host& host, Pass pass, double seconds) {
  DrawScreen(host.Page());
  long passes = 0;
  Clock::time_point start = Clock::now();
  Clock::time_point end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    for (int k = 0; k < 100; ++k) pass(host, passes++);
  }
  return static_cast<double>(passes) / std::chrono::duration<double>(Clock::now() - start).count();
}

void CompareSpeed(platform::GlutHost& host, const char* name, Pass pass, double seconds) {
  platform::ScriptedHost scripted;
  double headless = PassesPerSecond(scripted, pass, seconds);
  std::uint64_t frames = host.Frames();
  double window = PassesPerSecond(host, pass, seconds);
  std::printf(
      "rewrite %s: passes per second %.0f on the scripted host, %.0f in the window (%.1f frames a second)\n",
      name, headless, window, static_cast<double>(host.Frames() - frames) / seconds);
  std::printf("rewrite %s: speed in the window %.2f of the scripted host's (goal: 0.5 or more)\n", name,
              window / headless);
}

void MeasureLibrariesBare(char** argv) {
  ALCdevice* device = alcOpenDevice(nullptr);
  ALCcontext* context = device != nullptr ? alcCreateContext(device, nullptr) : nullptr;
  alcMakeContextCurrent(context);
  int argc = 1;
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  glutInitWindowSize(960, 600);
  glutCreateWindow("bare");
  glewInit();
  glClear(GL_COLOR_BUFFER_BIT);
  glutSwapBuffers();
  glFinish();
  ReportMemory("libraries");
  alcMakeContextCurrent(nullptr);
  if (context != nullptr) alcDestroyContext(context);
  if (device != nullptr) alcCloseDevice(device);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  double seconds = argc > 2 ? std::stod(argv[2]) : 5;
  if (mode == "libraries") {
    MeasureLibrariesBare(argv);
    return 0;
  }
  platform::GlutHost host(1, argv);
  if (mode == "idle") {
    DrawScreen(host.Page());
    host.MouseReset();
    host.MouseShow();
    host.Delay(1);  // the window is up and drawn
    double processor = ProcessorSeconds();
    Clock::time_point start = Clock::now();
    Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
      // The ready lamp is drawn again in every pass with what it already shows.
      host.Page().Locate(3, 70);
      host.Page().Print("\xDB");
      host.MouseGetStatus();
    }
    double used = ProcessorSeconds() - processor;
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("idle processor: %.1f %% of one core (goal: under 5)\n", 100 * used / elapsed);
    std::printf("idle frames drawn: %llu\n", static_cast<unsigned long long>(host.Frames()));
  } else if (mode == "rewrite") {
    CompareSpeed(host, "whole page", PagePass, seconds);
    CompareSpeed(host, "a few cells", CellsPass, seconds);
  } else {
    std::fprintf(stderr, "usage: window_host idle|rewrite SECONDS\n");
    return 2;
  }
  ReportMemory(mode);
  return 0;
}
