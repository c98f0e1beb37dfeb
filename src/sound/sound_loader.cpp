/*
 * Both loaders share LoadSound, which builds a sound of the loader's type on the file factory and
 * hands it back only once it has opened.
 */
#include "sound/sound_loader.h"

#include "sound/vorbis.h"
#include "sound/wave.h"

namespace velmora {
namespace {

template <typename TSound>
bool LoadSound(SoundPtr& sound, const std::shared_ptr<CFile>& file,
               const std::shared_ptr<CFileFactory>& files) {
  // The sound is emptied first, so a failed load leaves no sound behind.
  sound.reset();
  auto created = std::make_shared<TSound>(files);
  if (created->Open(file)) return true;
  sound = std::move(created);
  return false;
}

}  // namespace

void CWaveLoader::GetExtensions(std::vector<std::string>& extensions) const {
  // Only these exact spellings match, because CSoundLoaders compares extensions case for case.
  extensions.assign({"wav", "WAV"});
}

bool CWaveLoader::Load(SoundPtr& sound, const std::shared_ptr<CFile>& file) {
  return LoadSound<CWave>(sound, file, m_files);
}

void CVorbisLoader::GetExtensions(std::vector<std::string>& extensions) const {
  extensions.assign({"ogg", "OGG"});
}

bool CVorbisLoader::Load(SoundPtr& sound, const std::shared_ptr<CFile>& file) {
  return LoadSound<CVorbis>(sound, file, m_files);
}

}  // namespace velmora
