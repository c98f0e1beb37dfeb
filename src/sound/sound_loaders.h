#pragma once
// CSoundLoaders: the loader registry. It tries its loaders in the order they
// were added (the engine adds Ogg Vorbis, then WAV) and finds a sound by the
// name a tag gives: the name as it stands, by its extension and then by
// content; failing that the name with each loader's extensions appended, so
// "voice01" finds voice01.ogg, voice01.OGG, voice01.wav, voice01.WAV.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sound/sound_loader.h"

namespace velmora {

class CSoundLoaders final : public ISoundLoader {
 public:
  explicit CSoundLoaders(std::shared_ptr<CFileFactory> files);

  // The registry with the engine's loaders: Ogg Vorbis, then WAV.
  static std::shared_ptr<CSoundLoaders> CreateDefault(std::shared_ptr<CFileFactory> files);

  void Add(std::shared_ptr<ISoundLoader> loader);
  // Every extension of every loader, in order.
  void GetExtensions(std::vector<std::string>& extensions) const override;
  // Every loader in order on the opened file; the first success wins.
  bool Load(SoundPtr& sound, const std::shared_ptr<CFile>& file) override;
  // True when nothing could be loaded.
  bool LoadByName(SoundPtr& sound, std::string_view name);

 private:
  std::shared_ptr<CFileFactory> m_files;
  std::vector<std::shared_ptr<ISoundLoader>> m_loaders;
};

}  // namespace velmora
