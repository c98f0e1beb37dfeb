#pragma once
// CLoopPart: the "_b" part of an intro-and-loop pair (sound.h) as the
// decoder of the first part holds it. Once a read has run past the end of
// the first part, the decoder has entered the loop part, and its reads and
// rewinds stay there.

#include <cstdint>
#include <memory>

#include "sound/sound.h"

namespace velmora {

class CFileFactory;

class CLoopPart {
 public:
  // Forgets the part (the decoder opens another file).
  void Reset();
  // Opens the "_b" part named after `file` through `files` (may be null: no
  // pairs) with `part`, a closed sound of the decoder's own kind. The part
  // is kept only when its channels, bits and rate are those of `first`: a
  // part of another format would play at the wrong speed or width, and the
  // sound then has no loop part.
  void Open(CFileFactory* files, const CFile& file, const ISound& first, SoundPtr part);

  bool Exists() const { return m_sound != nullptr; }
  bool Entered() const { return m_entered; }
  // Bytes of PCM in the part; 0 when there is none.
  int32_t GetSize() const { return m_sound ? m_sound->GetDataSize() : 0; }
  void LoadToMemory() {
    if (m_sound) m_sound->LoadToMemory();
  }

  // Enters the part (which must exist) after the first part delivered `got`
  // of the `bytes` wanted in `buffer`, and fills the rest from it; answers
  // the bytes in `buffer` now.
  int32_t Continue(void* buffer, int32_t got, int32_t bytes);
  // Once entered: reads and rewinds the part.
  int32_t Read(void* buffer, int32_t bytes) { return m_sound->Read(buffer, bytes); }
  void Rewind() { m_sound->Rewind(); }

 private:
  SoundPtr m_sound;
  bool m_entered = false;
};

}  // namespace velmora
