/*
 * Holds the optional loop part of a sound. Open keeps the part only when it opens and matches the
 * first part's format, and Continue tops up a short read from it and marks it entered.
 */
#include "sound/loop_part.h"

#include <string>

#include "storage/file.h"
#include "storage/file_factory.h"

namespace velmora {

void CLoopPart::Reset() {
  m_sound.reset();
  m_entered = false;
}

void CLoopPart::Open(CFileFactory* files, const CFile& file, const ISound& first, SoundPtr part) {
  if (files == nullptr) return;
  const std::string name = LoopPartName(file.GetName(), file.GetEncoding());
  if (name.empty()) return;
  std::shared_ptr<CFile> part_file = files->Create();
  part_file->SetEncoding(file.GetEncoding());
  if (!part_file->Open(name) && !part->Open(part_file) &&
      part->GetChannels() == first.GetChannels() &&
      part->GetBitsPerSample() == first.GetBitsPerSample() &&
      part->GetSampleRate() == first.GetSampleRate()) {
    // If either open fails or the format differs, m_sound is left unchanged.
    m_sound = std::move(part);
  }
}

int32_t CLoopPart::Continue(void* buffer, int32_t got, int32_t bytes) {
  m_entered = true;
  const int32_t more = m_sound->Read(static_cast<uint8_t*>(buffer) + got, bytes - got);
  // A part at its end, or one that is not open, adds nothing. Example: 1000 bytes got of 4096,
  // plus 3096 read from the part, makes 4096.
  return more > 0 ? got + more : got;
}

}  // namespace velmora
