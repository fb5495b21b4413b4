// Building the page's font atlas from the system's monospace bold font at size 20:
//   StartUp        fontconfig's set-up, then the atlas, fallback glyphs included, as a window opens
//   LoadFont       the atlas again with the system fonts already set up, as when a program loads a font
//   NoFallback     the atlas from the font's own glyphs only
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/window/font_atlas.h"

namespace {

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void StartUp(benchmark::State& state) {
  for (auto _ : state) {
    platform::SystemFonts fonts;
    platform::FontAtlas atlas(FileBytes(fonts.MonospaceBold()), &fonts, 20, "monospace,bold");
    benchmark::DoNotOptimize(atlas.Glyph(4).data());
  }
}
BENCHMARK(StartUp)->Unit(benchmark::kMillisecond);

void LoadFont(benchmark::State& state) {
  platform::SystemFonts fonts;
  std::vector<std::uint8_t> bytes = FileBytes(fonts.MonospaceBold());
  platform::FontAtlas first(bytes, &fonts, 20, "monospace,bold");
  for (auto _ : state) {
    platform::FontAtlas atlas(bytes, &fonts, 20, "monospace,bold");
    benchmark::DoNotOptimize(atlas.Glyph(4).data());
  }
}
BENCHMARK(LoadFont)->Unit(benchmark::kMillisecond);

void NoFallback(benchmark::State& state) {
  platform::SystemFonts fonts;
  std::vector<std::uint8_t> bytes = FileBytes(fonts.MonospaceBold());
  for (auto _ : state) {
    platform::FontAtlas atlas(bytes, nullptr, 20, "monospace,bold");
    benchmark::DoNotOptimize(atlas.Glyph(4).data());
  }
}
BENCHMARK(NoFallback)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
