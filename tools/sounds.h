// Synthesized mechanical sounds, written as 16-bit mono PCM WAV files.
//
// A sound source is text, one directive per line ('#' starts a comment line):
//   sound <file> <seconds>                          starts a sound of that length
//   noise <start> <length> <level> <attack> <decay> <lowpass Hz>
//   tone  <start> <length> <Hz> <level> <attack> <decay>
// Times are seconds. Each part rises over <attack>, falls as exp(-t / <decay>)
// and fades out over its last 3 ms; the parts of a sound are added up.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace p101data {

constexpr int kSampleRate = 22050;

// File name -> WAV file, for every sound of the source.
std::map<std::string, std::string> SynthesizeSounds(std::string_view source, const std::string& name);

}  // namespace p101data
