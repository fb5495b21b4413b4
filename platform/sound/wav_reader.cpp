/*
 * Parses RIFF/WAVE PCM either from memory or from a regular file, through a ByteSource, so both
 * paths share the same chunk walk. ReadLayout finds the first format and data chunks, and
 * ReadFormat accepts only 8- or 16-bit mono or stereo PCM within the rate limits. ReadSound
 * refuses sounds whose 16-bit size at the higher of the two rates would exceed kLargestSoundBytes,
 * then converts the samples to signed 16-bit. Any failure yields an empty optional.
 */
#include "platform/sound/wav_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kLowestRate = 8000;
constexpr std::uint32_t kHighestRate = 192000;
constexpr std::size_t kFormatBytesRead = 40;  // the extensible header; the plain one is 16

// Little-endian, as RIFF stores its numbers.
std::uint16_t Read16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

std::uint32_t Read32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Where a WAV file's bytes come from: the whole file in memory, or a file read piece by piece.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Size() const = 0;
  // The `length` bytes from `offset` on, valid until the next read; fewer when they cannot be read.
  virtual std::span<const std::uint8_t> Read(std::size_t offset, std::size_t length) = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Size() const override { return bytes_.size(); }
  std::span<const std::uint8_t> Read(std::size_t offset, std::size_t length) override {
    // An offset past the end is clamped to the end, so the read yields an empty span.
    offset = std::min(offset, bytes_.size());
    return bytes_.subspan(offset, std::min(length, bytes_.size() - offset));
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

class FileSource : public ByteSource {
 public:
  FileSource(int descriptor, std::size_t size) : descriptor_(descriptor), size_(size) {}
  std::size_t Size() const override { return size_; }
  std::span<const std::uint8_t> Read(std::size_t offset, std::size_t length) override {
    // Loops over partial reads and EINTR. End of file or an error stops early, returning fewer
    // bytes than asked. The span points into buffer_, so the next Read invalidates it.
    buffer_.resize(length);
    std::size_t done = 0;
    while (done < length) {
      ssize_t got =
          pread(descriptor_, buffer_.data() + done, length - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return std::span(buffer_).first(done);
  }

 private:
  int descriptor_;
  std::size_t size_;
  std::vector<std::uint8_t> buffer_;
};

struct Format {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  // Bytes per frame: 16-bit stereo gives 4, and 8-bit mono gives 1.
  std::size_t FrameBytes() const { return static_cast<std::size_t>(bits / 8 * channels); }
};

// The format chunk's contents, when they describe PCM we can play.
std::optional<Format> ReadFormat(std::span<const std::uint8_t> chunk) {
  if (chunk.size() < 16) return std::nullopt;
  std::uint16_t tag = Read16(&chunk[0]);
  if (tag == kFormatExtensible) {
    // cbSize, valid bits, channel mask, then the sub-format GUID whose first two bytes are the tag.
    if (chunk.size() < 40) return std::nullopt;
    tag = Read16(&chunk[24]);
  }
  if (tag != kFormatPcm) return std::nullopt;
  Format format;
  format.channels = Read16(&chunk[2]);
  std::uint32_t rate = Read32(&chunk[4]);
  format.bits = Read16(&chunk[14]);
  // These checks come after the tag test, so a non-PCM chunk is refused before its fields are
  // looked at.
  if (format.channels < 1 || format.channels > 2) return std::nullopt;
  if (format.bits != 8 && format.bits != 16) return std::nullopt;
  if (rate < kLowestRate || rate > kHighestRate) return std::nullopt;
  format.rate = static_cast<int>(rate);
  return format;
}

// What the chunk headers say: the format, and where the whole frames of the samples lie.
struct Layout {
  Format format;
  std::size_t data_offset = 0;
  std::size_t frames = 0;
};

std::optional<Layout> ReadLayout(ByteSource& source) {
  std::size_t size = source.Size();
  std::span<const std::uint8_t> riff = source.Read(0, 12);
  if (riff.size() < 12 || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
      std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  std::optional<Format> format;
  std::size_t data_offset = 0;
  std::size_t data_size = 0;
  bool have_data = false;
  std::size_t position = 12;
  // The walk continues only while a whole 8-byte chunk header still fits in the file.
  while (position + 8 <= size) {
    std::span<const std::uint8_t> header = source.Read(position, 8);
    if (header.size() < 8) return std::nullopt;
    char id[4];
    std::memcpy(id, header.data(), 4);
    std::size_t declared = Read32(header.data() + 4);
    std::size_t available = size - position - 8;
    // A declared size past the end of the file is clipped, so a truncated data chunk keeps the
    // bytes it has.
    std::size_t body_size = std::min(declared, available);
    // Only the first format chunk and the first data chunk count; repeats are skipped.
    if (std::memcmp(id, "fmt ", 4) == 0 && !format) {
      std::size_t wanted = std::min(body_size, kFormatBytesRead);
      std::span<const std::uint8_t> body = source.Read(position + 8, wanted);
      // A format chunk shorter than 16 bytes reaches ReadFormat short and is refused there.
      if (body.size() < wanted) return std::nullopt;
      format = ReadFormat(body);
      if (!format) return std::nullopt;
    } else if (std::memcmp(id, "data", 4) == 0 && !have_data) {
      data_offset = position + 8;
      data_size = body_size;
      have_data = true;
    }
    // A chunk that reaches or overruns the end of the file is the last one read.
    if (declared >= available) break;
    // An odd-sized chunk is followed by a pad byte: a declared size of 7 moves the next header 16
    // bytes on.
    position += 8 + declared + (declared & 1);
  }
  if (!format || !have_data) return std::nullopt;
  // Only whole frames count: 10 data bytes of 16-bit stereo give 2 frames.
  return Layout{*format, data_offset, data_size / format->FrameBytes()};
}

// The bytes of the samples at 16 bits, at the sound's rate or the playing rate, whichever is higher.
std::size_t HeldBytes(const Layout& layout, int play_rate) {
  auto rate = static_cast<std::size_t>(layout.format.rate);
  std::size_t highest = std::max(rate, static_cast<std::size_t>(std::max(play_rate, 0)));
  // Rounded up. 11025 frames at 11025 Hz, played at 44100 Hz, hold 44100 frames, which is 176400
  // bytes in stereo. A lower play rate uses the sound's own rate.
  std::size_t frames = (layout.frames * highest + rate - 1) / rate;
  return frames * static_cast<std::size_t>(layout.format.channels) * sizeof(std::int16_t);
}

std::optional<PcmSound> ReadSound(ByteSource& source, int play_rate) {
  std::optional<Layout> layout = ReadLayout(source);
  // The size is checked before the samples are read, so an oversized file is never loaded.
  if (!layout || HeldBytes(*layout, play_rate) > kLargestSoundBytes) return std::nullopt;
  const Format& format = layout->format;
  std::size_t data_bytes = layout->frames * format.FrameBytes();
  std::span<const std::uint8_t> data = source.Read(layout->data_offset, data_bytes);
  if (data.size() < data_bytes) return std::nullopt;

  PcmSound sound;
  sound.rate = format.rate;
  sound.channels = format.channels;
  std::size_t count = layout->frames * static_cast<std::size_t>(format.channels);
  sound.samples.resize(count);
  if (format.bits == 8) {
    // 8-bit samples are unsigned around 128.
    for (std::size_t k = 0; k < count; ++k)
      sound.samples[k] = static_cast<std::int16_t>((data[k] - 128) * 256);
  } else {
    for (std::size_t k = 0; k < count; ++k)
      sound.samples[k] = static_cast<std::int16_t>(Read16(&data[2 * k]));
  }
  return sound;
}

}  // namespace

std::optional<PcmSound> ReadWav(std::span<const std::uint8_t> bytes, int play_rate) {
  MemorySource source(bytes);
  return ReadSound(source, play_rate);
}

std::optional<PcmSound> ReadWavFile(const std::string& path, int play_rate) {
  // Not blocking: a FIFO of the name is refused below, not waited on.
  int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  std::optional<PcmSound> sound;
  struct stat status {};
  // Only regular files are parsed; directories and FIFOs give an empty result. The descriptor is
  // closed on every path after it is opened.
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    FileSource source(descriptor, static_cast<std::size_t>(status.st_size));
    sound = ReadSound(source, play_rate);
  }
  close(descriptor);
  return sound;
}

}  // namespace platform
