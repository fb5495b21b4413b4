/*
 * Drives OpenAL playback. Open makes the device and a current context. Load resamples PCM to the
 * device rate and gives it its own buffer and source under a handle. Close defers the release
 * while a source is still playing, until Service sees it stop. Tones wait as requests and are
 * synthesized into mono chunks of at most a quarter second, kept about half a second ahead on one
 * streaming source. StartTone and Service both call FeedTones, which recycles played buffers and
 * restarts the source when it has run dry, so Service must keep being called or tones stall.
 */
#include "platform/sound/audio_output.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

// 30 percent of full 16-bit scale, which leaves headroom below clipping.
constexpr double kToneAmplitude = 0.3 * 32767;
constexpr double kToneRampSeconds = 0.001;  // fade in and out, against clicks
constexpr double kToneChunkSeconds = 0.25;
constexpr double kToneAheadSeconds = 0.5;  // kept queued in front of the playing tone

// Any channel count other than 2 is treated as mono.
ALenum FormatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

}  // namespace

PcmSound Resample(const PcmSound& sound, int rate) {
  // When no conversion is needed, the result is a copy relabelled with the target rate.
  if (sound.rate == rate || sound.samples.empty()) {
    PcmSound same = sound;
    same.rate = rate;
    return same;
  }
  auto channels = static_cast<spx_uint32_t>(sound.channels);
  int error = 0;
  SpeexResamplerState* state =
      speex_resampler_init(channels, static_cast<spx_uint32_t>(sound.rate), static_cast<spx_uint32_t>(rate),
                           SPEEX_RESAMPLER_QUALITY_DEFAULT, &error);
  PcmSound result;
  result.rate = rate;
  result.channels = sound.channels;
  // When speex cannot create a resampler, the result is empty at the new rate; Load then turns it
  // into one silent frame.
  if (state == nullptr) return result;
  // Skipping the filter's leading zeros lines the output up with the start of the input.
  speex_resampler_skip_zeros(state);

  std::size_t frames = sound.samples.size() / channels;
  auto wanted = static_cast<std::size_t>(
      std::ceil(static_cast<double>(frames) * rate / static_cast<double>(sound.rate)));
  // 64 spare frames give room beyond the ceiling: 22050 frames from 22050 Hz to 44100 Hz want
  // 44100 frames, with room for 44164.
  result.samples.resize((wanted + 64) * channels);
  std::size_t out_frames = result.samples.size() / channels;
  std::size_t out_done = 0;
  auto feed = [&](const spx_int16_t* input, std::size_t in_frames) {
    std::size_t in_done = 0;
    // speex reports the frames it consumed and produced through in_length and out_length. The loop
    // stops when output is full or when a pass makes no progress.
    while (in_done < in_frames && out_done < out_frames) {
      auto in_length = static_cast<spx_uint32_t>(in_frames - in_done);
      auto out_length = static_cast<spx_uint32_t>(out_frames - out_done);
      speex_resampler_process_interleaved_int(state, input + in_done * channels, &in_length,
                                              result.samples.data() + out_done * channels, &out_length);
      if (in_length == 0 && out_length == 0) break;
      in_done += in_length;
      out_done += out_length;
    }
  };
  feed(sound.samples.data(), frames);
  // Then zeros enough to push the resampler's delay line out (twice its latency, as skipping the
  // leading zeros holds back that much more).
  auto flush = static_cast<std::size_t>(2 * speex_resampler_get_input_latency(state) + 1);
  std::vector<spx_int16_t> zeros(flush * channels, 0);
  feed(zeros.data(), flush);
  speex_resampler_destroy(state);
  // Trimmed to ceil(frames × rate / source rate), so any surplus from the flush is dropped.
  result.samples.resize(std::min(out_done, wanted) * channels);
  return result;
}

std::unique_ptr<AudioOutput> AudioOutput::Open(AudioFailure& failure) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    failure = AudioFailure::kNoDevice;
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
    // A failed context leaves nothing open; the device is closed before returning.
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    failure = AudioFailure::kNoContext;
    return nullptr;
  }
  return std::unique_ptr<AudioOutput>(new AudioOutput(device, context));
}

AudioOutput::AudioOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
  ALCint rate = 0;
  alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
  // The device's reported frequency replaces the 44100 default only when it is positive.
  if (rate > 0) rate_ = rate;
  alGenSources(1, &tone_source_);
}

AudioOutput::~AudioOutput() {
  for (const auto& [handle, sound] : sounds_) Release(sound);
  alSourceStop(tone_source_);
  alSourcei(tone_source_, AL_BUFFER, 0);
  alDeleteSources(1, &tone_source_);
  for (const auto& [buffer, length] : queued_tones_) alDeleteBuffers(1, &buffer);
  for (ALuint buffer : spare_tone_buffers_) alDeleteBuffers(1, &buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

long AudioOutput::Load(PcmSound sound) {
  if (sound.rate != rate_) sound = Resample(sound, rate_);
  // An empty sound becomes one silent frame per channel, so the buffer always gets data.
  if (sound.samples.empty()) sound.samples.assign(static_cast<std::size_t>(sound.channels), 0);
  // Clearing any pending error makes the check below reflect only these calls.
  alGetError();
  Sound entry;
  alGenBuffers(1, &entry.buffer);
  alBufferData(entry.buffer, FormatOf(sound.channels), sound.samples.data(),
               static_cast<ALsizei>(sound.samples.size() * sizeof(std::int16_t)), rate_);
  alGenSources(1, &entry.source);
  alSourcei(entry.source, AL_BUFFER, static_cast<ALint>(entry.buffer));
  if (alGetError() != AL_NO_ERROR) {
    // Release skips names that are still 0, so a half-made entry is cleaned up safely.
    Release(entry);
    return 0;
  }
  // Handles start at 1 and only go up, so a released handle is never handed out again.
  long handle = next_handle_++;
  sounds_[handle] = entry;
  return handle;
}

void AudioOutput::SetVolume(long handle, double level) {
  auto found = sounds_.find(handle);
  if (found != sounds_.end()) alSourcef(found->second.source, AL_GAIN, static_cast<ALfloat>(level));
}

void AudioOutput::Play(long handle) {
  auto found = sounds_.find(handle);
  // A sound marked closing is not started again.
  if (found != sounds_.end() && !found->second.closing) alSourcePlay(found->second.source);
}

void AudioOutput::Close(long handle) {
  auto found = sounds_.find(handle);
  if (found == sounds_.end()) return;
  ALint state = AL_STOPPED;
  alGetSourcei(found->second.source, AL_SOURCE_STATE, &state);
  // A playing sound is only marked; Service releases it once it stops. Anything else is released
  // at once.
  if (state == AL_PLAYING) {
    found->second.closing = true;
    return;
  }
  Release(found->second);
  sounds_.erase(found);
}

void AudioOutput::Release(const Sound& sound) {
  if (sound.source != 0) {
    alSourceStop(sound.source);
    // The buffer is detached from the source before the buffer itself is deleted.
    alSourcei(sound.source, AL_BUFFER, 0);
    alDeleteSources(1, &sound.source);
  }
  if (sound.buffer != 0) alDeleteBuffers(1, &sound.buffer);
}

void AudioOutput::StartTone(double frequency, double seconds) {
  // The length is in samples: 0.5 s at 44100 Hz gives 22050. Anything under half a sample rounds
  // to 0 and is dropped.
  auto length = static_cast<long>(std::lround(seconds * rate_));
  if (length <= 0) return;
  tones_.push_back({frequency, length, 0});
  FeedTones();
}

void AudioOutput::Service() {
  for (auto it = sounds_.begin(); it != sounds_.end();) {
    ALint state = AL_STOPPED;
    // The source state is queried only for closing sounds; the others are never released here.
    if (it->second.closing) alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    if (it->second.closing && state != AL_PLAYING) {
      Release(it->second);
      it = sounds_.erase(it);
    } else {
      ++it;
    }
  }
  // Feeding continues while buffers are still queued, so the played ones are reclaimed.
  if (!tones_.empty() || queued_tone_samples_ > 0) FeedTones();
}

void AudioOutput::FeedTones() {
  ALint processed = 0;
  alGetSourcei(tone_source_, AL_BUFFERS_PROCESSED, &processed);
  // Processed buffers come off in play order, matching the front of queued_tones_.
  while (processed-- > 0 && !queued_tones_.empty()) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(tone_source_, 1, &buffer);
    spare_tone_buffers_.push_back(buffer);
    queued_tone_samples_ -= queued_tones_.front().second;
    queued_tones_.pop_front();
  }

  auto chunk_limit = static_cast<long>(kToneChunkSeconds * rate_);
  auto ahead = static_cast<long>(kToneAheadSeconds * rate_);
  // At 44100 Hz the ramp is 44 samples, and it is never shorter than 1.
  auto ramp = std::max(1L, static_cast<long>(kToneRampSeconds * rate_));
  std::vector<std::int16_t> samples;
  // At 44100 Hz, ahead is 22050 and a chunk is 11025. From empty, two chunks are queued per call.
  while (!tones_.empty() && queued_tone_samples_ < ahead) {
    ToneRequest& tone = tones_.front();
    // A 1 s tone at 44100 Hz goes out as four chunks of 11025 samples, possibly over several
    // calls.
    long count = std::min(chunk_limit, tone.length - tone.position);
    samples.resize(static_cast<std::size_t>(count));
    double step = 2 * std::numbers::pi * tone.frequency / rate_;
    // A tone the device rate cannot carry (above half of it) would come out at a false, lower
    // pitch: it keeps its time in silence instead.
    double amplitude = tone.frequency < rate_ / 2.0 ? kToneAmplitude : 0;
    for (long k = 0; k < count; ++k) {
      long at = tone.position + k;
      // The envelope rises over the first ramp samples, falls over the last, and stays at 1
      // between them.
      double envelope =
          std::min({1.0, static_cast<double>(at) / ramp, static_cast<double>(tone.length - at) / ramp});
      samples[static_cast<std::size_t>(k)] =
          static_cast<std::int16_t>(std::lround(amplitude * envelope * std::sin(tone_phase_)));
      // The phase carries across chunks, so the sine has no jump between buffers. It is reset to 0
      // when a tone ends, so the next tone starts at zero.
      tone_phase_ = std::fmod(tone_phase_ + step, 2 * std::numbers::pi);
    }
    ALuint buffer = 0;
    // Played buffers are reused before any new one is generated.
    if (spare_tone_buffers_.empty()) {
      alGenBuffers(1, &buffer);
    } else {
      buffer = spare_tone_buffers_.back();
      spare_tone_buffers_.pop_back();
    }
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(count * sizeof(std::int16_t)),
                 rate_);
    alSourceQueueBuffers(tone_source_, 1, &buffer);
    queued_tone_samples_ += count;
    queued_tones_.emplace_back(buffer, count);
    tone.position += count;
    if (tone.position >= tone.length) {
      tones_.pop_front();
      tone_phase_ = 0;
    }
  }
  ALint state = AL_STOPPED;
  alGetSourcei(tone_source_, AL_SOURCE_STATE, &state);
  // The source is restarted when it has stopped, as on the first tone or after it ran out of
  // queued buffers.
  if (state != AL_PLAYING && !queued_tones_.empty()) alSourcePlay(tone_source_);
}

}  // namespace platform
