// Sound output through OpenAL Soft: one device and context, a source and a buffer per opened
// sound, and one voice that plays tones one after another. Sounds are resampled with speexdsp to
// the device's rate before they reach OpenAL.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/sound/wav_reader.h"

namespace platform {

// The sound converted to another rate (same channels); the length scales with the rates.
PcmSound Resample(const PcmSound& sound, int rate);

enum class AudioFailure { kNoDevice, kNoContext };

class AudioOutput {
 public:
  // The default device with a current context; nullptr and the reason when either cannot be had.
  static std::unique_ptr<AudioOutput> Open(AudioFailure& failure);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  int Rate() const { return rate_; }

  // A handle above 0 for the sound, ready to play; 0 when OpenAL refuses it.
  long Load(PcmSound sound);
  // Gain 0 to 1.
  void SetVolume(long handle, double level);
  // Starts the sound from its beginning and returns.
  void Play(long handle);
  // Releases the sound now, or once it has finished when it is still playing.
  void Close(long handle);
  // Queues a sine tone after the tones still playing and returns.
  void StartTone(double frequency, double seconds);
  // Releases closed sounds that have finished and keeps the tone voice fed; called often.
  void Service();

  // Sounds loaded and not yet released (closing ones included).
  std::size_t SoundCount() const { return sounds_.size(); }

 private:
  AudioOutput(ALCdevice* device, ALCcontext* context);
  struct Sound {
    ALuint source = 0;
    ALuint buffer = 0;
    bool closing = false;
  };
  struct ToneRequest {
    double frequency;
    long length;    // samples
    long position;  // samples already queued
  };
  void Release(const Sound& sound);
  void FeedTones();

  ALCdevice* device_;
  ALCcontext* context_;
  int rate_ = 44100;
  long next_handle_ = 1;
  std::map<long, Sound> sounds_;
  ALuint tone_source_ = 0;
  std::vector<ALuint> spare_tone_buffers_;
  std::deque<ToneRequest> tones_;
  std::deque<std::pair<ALuint, long>> queued_tones_;  // buffer and samples, in play order
  long queued_tone_samples_ = 0;
  double tone_phase_ = 0;
};

}  // namespace platform
