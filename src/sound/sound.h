#pragma once
// ISound: a decoded sound that a player pulls little-endian interleaved PCM
// from (16-bit, or for WAV the file's own 8 or 16 bits). A sound is opened
// once by its loader, then read and rewound by one player at a time.
//
// Intro-and-loop pairs: a sound whose file name (without extension) ends in
// "_a" also opens the "_b" file beside it. Reading past the end of the first
// part continues into the "_b" part, and from then on reads and rewinds stay
// in the "_b" part, so a looping player repeats only that part.

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class CFile;

class ISound {
 public:
  virtual ~ISound() = default;

  // True on failure.
  virtual bool Open(const std::shared_ptr<CFile>& file) = 0;
  // Reads the whole file into memory so that decoding no longer touches it.
  virtual void LoadToMemory() = 0;
  // Up to `bytes` bytes of PCM; 0 at the end, -1 when the sound is not open.
  virtual int32_t Read(void* buffer, int32_t bytes) = 0;
  virtual void Rewind() = 0;
  virtual int32_t GetSampleRate() const = 0;
  virtual int32_t GetBitsPerSample() const = 0;
  virtual uint16_t GetChannels() const = 0;
  // Bytes of PCM in this part (the "_a" part of a pair).
  virtual int32_t GetDataSize() const = 0;
  // Bytes of PCM in the "_b" part; 0 when there is none.
  virtual int32_t GetLoopPartSize() const = 0;

  // Bytes of one sample frame (all channels).
  int32_t GetBlockAlign() const { return GetChannels() * (GetBitsPerSample() / 8); }
};

using SoundPtr = std::shared_ptr<ISound>;

// The name of the "_b" part of an intro file: the name with its "_a" before
// the extension replaced by "_b", or empty when the name does not end in
// "_a". `encoding` is the name encoding (storage/encoding.h).
std::string LoopPartName(const std::string& name, int32_t encoding);

}  // namespace velmora
