/*
 * Turns a sound script into WAV files. Each noise or tone part adds its enveloped waveform into
 * the double sample buffer of the current sound. finish converts that buffer with WavFile whenever
 * a new sound line starts or the source ends. Noise streams are seeded from a counter, so
 * regenerating gives identical bytes.
 */
#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace p101data {

namespace {

void AppendLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string WavFile(const std::vector<double>& samples) {
  // Two bytes per mono 16-bit sample; the RIFF size counts everything after its own field, which
  // is 36 header bytes plus the data.
  const auto data_size = static_cast<uint32_t>(samples.size() * 2);
  std::string file = "RIFF";
  AppendLittleEndian(file, 36 + data_size, 4);
  file += "WAVEfmt ";
  AppendLittleEndian(file, 16, 4);           // format chunk size
  AppendLittleEndian(file, 1, 2);            // PCM
  AppendLittleEndian(file, 1, 2);            // mono
  AppendLittleEndian(file, kSampleRate, 4);  // samples per second
  AppendLittleEndian(file, kSampleRate * 2, 4);
  AppendLittleEndian(file, 2, 2);   // bytes per frame
  AppendLittleEndian(file, 16, 2);  // bits per sample
  file += "data";
  AppendLittleEndian(file, data_size, 4);
  for (const double sample : samples) {
    // Clamping first makes parts that add up past full scale clip rather than wrap around.
    const auto value = static_cast<int16_t>(std::lround(std::clamp(sample, -1.0, 1.0) * 32767.0));
    AppendLittleEndian(file, static_cast<uint16_t>(value), 2);
  }
  return file;
}

// Deterministic white noise in [-1, 1], so that a regenerated file is the same.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Dividing the 32-bit state by 2147483647.5 gives a value in [0, 2), which becomes [-1, 1)
    // after the subtraction.
    return static_cast<double>(state_) / 2147483647.5 - 1.0;
  }

 private:
  uint32_t state_;
};

double Envelope(double t, double length, double attack, double decay) {
  constexpr double kFade = 0.003;
  // Exponential decay from 1, times a linear rise during attack and a linear fall over the last 3
  // ms; with attack 0.002, the level at t = 0.001 is halved.
  double level = std::exp(-t / decay);
  if (attack > 0 && t < attack) level *= t / attack;
  if (length - t < kFade) level *= std::max(0.0, (length - t) / kFade);
  return level;
}

}  // namespace

std::map<std::string, std::string> SynthesizeSounds(std::string_view source, const std::string& name) {
  std::map<std::string, std::string> files;
  std::string current;
  std::vector<double> samples;
  const auto finish = [&] {
    // A repeated file name replaces the earlier sound; nothing is stored before the first sound
    // line.
    if (!current.empty()) files[current] = WavFile(samples);
  };
  std::istringstream lines{std::string(source)};
  std::string line;
  int line_number = 0;
  uint32_t seed = 1;
  while (std::getline(lines, line)) {
    ++line_number;
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword[0] == '#') continue;
    const auto fail = [&](const std::string& what) {
      throw std::runtime_error(name + ":" + std::to_string(line_number) + ": " + what);
    };
    if (keyword == "sound") {
      finish();
      double seconds = 0;
      if (!(words >> current >> seconds) || seconds <= 0 || seconds > 10) fail("bad sound line");
      // The length is truncated to whole samples: 0.5 s gives 11025 samples of silence for the
      // parts to add into.
      samples.assign(static_cast<size_t>(seconds * kSampleRate), 0.0);
      continue;
    }
    if (current.empty()) fail("part before any sound");
    const bool is_noise = keyword == "noise";
    if (!is_noise && keyword != "tone") fail("unknown directive " + keyword);
    double start = 0, length = 0, level = 0, attack = 0, decay = 0, frequency = 0;
    if (is_noise) {
      words >> start >> length >> level >> attack >> decay >> frequency;
    } else {
      words >> start >> length >> frequency >> level >> attack >> decay;
    }
    if (!words || start < 0 || length <= 0 || decay <= 0 || frequency <= 0) fail("bad " + keyword + " line");
    // seed advances for every part, tone or noise, so inserting a part changes the noise of every
    // later part.
    Noise noise(seed++ * 2654435761u);
    // This is the one-pole low-pass coefficient for the noise cutoff: 1000 Hz gives about 0.25, so
    // each sample moves a quarter of the way toward the new noise value.
    const double smoothing = 1.0 - std::exp(-2.0 * std::numbers::pi * frequency / kSampleRate);
    double filtered = 0;
    const auto first = static_cast<size_t>(start * kSampleRate);
    const auto count = static_cast<size_t>(length * kSampleRate);
    // Samples of a part that fall past the end of the sound are dropped.
    for (size_t i = 0; i < count && first + i < samples.size(); ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      double wave = 0;
      if (is_noise) {
        filtered += smoothing * (noise.Next() - filtered);
        wave = filtered;
      } else {
        wave = std::sin(2.0 * std::numbers::pi * frequency * t);
      }
      samples[first + i] += level * Envelope(t, length, attack, decay) * wave;
    }
  }
  finish();
  return files;
}

}  // namespace p101data
