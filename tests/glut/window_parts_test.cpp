// The window host's parts that need no window: the WAV reader, resampling, the cell-filling
// glyphs, the font atlas and the page image.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "jpeg_files.h"
#include "platform/runtime_error.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/wav_reader.h"
#include "platform/text/text_page.h"
#include "platform/window/font_atlas.h"
#include "platform/window/page_image.h"
#include "platform/window/picture.h"
#include "support/temp_directory.h"

namespace {

using platform::FontAtlas;
using platform::PcmSound;
using platform::ReadWav;

// --- WAV files ---

std::string Le16(int value) {
  // Writes the low byte, then the next byte, in the little-endian order RIFF uses. Negative
  // samples come out as their two's-complement bytes, so -1000 (0xFC18) gives 0x18, 0xFC.
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
std::string Le32(std::uint32_t value) {
  // Builds a 32-bit little-endian value from two 16-bit halves, low half first, so 0x00012345
  // gives 45 23 01 00.
  return Le16(static_cast<int>(value & 0xFFFF)) + Le16(static_cast<int>(value >> 16));
}

std::string Chunk(const std::string& id, const std::string& body) {
  // The size field counts the body without padding, as RIFF requires. An odd body gets one zero
  // byte after it so the next chunk starts at an even offset: Chunk("LIST", "abc") is 4 + 4 + 3 +
  // 1 = 12 bytes with a size of 3.
  std::string chunk = id + Le32(static_cast<std::uint32_t>(body.size())) + body;
  if (body.size() % 2 != 0) chunk += '\0';
  return chunk;
}

std::string PcmFormat(int channels, int rate, int bits, int tag = 1) {
  // Gives the 16-byte format body: tag, channels, rate, bytes a second, bytes a frame and bits.
  // For 2 channels, 44,100 Hz and 16 bits, that is 176,400 bytes a second and 4 bytes a frame. Tag
  // 1 is integer PCM; the tests pass 3 for float and 0xFFFE for the extensible form.
  return Le16(tag) + Le16(channels) + Le32(static_cast<std::uint32_t>(rate)) +
         Le32(static_cast<std::uint32_t>(rate * channels * bits / 8)) + Le16(channels * bits / 8) +
         Le16(bits);
}

// The extensible header: the plain fields, cbSize 22, valid bits, channel mask, sub-format GUID.
std::string ExtensibleFormat(int channels, int rate, int bits, int sub_format) {
  // The body is 16 + 2 + 2 + 4 + 2 + 14 = 40 bytes. sub_format fills the first two bytes of the
  // GUID: 1 is integer PCM and 3 is float. Cutting the body to 30 bytes therefore leaves the GUID
  // incomplete.
  return PcmFormat(channels, rate, bits, 0xFFFE) + Le16(22) + Le16(bits) + Le32(3) + Le16(sub_format) +
         std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

std::string Riff(const std::string& chunks) {
  // The RIFF size counts the "WAVE" form type and the chunks, but not the 8 bytes of "RIFF" and
  // the size itself.
  return "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// This is the playing rate the reader is given by default. The size limit counts a sound at this
// rate as well as at its own rate.
constexpr int kPlayRate = 48000;

std::optional<PcmSound> Read(const std::string& bytes, int play_rate = kPlayRate) {
  // Views the string's bytes as unsigned bytes in place. No copy is made, so the string must
  // outlive the call, which it does here.
  return ReadWav(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), play_rate);
}

// The bytes read as a file.
std::optional<PcmSound> ReadAsFile(const std::string& bytes, int play_rate = kPlayRate) {
  // Feeds the same bytes through the file path as well, so each test checks both entry points
  // against one input.
  test_support::TempDirectory directory("p101-wav");
  std::filesystem::path file = directory.Path() / "sound.wav";
  // The temporary stream is flushed and closed at the end of this statement, before ReadWavFile
  // opens the file.
  std::ofstream(file, std::ios::binary) << bytes;
  return platform::ReadWavFile(file.string(), play_rate);
}

bool Same(const std::optional<PcmSound>& a, const std::optional<PcmSound>& b) {
  // Two refusals count as the same result; one refusal against one sound does not.
  if (!a || !b) return !a && !b;
  return a->rate == b->rate && a->channels == b->channels && a->samples == b->samples;
}

TEST(WavReader, ReadsEveryPcmLayout) {
  struct Case {
    std::string name;
    std::string file;
    int rate;
    int channels;
    std::vector<std::int16_t> samples;
  };
  std::string samples16 = Le16(1000) + Le16(-1000) + Le16(32767) + Le16(-32768);
  // In the 8-bit case, unsigned bytes are centred on 128 and scaled by 256: 0x80 gives 0, 0xFF
  // gives 127 × 256 and 0x00 gives -32768. The chunks of odd size are skipped with their padding
  // byte. In the cut-short case, the data header claims 1,000 bytes but 9 follow. Nine bytes of
  // 16-bit stereo hold two whole 4-byte frames, so the stray ninth byte is dropped. The RIFF size
  // there covers only the format chunk, and the samples are still expected. Rates of 192,000 and
  // 8,000 Hz are both accepted.
  const Case cases[] = {
      {"16-bit mono",
       Riff(Chunk("fmt ", PcmFormat(1, 22050, 16)) + Chunk("data", samples16)),
       22050,
       1,
       {1000, -1000, 32767, -32768}},
      {"16-bit stereo",
       Riff(Chunk("fmt ", PcmFormat(2, 44100, 16)) + Chunk("data", samples16)),
       44100,
       2,
       {1000, -1000, 32767, -32768}},
      {"8-bit unsigned around 128",
       Riff(Chunk("fmt ", PcmFormat(1, 8000, 8)) + Chunk("data", std::string("\x80\xFF\x00\x40", 4))),
       8000,
       1,
       {0, 127 * 256, -128 * 256, -64 * 256}},
      {"extensible header",
       Riff(Chunk("fmt ", ExtensibleFormat(2, 48000, 16, 1)) + Chunk("data", samples16)),
       48000,
       2,
       {1000, -1000, 32767, -32768}},
      {"other chunks, odd sizes padded",
       Riff(Chunk("LIST", "abc") + Chunk("fmt ", PcmFormat(1, 11025, 8)) + Chunk("fact", "x") +
            Chunk("data", "\x81")),
       11025,
       1,
       {256}},
      {"data claiming more than the file holds, cut to whole frames",
       Riff(Chunk("fmt ", PcmFormat(2, 8000, 16))) + "data" + Le32(1000) + samples16 + "\x01",
       8000,
       2,
       {1000, -1000, 32767, -32768}},
      {"empty data", Riff(Chunk("fmt ", PcmFormat(1, 8000, 16)) + Chunk("data", "")), 8000, 1, {}},
      {"highest rate", Riff(Chunk("fmt ", PcmFormat(1, 192000, 8)) + Chunk("data", "\x80")), 192000, 1, {0}},
  };
  // Each case is read from memory and then compared with the file path through Same.
  for (const Case& wav : cases) {
    std::optional<PcmSound> sound = Read(wav.file);
    // ASSERT ends the test here, because the lines below dereference sound.
    ASSERT_TRUE(sound) << wav.name;
    EXPECT_TRUE(Same(ReadAsFile(wav.file), sound)) << wav.name;
    EXPECT_EQ(sound->rate, wav.rate) << wav.name;
    EXPECT_EQ(sound->channels, wav.channels) << wav.name;
    EXPECT_EQ(sound->samples, wav.samples) << wav.name;
  }
}

TEST(WavReader, RefusesWhatItCannotPlay) {
  // Two zero samples make a valid data chunk, so each case below fails only because of the flaw
  // its name gives.
  std::string data = Chunk("data", Le16(0) + Le16(0));
  // "not RIFF" swaps only the first four bytes of a good file. "not WAVE" has a RIFF size of 4,
  // which covers just the form type. The rate cases, together with the accepted 8,000 and 192,000
  // Hz, bound the rate to 8,000 through 192,000 inclusive. The short format chunk keeps 12 of its
  // 16 bytes, dropping the bytes-a-frame and bits fields.
  const std::pair<std::string, std::string> cases[] = {
      {"empty file", ""},
      {"not RIFF", "RIFX" + Riff(Chunk("fmt ", PcmFormat(1, 8000, 16)) + data).substr(4)},
      {"not WAVE", "RIFF" + Le32(4) + "AVI "},
      {"no format chunk", Riff(data)},
      {"no data chunk", Riff(Chunk("fmt ", PcmFormat(1, 8000, 16)))},
      {"float samples", Riff(Chunk("fmt ", PcmFormat(1, 8000, 32, 3)) + data)},
      {"24-bit samples", Riff(Chunk("fmt ", PcmFormat(1, 8000, 24)) + data)},
      {"three channels", Riff(Chunk("fmt ", PcmFormat(3, 8000, 16)) + data)},
      {"no channels", Riff(Chunk("fmt ", PcmFormat(0, 8000, 16)) + data)},
      {"rate zero", Riff(Chunk("fmt ", PcmFormat(1, 0, 16)) + data)},
      {"rate 1 Hz", Riff(Chunk("fmt ", PcmFormat(1, 1, 16)) + data)},
      {"rate below 8,000 Hz", Riff(Chunk("fmt ", PcmFormat(1, 7999, 16)) + data)},
      {"rate above 192,000 Hz", Riff(Chunk("fmt ", PcmFormat(1, 192001, 16)) + data)},
      {"short format chunk", Riff(Chunk("fmt ", PcmFormat(1, 8000, 16).substr(0, 12)) + data)},
      {"extensible with a float sub-format", Riff(Chunk("fmt ", ExtensibleFormat(1, 8000, 16, 3)) + data)},
      {"extensible header cut short",
       Riff(Chunk("fmt ", ExtensibleFormat(1, 8000, 16, 1).substr(0, 30)) + data)},
  };
  // Every malformed file must be refused both from memory and from disk.
  for (const auto& [name, file] : cases) {
    EXPECT_FALSE(Read(file)) << name;
    EXPECT_FALSE(ReadAsFile(file)) << name;
  }
}

// A sound is held as 16-bit samples at its own rate, then at the playing rate: the larger of the
// two may take kLargestSoundBytes at most.
TEST(WavReader, RefusesSamplesLargerThanTheLargestSound) {
  struct Case {
    std::string name;
    int rate, channels, bits;
    std::size_t frames;
    int play_rate;
    bool taken;
  };
  // Worked sizes: 16-bit stereo is 4 bytes a frame. At 96,000 Hz played at 44,100 Hz, the sound's
  // own rate is the larger, so kLargest / 4 frames is the most that fits. 8-bit mono at 8,000 Hz
  // becomes 2 bytes a frame at 16 bits, and 6 × 2 = 12 bytes at 48,000 Hz. With a playing rate of
  // 0, only the own-rate size is expected to count, so kLargest / 12 + 1 frames still fits. Five
  // minutes is 2,400,000 frames.
  constexpr std::size_t kLargest = platform::kLargestSoundBytes;
  const Case cases[] = {
      {"stereo at the playing rate, as large as may be", 48000, 2, 16, kLargest / 4, 48000, true},
      {"one frame more", 48000, 2, 16, kLargest / 4 + 1, 48000, false},
      {"a higher rate counts at its own", 96000, 2, 16, kLargest / 4, 44100, true},
      {"a higher rate, one frame more", 96000, 2, 16, kLargest / 4 + 1, 44100, false},
      // 8-bit mono at 8,000 Hz grows six times at 48,000 Hz: 12 bytes a frame.
      {"a lower rate counts at the playing rate", 8000, 1, 8, kLargest / 12, 48000, true},
      {"a lower rate, one frame more", 8000, 1, 8, kLargest / 12 + 1, 48000, false},
      {"the same at its own rate", 8000, 1, 8, kLargest / 12 + 1, 0, true},
      {"five minutes of the smallest sound", 8000, 1, 8, 300 * 8000, 8000, false},
  };
  for (const Case& sound : cases) {
    // The file's data is frames × bytes a frame, so the largest accepted case builds a string of
    // kLargest bytes. The value 0x80 is silence for 8-bit samples.
    std::string data(sound.frames * static_cast<std::size_t>(sound.channels * sound.bits / 8), '\x80');
    std::string file =
        Riff(Chunk("fmt ", PcmFormat(sound.channels, sound.rate, sound.bits)) + Chunk("data", data));
    std::optional<PcmSound> read = Read(file, sound.play_rate);
    EXPECT_EQ(read.has_value(), sound.taken) << sound.name;
    EXPECT_EQ(ReadAsFile(file, sound.play_rate).has_value(), sound.taken) << sound.name;
    if (read) {
      // An accepted sound holds frames × channels samples even when the playing rate differs. The
      // reader keeps the samples at the file's own rate.
      EXPECT_EQ(read->samples.size(), sound.frames * static_cast<std::size_t>(sound.channels)) << sound.name;
    }
  }
}

TEST(WavFile, TheSoundsOfTheDataAreTaken) {
  int found = 0;
  // Every .wav file in the test data directory is read at each of five playing rates, up to the
  // highest allowed.
  for (const auto& entry : std::filesystem::directory_iterator(test_support::DataDirectory())) {
    if (entry.path().extension() != ".wav") continue;
    ++found;
    for (int play_rate : {22050, 44100, 48000, 96000, 192000}) {
      std::optional<PcmSound> sound = platform::ReadWavFile(entry.path().string(), play_rate);
      ASSERT_TRUE(sound) << entry.path() << " at " << play_rate;
      EXPECT_FALSE(sound->samples.empty()) << entry.path();
    }
  }
  // Pins the count, so a data directory that loses or gains a sound fails here.
  EXPECT_EQ(found, 5);
}

// Five minutes of 96 kHz stereo, 115 MB, within the limits of length and rate alone, is refused;
// so are names that are no regular file.
TEST(WavFile, RefusesAFiveMinuteSoundAndWhatIsNoFile) {
  test_support::TempDirectory directory("p101-wav");
  std::filesystem::path long_sound = directory.Path() / "long.wav";
  // 300 s × 96,000 frames × 4 bytes = 115,200,000 bytes, which fits in 32 bits.
  constexpr std::uint32_t kDataBytes = 300u * 96000 * 4;
  // The RIFF size is 36 + data: 4 for "WAVE", 24 for the format chunk and 8 for the data header.
  // The stream is closed at the end of this statement, before the resize below.
  std::ofstream(long_sound, std::ios::binary)
      << "RIFF" << Le32(36 + kDataBytes) << "WAVE" << Chunk("fmt ", PcmFormat(2, 96000, 16)) << "data"
      << Le32(kDataBytes);
  // The file grows to its 12-byte RIFF header plus 24 + 8 + kDataBytes, so the data chunk really
  // holds every byte it declares.
  std::filesystem::resize_file(long_sound, 44 + kDataBytes);  // sparse: no disk is spent on it
  EXPECT_FALSE(platform::ReadWavFile(long_sound.string(), 48000));

  std::filesystem::path fifo = directory.Path() / "fifo.wav";
  // A FIFO is no regular file. Under POSIX, opening one for reading in blocking mode waits for a
  // writer, and this test never opens one.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A directory, the FIFO and a name that does not exist are each expected to be refused.
  for (const std::filesystem::path& name : {directory.Path(), fifo, directory.Path() / "missing.wav"}) {
    EXPECT_FALSE(platform::ReadWavFile(name.string(), 48000)) << name;
  }
}

// --- Resampling ---

double Frequency(const std::vector<std::int16_t>& samples, int channels, int rate) {
  // Counts rising zero crossings in the first channel of each frame, stepping over interleaved
  // channels by channels samples.
  int crossings = 0;
  std::size_t first = 0;
  std::size_t last = 0;
  for (std::size_t k = static_cast<std::size_t>(channels); k < samples.size();
       k += static_cast<std::size_t>(channels)) {
    if (samples[k - static_cast<std::size_t>(channels)] < 0 && samples[k] >= 0) {
      // Records the frame index of the first crossing and keeps the last one. Periods are then
      // measured between crossings, not from the start of the sound.
      if (crossings++ == 0) first = k / static_cast<std::size_t>(channels);
      last = k / static_cast<std::size_t>(channels);
    }
  }
  // The frequency is (crossings - 1) periods over (last - first) frames. For example, crossings at
  // frames 48, 96 and 144 at 48,000 Hz give 2 × 48,000 / 96 = 1,000 Hz. Fewer than two crossings
  // gives 0.
  return crossings < 2 ? 0 : (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

PcmSound Sine(int rate, int channels, double frequency, double seconds) {
  PcmSound sound;
  sound.rate = rate;
  sound.channels = channels;
  // The frame count is truncated, so 0.5 s at 11,025 Hz gives 5,512 frames.
  auto frames = static_cast<int>(rate * seconds);
  for (int k = 0; k < frames; ++k) {
    // An amplitude of 12,000 stays well inside the 16-bit range. Every channel of a frame gets the
    // same value, interleaved.
    auto value = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * frequency * k / rate));
    for (int channel = 0; channel < channels; ++channel) sound.samples.push_back(value);
  }
  return sound;
}

TEST(Resample, KeepsPitchAndLengthAcrossRates) {
  struct Case {
    int from, to, channels;
    double frequency;
  };
  // Covers upsampling, downsampling, stereo and a frequency that is not a whole number.
  for (const Case& rates : {Case{22050, 48000, 1, 1000}, Case{11025, 44100, 2, 440},
                            Case{96000, 44100, 1, 3000}, Case{8000, 44100, 1, 783.99}}) {
    PcmSound sound = Sine(rates.from, rates.channels, rates.frequency, 0.5);
    PcmSound resampled = platform::Resample(sound, rates.to);
    EXPECT_EQ(resampled.rate, rates.to);
    EXPECT_EQ(resampled.channels, rates.channels);
    double frames = static_cast<double>(sound.samples.size()) / rates.channels;
    // The expected length is ceil(frames × to / from) frames. For example, 5,512 frames from
    // 11,025 to 44,100 Hz give 22,048 frames, and 24,000 frames from 22,050 to 48,000 Hz give
    // 24,000 × 48,000 / 22,050, rounded up.
    EXPECT_EQ(resampled.samples.size(),
              static_cast<std::size_t>(std::ceil(frames * rates.to / rates.from)) * rates.channels)
        << rates.from;
    // Pitch must survive within 0.5 percent, for example 1,000 ± 5 Hz.
    EXPECT_NEAR(Frequency(resampled.samples, rates.channels, rates.to), rates.frequency,
                rates.frequency / 200)
        << rates.from;
  }
}

TEST(Resample, SameRateLeavesTheSamples) {
  PcmSound sound = Sine(44100, 2, 500, 0.1);
  // At an unchanged rate, every sample must come back equal.
  EXPECT_EQ(platform::Resample(sound, 44100).samples, sound.samples);
}

// --- Cell-filling glyphs ---

struct Cell {
  // coverage holds width × height bytes row by row, and any nonzero byte counts as ink.
  int width;
  int height;
  std::vector<std::uint8_t> coverage;
  bool Inked(int x, int y) const { return coverage[static_cast<std::size_t>(y * width + x)] != 0; }
  // Which pixels of the left (or right) column, or of the top (or bottom) row, are inked.
  std::vector<bool> Column(int x) const {
    std::vector<bool> ink;
    for (int y = 0; y < height; ++y) ink.push_back(Inked(x, y));
    return ink;
  }
  std::vector<bool> Row(int y) const {
    std::vector<bool> ink;
    for (int x = 0; x < width; ++x) ink.push_back(Inked(x, y));
    return ink;
  }
};

Cell Draw(std::uint8_t code, int width = 12, int height = 24) {
  // The buffer starts at 7, not 0. Any pixel the drawer leaves untouched would therefore read as
  // ink, so the drawer must write every byte, blank ones included.
  Cell cell{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 7)};
  // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(platform::DrawCellFillingGlyph(code, width, height, cell.coverage)) << int{code};
  return cell;
}

int Runs(const std::vector<bool>& ink) {
  // Counts maximal runs of ink, so true, true, false, true gives 2. A single line crossing an edge
  // gives one run and a double line gives two.
  int runs = 0;
  for (std::size_t k = 0; k < ink.size(); ++k) {
    if (ink[k] && (k == 0 || !ink[k - 1])) ++runs;
  }
  return runs;
}

// Every box-drawing glyph meets its neighbours: at each edge it shows nothing, the single line
// or the double line, exactly as ─ and ═ (across) or │ and ║ (down) show them.
TEST(CellFillingGlyphs, BoxLinesMeetTheirNeighboursAtEveryEdge) {
  // The sizes include odd ones, 9 × 14, where halves cannot split evenly.
  for (auto [width, height] : {std::pair{12, 24}, std::pair{8, 16}, std::pair{9, 14}, std::pair{24, 48}}) {
    Cell single_across = Draw(0xC4, width, height);
    Cell double_across = Draw(0xCD, width, height);
    Cell single_down = Draw(0xB3, width, height);
    Cell double_down = Draw(0xBA, width, height);
    // The reference edges come from ─, ═, │ and ║, and must show one and two strokes.
    ASSERT_EQ(Runs(single_across.Column(0)), 1);
    ASSERT_EQ(Runs(double_across.Column(0)), 2);
    ASSERT_EQ(Runs(single_down.Row(0)), 1);
    ASSERT_EQ(Runs(double_down.Row(0)), 2);
    std::vector<bool> none_across(static_cast<std::size_t>(height), false);
    std::vector<bool> none_down(static_cast<std::size_t>(width), false);
    // 0xB3 to 0xDA is the whole box-drawing range of code page 437. Each outer column and row must
    // be blank or match a reference exactly, pixel for pixel, so neighbouring glyphs of one size
    // join without a step.
    for (int code = 0xB3; code <= 0xDA; ++code) {
      Cell cell = Draw(static_cast<std::uint8_t>(code), width, height);
      for (int x : {0, width - 1}) {
        std::vector<bool> edge = cell.Column(x);
        EXPECT_TRUE(edge == none_across || edge == single_across.Column(0) || edge == double_across.Column(0))
            << std::hex << code << " at x " << x;
      }
      for (int y : {0, height - 1}) {
        std::vector<bool> edge = cell.Row(y);
        EXPECT_TRUE(edge == none_down || edge == single_down.Row(0) || edge == double_down.Row(0))
            << std::hex << code << " at y " << y;
      }
    }
  }
}

TEST(CellFillingGlyphs, ArmsGoWhereTheGlyphPointsAndCornersClose) {
  struct Case {
    std::uint8_t code;
    // The number of separate strokes each glyph must show at that edge: 0 none, 1 single, 2
    // double.
    int left, right, up, down;  // strokes reaching that edge
  };
  // For example, 0xDA is ┌, with one stroke right and one down. 0xD1 is ╤, double across and
  // single down.
  for (const Case& glyph :
       {Case{0xC4, 1, 1, 0, 0}, Case{0xB3, 0, 0, 1, 1}, Case{0xDA, 0, 1, 0, 1}, Case{0xD9, 1, 0, 1, 0},
        Case{0xC5, 1, 1, 1, 1}, Case{0xC9, 0, 2, 0, 2}, Case{0xBC, 2, 0, 2, 0}, Case{0xCE, 2, 2, 2, 2},
        Case{0xD1, 2, 2, 0, 1}, Case{0xC7, 0, 1, 2, 2}, Case{0xB5, 2, 0, 1, 1}, Case{0xD6, 0, 1, 0, 2},
        Case{0xB8, 2, 0, 0, 1}, Case{0xD7, 1, 1, 2, 2}, Case{0xD8, 2, 2, 1, 1}}) {
    Cell cell = Draw(glyph.code);
    EXPECT_EQ(Runs(cell.Column(0)), glyph.left) << std::hex << int{glyph.code};
    EXPECT_EQ(Runs(cell.Column(cell.width - 1)), glyph.right) << std::hex << int{glyph.code};
    EXPECT_EQ(Runs(cell.Row(0)), glyph.up) << std::hex << int{glyph.code};
    EXPECT_EQ(Runs(cell.Row(cell.height - 1)), glyph.down) << std::hex << int{glyph.code};
  }
  // The ink of a corner is one connected stroke for single lines, two for double ones: ┌ and ╔.
  for (auto [code, strokes] :
       {std::pair<std::uint8_t, int>{0xDA, 1}, std::pair<std::uint8_t, int>{0xC9, 2}}) {
    Cell cell = Draw(code);
    // label holds 0 for unvisited pixels, or the number of the connected part a pixel was found
    // in.
    std::vector<int> label(cell.coverage.size(), 0);
    int found = 0;
    // A flood fill from each unvisited inked pixel over its four neighbours. found counts the
    // connected parts, so the two nested L shapes of ╔ count as 2.
    for (int start = 0; start < static_cast<int>(label.size()); ++start) {
      if (cell.coverage[static_cast<std::size_t>(start)] == 0 || label[static_cast<std::size_t>(start)] != 0)
        continue;
      ++found;
      std::vector<int> stack{start};
      label[static_cast<std::size_t>(start)] = found;
      while (!stack.empty()) {
        int at = stack.back();
        stack.pop_back();
        int x = at % cell.width;
        int y = at / cell.width;
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
          int nx = x + dx;
          int ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= cell.width || ny >= cell.height) continue;
          auto next = static_cast<std::size_t>(ny * cell.width + nx);
          if (cell.coverage[next] != 0 && label[next] == 0) {
            label[next] = found;
            stack.push_back(static_cast<int>(next));
          }
        }
      }
    }
    EXPECT_EQ(found, strokes) << std::hex << int{code};
  }
}

TEST(CellFillingGlyphs, BlocksAndShades) {
  // The share of pixels with any ink, not the sum of coverage. A shade must therefore ink a
  // quarter, half or three quarters of its pixels.
  auto share = [](const Cell& cell) {
    return static_cast<double>(
               std::count_if(cell.coverage.begin(), cell.coverage.end(), [](auto c) { return c != 0; })) /
           static_cast<double>(cell.coverage.size());
  };
  EXPECT_DOUBLE_EQ(share(Draw(0xDB)), 1.0);
  // With a 12 × 24 cell, each half block must ink exactly half the pixels.
  for (std::uint8_t half : {0xDC, 0xDD, 0xDE, 0xDF}) EXPECT_DOUBLE_EQ(share(Draw(half)), 0.5) << int{half};
  // Row 23 is the last row and column 11 the last column of the default 12 × 24 cell.
  EXPECT_TRUE(Draw(0xDC).Inked(0, 23) && !Draw(0xDC).Inked(0, 0));  // lower half
  EXPECT_TRUE(Draw(0xDF).Inked(0, 0) && !Draw(0xDF).Inked(0, 23));  // upper half
  EXPECT_TRUE(Draw(0xDD).Inked(0, 5) && !Draw(0xDD).Inked(11, 5));  // left half
  EXPECT_TRUE(Draw(0xDE).Inked(11, 5) && !Draw(0xDE).Inked(0, 5));  // right half
  EXPECT_DOUBLE_EQ(share(Draw(0xB0)), 0.25);
  EXPECT_DOUBLE_EQ(share(Draw(0xB1)), 0.5);
  EXPECT_DOUBLE_EQ(share(Draw(0xB2)), 0.75);
}

TEST(CellFillingGlyphs, OtherCodesAreLeftToTheFont) {
  // The buffer is prefilled with 9, so any write by a refusing call shows up below.
  std::vector<std::uint8_t> coverage(12 * 24, 9);
  // 0xAF and 0xE0 are just outside the drawn range 0xB0 to 0xDF.
  for (int code : {0x00, 0x41, 0xAF, 0xE0, 0xFE}) {
    EXPECT_FALSE(platform::DrawCellFillingGlyph(static_cast<std::uint8_t>(code), 12, 24, coverage));
  }
  EXPECT_TRUE(std::all_of(coverage.begin(), coverage.end(), [](auto c) { return c == 9; }));
}

// --- Font atlas ---

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, because the stream's iterators start out
  // equal. Some tests below skip on that.
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

int Ink(const FontAtlas& font, int code) {
  auto glyph = font.Glyph(static_cast<std::uint8_t>(code));
  // Any coverage above 0 counts, however faint the anti-aliased edge.
  return static_cast<int>(std::count_if(glyph.begin(), glyph.end(), [](auto c) { return c > 0; }));
}

constexpr std::string_view kDejaVu = "/usr/share/fonts/truetype/dejavu/";
constexpr std::string_view kNoto = "/usr/share/fonts/truetype/noto/";

// The codes whose glyph is blank in every font.
bool Blank(int code) { return code == 0 || code == ' ' || code == 0xFF; }

// The codes of the control range and 0x7F whose symbols Noto Sans Mono lacks (☼ and ↨, drawn as
// shapes, aside).
constexpr std::array kNotInNotoSansMono = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                           0x0B, 0x0C, 0x0D, 0x0E, 0x1C, 0x7F};

// A fontconfig set-up of its own for the fonts created while it lives: only the given font files,
// and "monospace" meaning Noto Sans Mono, then DejaVu Sans Mono, as on a Debian system with both.
class FontSetUp {
 public:
  // Copies each font file into a private fonts folder and writes a fontconfig file naming that
  // folder and a private cache folder. It then points FONTCONFIG_FILE at that file, saving any
  // earlier value.
  explicit FontSetUp(const std::vector<std::string>& files) : directory_("p101-fonts") {
    std::filesystem::create_directory(directory_.Path() / "fonts");
    for (const std::string& file : files) {
      std::filesystem::copy_file(file, directory_.Path() / "fonts" / std::filesystem::path(file).filename());
    }
    std::ofstream(directory_.Path() / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        << "<fontconfig>\n  <dir>" << (directory_.Path() / "fonts").string() << "</dir>\n  <cachedir>"
        << (directory_.Path() / "cache").string() << "</cachedir>\n"
        << "  <alias><family>monospace</family>\n"
        << "    <prefer><family>Noto Sans Mono</family><family>DejaVu Sans Mono</family></prefer>\n"
        << "  </alias>\n</fontconfig>\n";
    if (const char* previous = std::getenv("FONTCONFIG_FILE")) previous_ = previous;
    // The last argument 1 overwrites an existing value.
    setenv("FONTCONFIG_FILE", (directory_.Path() / "fonts.conf").c_str(), 1);
  }
  // Restores FONTCONFIG_FILE, or unsets it if there was none. The destructor body runs before
  // directory_ is removed, so the variable never names a deleted file.
  ~FontSetUp() {
    if (previous_) {
      setenv("FONTCONFIG_FILE", previous_->c_str(), 1);
    } else {
      unsetenv("FONTCONFIG_FILE");
    }
  }
  // Copying is deleted, so the variable is restored exactly once.
  FontSetUp(const FontSetUp&) = delete;
  FontSetUp& operator=(const FontSetUp&) = delete;
  // The path a copied font has inside the private set-up. Tests compare it with what SystemFonts
  // returns, which shows the set-up is in force.
  std::filesystem::path FontFile(std::string_view name) const { return directory_.Path() / "fonts" / name; }

 private:
  test_support::TempDirectory directory_;
  std::optional<std::string> previous_;
};

// Ink bounds of a glyph: columns and rows from the first inked to one past the last.
struct InkBox {
  int left, right, top, bottom;
  // Height over width. Callers check left < right first, as the test below does.
  double Aspect() const { return static_cast<double>(bottom - top) / (right - left); }
};

InkBox BoxOf(const FontAtlas& font, int code) {
  // The box starts inverted: left at the cell width and right at 0. A glyph with no pixel found
  // therefore keeps left ≥ right.
  InkBox box{font.CellWidth(), 0, font.CellHeight(), 0};
  auto glyph = font.Glyph(static_cast<std::uint8_t>(code));
  for (int y = 0; y < font.CellHeight(); ++y) {
    for (int x = 0; x < font.CellWidth(); ++x) {
      // Coverage below 96 of 255 is left out, so faint anti-aliased edges do not widen the box.
      // Ink in columns 3 to 7 gives left 3 and right 8.
      if (glyph[y * font.CellWidth() + x] < 96) continue;
      box = {std::min(box.left, x), std::max(box.right, x + 1), std::min(box.top, y),
             std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

// For each set-up, only its font files are visible. The bold monospace face must resolve to the
// copy in the private folder. With SystemFonts as fallback, every code except the three blank ones
// must get ink.
TEST(SystemFonts, EveryGlyphHasInkWithTheFontsOfTheUsualSetUps) {
  std::string dejavu(kDejaVu);
  std::string noto(kNoto);
  struct Case {
    std::string name;
    std::vector<std::string> files;
    std::string monospace_bold;  // file name
  };
  for (const Case& set_up : {
           Case{"Noto and DejaVu",
                {noto + "NotoSansMono-Bold.ttf", noto + "NotoSansMono-Regular.ttf", dejavu + "DejaVuSans.ttf",
                 dejavu + "DejaVuSans-Bold.ttf", dejavu + "DejaVuSansMono.ttf",
                 dejavu + "DejaVuSansMono-Bold.ttf"},
                "NotoSansMono-Bold.ttf"},
           Case{"DejaVu only",
                {dejavu + "DejaVuSans.ttf", dejavu + "DejaVuSans-Bold.ttf", dejavu + "DejaVuSansMono.ttf",
                 dejavu + "DejaVuSansMono-Bold.ttf", dejavu + "DejaVuSerif.ttf"},
                "DejaVuSansMono-Bold.ttf"},
           // The regular face of the only monospace font that has the symbols, thickened.
           Case{"Noto bold, DejaVu regular",
                {noto + "NotoSansMono-Bold.ttf", dejavu + "DejaVuSansMono.ttf"},
                "NotoSansMono-Bold.ttf"},
       }) {
    SCOPED_TRACE(set_up.name);
    FontSetUp fonts_only(set_up.files);
    platform::SystemFonts fonts;
    ASSERT_EQ(fonts.MonospaceBold(), fonts_only.FontFile(set_up.monospace_bold));
    FontAtlas font(FileBytes(fonts.MonospaceBold()), &fonts, 20, "monospace,bold");
    // Ink must be absent exactly for 0, the space and 0xFF.
    for (int code = 0; code < 256; ++code) EXPECT_EQ(Ink(font, code) == 0, Blank(code)) << "code " << code;
  }
}

TEST(SystemFonts, TheSystemsOwnSetUpGivesEveryGlyph) {
  platform::SystemFonts fonts;
  // Stops the test if the system has no monospace font at all, with a hint naming a package that
  // supplies one.
  ASSERT_FALSE(fonts.MonospaceBold().empty()) << "no monospace font (fonts-dejavu-core)";
  FontAtlas font(FileBytes(fonts.MonospaceBold()), &fonts, 20, "monospace,bold");
  for (int code = 0; code < 256; ++code) EXPECT_EQ(Ink(font, code) == 0, Blank(code)) << "code " << code;
}

TEST(SystemFonts, AGlyphNoFontHasStaysBlank) {
  std::string noto_bold = std::string(kNoto) + "NotoSansMono-Bold.ttf";
  // With nullptr there is no fallback, so the symbols the font lacks stay blank.
  FontAtlas without_fallback(FileBytes(noto_bold), nullptr, 20, "bold");
  for (int code : kNotInNotoSansMono) EXPECT_EQ(Ink(without_fallback, code), 0) << "code " << code;
  // A set-up holding only that same font, or none at all, gives no other font to fall back to. The
  // missing symbols must stay blank, and ordinary letters must still draw.
  for (const auto& files : {std::vector<std::string>{noto_bold}, std::vector<std::string>{}}) {
    FontSetUp fonts_only(files);
    platform::SystemFonts fonts;
    // MonospaceBold is empty exactly when the set-up holds no fonts.
    EXPECT_EQ(fonts.MonospaceBold().empty(), files.empty());
    FontAtlas font(FileBytes(noto_bold), &fonts, 20, "bold");
    for (int code : kNotInNotoSansMono) EXPECT_EQ(Ink(font, code), 0) << "code " << code;
    EXPECT_GT(Ink(font, 'A'), 0);
  }
}

// A proportional fallback's symbols are wider than a monospace cell: they are scaled down whole,
// neither cut at the cell's sides nor squeezed.
TEST(SystemFonts, AWideGlyphIsScaledToTheCell) {
  std::string noto_bold = std::string(kNoto) + "NotoSansMono-Bold.ttf";
  std::string sans_bold = std::string(kDejaVu) + "DejaVuSans-Bold.ttf";
  FontSetUp proportional_fallback({noto_bold, sans_bold});
  platform::SystemFonts fonts;
  FontAtlas font(FileBytes(noto_bold), &fonts, 20, "bold");
  FontAtlas own(FileBytes(sans_bold), nullptr, 20, "bold");
  // The precondition of the test: the proportional font's own cell is wider than the monospace
  // cell.
  ASSERT_LT(font.CellWidth(), own.CellWidth());
  for (int code : kNotInNotoSansMono) {
    InkBox fallback = BoxOf(font, code);
    InkBox original = BoxOf(own, code);
    ASSERT_LT(fallback.left, fallback.right) << "code " << code;
    // Aspect within 20 percent, and height no greater than in the proportional font's own cell.
    // Scaling down whole keeps the shape and may only shrink it.
    EXPECT_NEAR(fallback.Aspect(), original.Aspect(), 0.2 * original.Aspect()) << "code " << code;
    EXPECT_LE(fallback.bottom - fallback.top, original.bottom - original.top) << "code " << code;
  }
}

class Font : public ::testing::Test {
 protected:
  // ASSERT in SetUp skips the test body when there is no font.
  void SetUp() override {
    system_font = fonts.MonospaceBold();
    ASSERT_FALSE(system_font.empty()) << "no monospace font (fonts-dejavu-core)";
    bytes = FileBytes(system_font);
  }
  platform::SystemFonts fonts;
  std::string system_font;
  std::vector<std::uint8_t> bytes;
};

TEST_F(Font, DistinctGlyphsDiffer) {
  FontAtlas font(bytes, &fonts, 20, "monospace,bold");
  // Monospace cells are taller than wide, and a size of 20 gives at least 20 rows.
  EXPECT_GT(font.CellHeight(), font.CellWidth());
  EXPECT_GE(font.CellHeight(), 20);
  // The arrows of the control range, letters.
  auto same = [&](int a, int b) {
    return std::ranges::equal(font.Glyph(static_cast<std::uint8_t>(a)),
                              font.Glyph(static_cast<std::uint8_t>(b)));
  };
  // Each pair must differ. Two codes drawn alike, such as two blanks or one shared fallback
  // picture, would fail here.
  EXPECT_FALSE(same(0x18, 0x19));
  EXPECT_FALSE(same('A', 'B'));
  EXPECT_FALSE(same(0x04, 0x17));
}

TEST_F(Font, BoldThickensAFaceThatIsNotBold) {
  std::vector<std::uint8_t> regular = FileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  // FileBytes returns an empty vector for a missing file, so the test is skipped rather than
  // failed.
  if (regular.empty()) GTEST_SKIP() << "DejaVu Sans Mono regular is not installed";
  FontAtlas plain(regular, nullptr, 20, "monospace");
  // The style string is expected to be read regardless of case and spaces: "Monospace, BOLD" turns
  // on bold, since the letter gains ink.
  FontAtlas bold(regular, nullptr, 20, "Monospace, BOLD");
  EXPECT_GT(Ink(bold, 'H'), Ink(plain, 'H'));
  // The full block 0xDB is drawn as a cell-filling shape, so bold must not change it.
  EXPECT_EQ(Ink(bold, 0xDB), Ink(plain, 0xDB));
}

TEST_F(Font, SizeSetsTheCell) {
  FontAtlas small(bytes, nullptr, 10, "bold");
  FontAtlas large(bytes, nullptr, 40, "bold");
  EXPECT_LT(small.CellHeight(), large.CellHeight());
  EXPECT_LT(small.CellWidth(), large.CellWidth());
}

TEST_F(Font, DataThatIsNoFontFailsWithError5) {
  std::vector<std::uint8_t> junk(1000, 0x41);
  for (const auto& data : {std::vector<std::uint8_t>{}, junk}) {
    // Both empty data and 1,000 bytes of 'A' must throw RuntimeError with number 5. Not throwing
    // is reported by ADD_FAILURE, and any other exception type fails the test.
    try {
      FontAtlas font(data, &fonts, 20, "bold");
      ADD_FAILURE() << "accepted";
    } catch (const platform::RuntimeError& error) {
      EXPECT_EQ(error.number, 5);
    }
  }
}

// Ink of a glyph along one direction: per row (across the cell) or per column (down the cell), in
// pixels of full coverage.
std::vector<double> Profile(const FontAtlas& font, int code, bool rows) {
  auto glyph = font.Glyph(static_cast<std::uint8_t>(code));
  int width = font.CellWidth();
  std::vector<double> ink(static_cast<std::size_t>(rows ? font.CellHeight() : width), 0.0);
  // Coverage over 255 adds up as whole pixels, so a row of ten fully covered pixels sums to 10.0.
  // k / width is the row and k % width the column.
  for (std::size_t k = 0; k < glyph.size(); ++k) ink[rows ? k / width : k % width] += glyph[k] / 255.0;
  return ink;
}

// The strokes of the letters: one of the two stems of H, a quarter of the way down its ink.
double LetterStroke(const FontAtlas& font) {
  InkBox h = BoxOf(font, 'H');
  // A row a quarter of the way down H's ink crosses both stems but not the crossbar. Half its ink
  // is one stem. For a box from row 4 to 20, the row used is 4 + 16 / 4 = 8.
  return Profile(font, 'H', true)[h.top + (h.bottom - h.top) / 4] / 2;
}

bool Mirrored(const FontAtlas& font, int a, int b, bool left_right) {
  auto first = font.Glyph(static_cast<std::uint8_t>(a));
  auto second = font.Glyph(static_cast<std::uint8_t>(b));
  int width = font.CellWidth();
  int height = font.CellHeight();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // left_right flips x within the same row; otherwise it flips y within the same column.
      // Comparing a code with itself tests its own symmetry.
      int mirror = left_right ? y * width + width - 1 - x : (height - 1 - y) * width + x;
      // A difference above 16 of 255 at any pixel counts as not mirrored. Small differences from
      // anti-aliasing are allowed.
      if (std::abs(first[y * width + x] - second[mirror]) > 16) return false;
    }
  }
  return true;
}

// The arrows are as bold as the letters and span their cell, and the sun is round; the fonts draw
// them thin and small, and a fallback font's sun lopsided.
TEST_F(Font, ArrowsAndTheSunAreDrawnAsShapes) {
  struct Arrow {
    int code;
    bool upright;
    double from, to;  // the part of the ink's length that is shaft
  };
  // from and to give the shaft as fractions of the ink's length. ↑ has its head at the top, so its
  // shaft lies from 0.4 to 0.9.
  const Arrow arrows[] = {
      {0x18, true, 0.4, 0.9},  {0x19, true, 0.1, 0.6},  {0x17, true, 0.3, 0.5},  // ↑ ↓ ↨
      {0x1A, false, 0.1, 0.3}, {0x1B, false, 0.7, 0.9},                          // → ←
  };
  for (int size : {14, 20, 40}) {
    FontAtlas font(bytes, &fonts, size, "monospace,bold");
    double stroke = LetterStroke(font);
    for (const Arrow& arrow : arrows) {
      SCOPED_TRACE("size " + std::to_string(size) + ", code " + std::to_string(arrow.code));
      InkBox box = BoxOf(font, arrow.code);
      // Upright arrows are measured down the cell, with per-row ink giving the shaft's width.
      // Arrows across are measured along it, with per-column ink giving the shaft's thickness.
      int start = arrow.upright ? box.top : box.left;
      int length = arrow.upright ? box.bottom - box.top : box.right - box.left;
      int cell = arrow.upright ? font.CellHeight() : font.CellWidth();
      // The arrow must span at least three quarters of its cell in its own direction.
      EXPECT_GE(length, 0.75 * cell);
      std::vector<double> ink = Profile(font, arrow.code, arrow.upright);
      // With start 2 and length 20, from 0.4 and to 0.9 give rows 10 up to, but not including, 20.
      // The thinnest row in that band is the shaft.
      auto first = ink.begin() + static_cast<int>(std::ceil(start + arrow.from * length));
      auto last = ink.begin() + static_cast<int>(std::floor(start + arrow.to * length));
      double shaft = *std::min_element(first, last);
      // The shaft must be within 30 percent of a letter stem.
      EXPECT_NEAR(shaft, stroke, 0.3 * stroke);
    }
    // ↑ and ↨ must be symmetric left to right, ↓ must be ↑ flipped top to bottom, and ← must be →
    // flipped.
    EXPECT_TRUE(Mirrored(font, 0x18, 0x18, true));
    EXPECT_TRUE(Mirrored(font, 0x17, 0x17, true));
    EXPECT_TRUE(Mirrored(font, 0x18, 0x19, false));
    EXPECT_TRUE(Mirrored(font, 0x1A, 0x1B, true));
    // 0x0F must be symmetric on both axes and at least three quarters of the cell wide.
    EXPECT_TRUE(Mirrored(font, 0x0F, 0x0F, true));
    EXPECT_TRUE(Mirrored(font, 0x0F, 0x0F, false));
    EXPECT_GE(BoxOf(font, 0x0F).right - BoxOf(font, 0x0F).left, 0.75 * font.CellWidth());
  }
}

// --- Page image ---

platform::Rgb PixelAt(const platform::PageImage& image, int x, int y) {
  // Pixels are 4 bytes each, row by row. The first three bytes are red, green and blue.
  const std::uint8_t* pixel = &image.Pixels()[static_cast<std::size_t>((y * image.Width() + x) * 4)];
  return {pixel[0], pixel[1], pixel[2]};
}

TEST(PageImage, CellsShowTheirColoursThroughThePalette) {
  platform::TextPage page;
  // A font atlas with only a cell size of 8 × 16. The page's 80 × 25 cells then give a 640 × 400
  // image.
  FontAtlas font(8, 16);
  page.SetColours(14, 1);
  // Row 2 and column 3 lead to pixel column 2 × 8 and pixel row 16, so Locate counts from 1, row
  // first.
  page.Locate(2, 3);
  page.Print("\xDC");  // lower half block: background above, foreground below
  platform::PageImage image;
  image.Update(page, font, true);
  ASSERT_EQ(image.Width(), 640);
  ASSERT_EQ(image.Height(), 400);
  int x = 2 * 8 + 4;
  // Row 18 lies in the cell's upper half, which shows background 1. Row 29 lies in the lower half,
  // which shows foreground 14, and this test expects 14 to map to EGA colour 62 by default.
  EXPECT_EQ(PixelAt(image, x, 16 + 2), platform::EgaRgb(1));
  EXPECT_EQ(PixelAt(image, x, 16 + 13), platform::EgaRgb(62));
  EXPECT_EQ(PixelAt(image, 0, 0), platform::EgaRgb(0));

  // Only the palette changes, not any cell, yet the next Update must repaint with the new colour.
  page.SetPalette(14, 36);
  image.Update(page, font, true);
  EXPECT_EQ(PixelAt(image, x, 16 + 13), platform::EgaRgb(36));
}

TEST(PageImage, RepaintsOnlyChangedRowsAndHidesBlinkingInkInTheOffPhase) {
  platform::TextPage page;
  FontAtlas font(8, 16);
  platform::PageImage image;
  // The first Update paints the whole page from row 0. A second Update with nothing changed
  // reports an empty span.
  EXPECT_EQ(image.Update(page, font, true).first, 0);
  EXPECT_TRUE(image.Update(page, font, true).Empty());

  // 16 + 15 is foreground 15 with blinking, on background 4.
  page.SetColours(16 + 15, 4);
  page.Locate(5, 10);
  page.Print("\xDB");
  platform::RowSpan changed = image.Update(page, font, true);
  // Only the pixel rows of text row 5 change: from 64 up to, but not including, 80.
  EXPECT_EQ(changed.first, 4 * 16);
  EXPECT_EQ(changed.last, 5 * 16);
  EXPECT_EQ(PixelAt(image, 9 * 8 + 1, 4 * 16 + 1), platform::EgaRgb(63));

  // false is the off phase of blinking. The blinking cell is repainted and shows its background,
  // then its ink again in the on phase.
  changed = image.Update(page, font, false);
  EXPECT_EQ(changed.first, 4 * 16);
  EXPECT_EQ(PixelAt(image, 9 * 8 + 1, 4 * 16 + 1), platform::EgaRgb(4));
  image.Update(page, font, true);
  EXPECT_EQ(PixelAt(image, 9 * 8 + 1, 4 * 16 + 1), platform::EgaRgb(63));
}

// --- Picture ---

TEST(Picture, RefusesBytesThatAreNoJpeg) {
  const std::string pnm_header = "P5625\n5525\n552828";  // crashed the system's PNM reader
  // Empty bytes, filler, a text header, a JPEG start marker with nothing after it, and a PNG
  // signature must each be refused.
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},
      std::vector<std::uint8_t>(100, 0x55),
      std::vector<std::uint8_t>(pnm_header.begin(), pnm_header.end()),
      {0xFF, 0xD8},
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
  };
  for (const std::vector<std::uint8_t>& bytes : cases) EXPECT_FALSE(platform::DecodePicture(bytes));
}

// The header tells the size: a picture larger than a screen-sized window can use is refused before
// its pixels take the memory (a file of a few kilobytes can declare 16384 x 16384, 1 GiB of
// pixels and half a minute of decoding).
TEST(Picture, RefusesFromItsHeaderAPictureLargerThanTheLimits) {
  // SmallJpeg gives a valid 16 × 8 picture, decoded to 4 bytes a pixel. DeclaringSize changes only
  // the size in its header.
  const std::vector<std::uint8_t> jpeg = picture_test::SmallJpeg(16, 8);
  const std::optional<platform::Picture> small = platform::DecodePicture(jpeg);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 16);
  EXPECT_EQ(small->height, 8);
  EXPECT_EQ(small->rgba.size(), 16u * 8 * 4);
  // 8192 × 4097 is 33,558,528 pixels, just over 2^25.
  for (auto [width, height] : {std::pair{16384, 16384}, {8193, 8}, {8, 8193}, {8192, 4097}}) {
    EXPECT_FALSE(platform::DecodePicture(picture_test::DeclaringSize(jpeg, width, height)))
        << width << "x" << height;
  }
}

// Each side must be 1 to 8,192, and the product at most 2^25 = 33,554,432. 8192 × 4096 is exactly
// 2^25 and fits, 7680 × 4320 = 33,177,600 fits, and zero or negative sides do not.
TEST(Picture, AtMost8192PixelsASideAnd2To25InAll) {
  struct Case {
    int width, height;
    bool fits;
  } cases[] = {
      {800, 600, true}, {7680, 4320, true}, {8192, 4096, true}, {4096, 8192, true}, {8192, 4097, false},
      {8193, 1, false}, {1, 8193, false},   {0, 600, false},    {800, -1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::PictureFits(c.width, c.height), c.fits) << c.width << "x" << c.height;
}

}  // namespace
