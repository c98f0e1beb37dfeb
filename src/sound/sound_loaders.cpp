/*
 * Keeps the format loaders in order and finds one for a file. By content, each loader is tried in
 * turn. By name, the name's extension picks loaders first, and the loaders' extensions are then
 * tried as suffixes.
 */
#include "sound/sound_loaders.h"

#include <algorithm>

#include "storage/file.h"
#include "storage/file_factory.h"
#include "storage/file_name.h"

namespace velmora {

CSoundLoaders::CSoundLoaders(std::shared_ptr<CFileFactory> files) : m_files(std::move(files)) {}

std::shared_ptr<CSoundLoaders> CSoundLoaders::CreateDefault(std::shared_ptr<CFileFactory> files) {
  auto loaders = std::make_shared<CSoundLoaders>(files);
  // Vorbis is added before WAV, so it is tried first when the content decides.
  loaders->Add(std::make_shared<CVorbisLoader>(files));
  loaders->Add(std::make_shared<CWaveLoader>(files));
  return loaders;
}

void CSoundLoaders::Add(std::shared_ptr<ISoundLoader> loader) {
  m_loaders.push_back(std::move(loader));
}

void CSoundLoaders::GetExtensions(std::vector<std::string>& extensions) const {
  extensions.clear();
  std::vector<std::string> own;
  for (const auto& loader : m_loaders) {
    loader->GetExtensions(own);
    extensions.insert(extensions.end(), own.begin(), own.end());
  }
}

bool CSoundLoaders::Load(SoundPtr& sound, const std::shared_ptr<CFile>& file) {
  for (const auto& loader : m_loaders) {
    // The first loader that answers false, meaning success, wins.
    if (!loader->Load(sound, file)) return false;
  }
  sound.reset();
  return true;
}

bool CSoundLoaders::LoadByName(SoundPtr& sound, std::string_view name) {
  sound.reset();
  if (!m_files) return true;
  std::vector<std::string> extensions;
  std::shared_ptr<CFile> file = m_files->Create();
  // The name as given is tried first, and "Bgm.Wav" matches no loader's extension, so it goes
  // straight to the content check. If the name cannot be opened, only the suffixed names below are
  // tried.
  if (!file->Open(name)) {
    const std::string extension = CFileName(name, file->GetEncoding()).GetExtension();
    if (!extension.empty()) {
      for (const auto& loader : m_loaders) {
        loader->GetExtensions(extensions);
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
          continue;
        if (!loader->Load(sound, file)) return false;
      }
    }
    // The content decides: a WAV named .ogg (or the other way round) loads.
    if (!Load(sound, file)) return false;
  }
  for (const auto& loader : m_loaders) {
    loader->GetExtensions(extensions);
    for (const std::string& extension : extensions) {
      std::shared_ptr<CFile> candidate = m_files->Create();
      // Example: "bgm" tries bgm.ogg, bgm.OGG, bgm.wav and bgm.WAV in that order, when the name
      // itself did not open or nothing could load it.
      if (candidate->Open(std::string(name) + "." + extension)) continue;
      if (!loader->Load(sound, candidate)) return false;
    }
  }
  sound.reset();
  return true;
}

}  // namespace velmora
