// The committed data/ is exactly what the generator makes from the sources,
// and each generated file has the format its reader expects.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "data_files.h"

namespace p101data::testing {
namespace {

// Every path the generator must write, relative to its output directory and with '/' separators;
// the first test fails once for each one not written.
const char* const kGeneratedFiles[] = {
    "schermi/p101.bld",
    "schermi/p101it.bld",
    "schermi/p101mem.bld",
    "schermi/p101hlp0.bld",
    "schermi/p101hlp1.bld",
    "schermi/p101hlp2.bld",
    "schermi/p101hlp3.bld",
    "schermi/p101hlp4.bld",
    "schermi/p101hlp5.bld",
    "schermi/p101hlp6.bld",
    "schermi/p101hlp7.bld",
    "schermi/p101hlp8.bld",
    "schermi/p101hlp9.bld",
    "form/p101.frm",
    "form/p101-1.frm",
    "form/p101-2.frm",
    "p101.mnu",
    "p101.inf",
    "resetKey.wav",
    "keyboardKey.wav",
    "cardin.wav",
    "newLine.wav",
    "digitPrint.wav",
    "intro.jpg",
    "schede/index",
    "schede/p101card.001",
    "schede/p101card.002",
    "schede/p101card.003",
};

// Runs the generator from the sources into a fresh temporary directory and checks both directions.
// Each listed file must exist, and every file written, listed or not, must match its committed
// copy byte for byte. A file that data/ lacks fails through DataFile's missing-file check.
TEST(GeneratedFiles, RegenerationEqualsTheCommittedFiles) {
  TempDirectory out;
  // Both paths are single-quoted, so the shell passes a directory with spaces as one argument.
  const std::string command =
      std::string(P101DATA_BINARY) + " '" + P101_SOURCES_DIR + "' '" + out.Path().string() + "'";
  // ASSERT stops here when the generator exits nonzero, since comparing a partial output would
  // only add noise.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : kGeneratedFiles) {
    EXPECT_TRUE(std::filesystem::is_regular_file(out.Path() / name)) << name << " was not generated";
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out.Path())) {
    if (!entry.is_regular_file()) continue;
    // The relative name with '/' separators, the same form DataFile expects.
    const std::string name = entry.path().lexically_relative(out.Path()).generic_string();
    EXPECT_TRUE(ReadFile(entry.path()) == DataFile(name))
        << "data/" << name << " differs from its sources: run `cmake --build build --target data`";
  }
}

// Points the generator at a subdirectory that was never created; stderr is discarded, so the
// expected error message stays out of the test log.
TEST(GeneratedFiles, GeneratorRejectsAMissingSourceDirectory) {
  TempDirectory out;
  const std::string command = std::string(P101DATA_BINARY) + " '" + (out.Path() / "none").string() + "' '" +
                              out.Path().string() + "' 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}

// After the CR LF ends are stripped, each map must be exactly 25 lines of 80 bytes each.
TEST(GeneratedFiles, ClickMapsAre25LinesOf80Codes) {
  for (const char* name : {"form/p101.frm", "form/p101-1.frm", "form/p101-2.frm"}) {
    const auto lines = DataLines(name);
    ASSERT_EQ(lines.size(), 25u) << name;
    for (const auto& line : lines) EXPECT_EQ(line.size(), 80u) << name;
  }
}

// Seven lines, each at most 16 characters and holding something other than blanks.
TEST(GeneratedFiles, MenuFileHasAHeadingAndSixActionsThatFitTheMenu) {
  const auto lines = DataLines("p101.mnu");
  ASSERT_EQ(lines.size(), 7u);
  for (const auto& line : lines) {
    EXPECT_LE(line.size(), 16u) << "\"" << line << "\" is cut by the menu";
    EXPECT_NE(line.find_first_not_of(' '), std::string::npos) << "empty menu line";
  }
}

TEST(GeneratedFiles, DefaultConfigurationIsWheelTwoSwitchesOffUnlocked) {
  // Compared as the whole file, so the blanks around the 2 and the CR LF after each of the four
  // lines are all fixed.
  EXPECT_EQ(DataFile("p101.inf"), " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
}

// Builds an unsigned little-endian number from size bytes starting at at, shifting in from the
// last byte down. For the bytes 0x44 0xAC it gives 0xAC44 = 44100. The caller must make sure at +
// size lies within bytes.
uint32_t LittleEndian(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

// Each sound must be a 44-byte-header RIFF WAVE file of mono 16-bit PCM and shorter than its
// limit. Its peak must be above 3000, and its last sample must be within 100 of zero.
TEST(GeneratedFiles, SoundsAreShortAudiblePcmThatEndsInSilence) {
  const struct {
    const char* name;
    double longest_seconds;
  } sounds[] = {{"resetKey.wav", 1.0},
                {"keyboardKey.wav", 1.0},
                {"cardin.wav", 1.0},
                {"newLine.wav", 1.0},
                {"digitPrint.wav", 0.1}};
  for (const auto& sound : sounds) {
    SCOPED_TRACE(sound.name);
    const std::string wav = DataFile(sound.name);
    // The fixed offsets below assume a 16-byte fmt chunk followed at once by the data chunk, which
    // makes a 44-byte header.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF length counts everything after its own 8 bytes of tag and length.
    EXPECT_EQ(LittleEndian(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(LittleEndian(wav, 20, 2), 1u) << "not PCM";
    EXPECT_EQ(LittleEndian(wav, 22, 2), 1u) << "not mono";
    EXPECT_EQ(LittleEndian(wav, 34, 2), 16u) << "not 16-bit";
    const uint32_t rate = LittleEndian(wav, 24, 4);
    ASSERT_GT(rate, 0u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    const uint32_t size = LittleEndian(wav, 40, 4);
    ASSERT_EQ(size, wav.size() - 44);
    const size_t samples = size / 2;
    // Two bytes per mono 16-bit sample; for example, 8820 samples at 22050 Hz last 0.4 s, under a
    // 1.0 s limit.
    EXPECT_LT(static_cast<double>(samples) / rate, sound.longest_seconds);
    int peak = 0;
    for (size_t i = 0; i < samples; ++i) {
      // The cast turns the unsigned byte pair into a signed sample before its magnitude is taken.
      peak = std::max(peak, std::abs(static_cast<int16_t>(LittleEndian(wav, 44 + 2 * i, 2))));
    }
    EXPECT_GT(peak, 3000) << "too quiet to hear";
    // A last sample far from zero leaves a jump when playback stops, heard as a click.
    EXPECT_LT(std::abs(static_cast<int16_t>(LittleEndian(wav, 44 + 2 * (samples - 1), 2))), 100)
        << "ends with a click";
  }
}

// Decodes the whole file with stb_image, forcing three channels, so a corrupt JPEG fails here. It
// then checks the start-of-image marker and the 800 by 600 size.
TEST(GeneratedFiles, StartUpPictureIsAn800By600Jpeg) {
  const std::string jpeg = DataFile("intro.jpg");
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(jpeg.data()),
                                                static_cast<int>(jpeg.size()), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  stbi_image_free(pixels);
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
}

}  // namespace
}  // namespace p101data::testing
