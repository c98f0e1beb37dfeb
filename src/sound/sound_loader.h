#pragma once
// ISoundLoader: makes an ISound of one format from an opened file. The WAV
// loader answers to "wav" and "WAV", the Ogg Vorbis loader to "ogg" and
// "OGG". CSoundLoaders (sound_loaders.h) holds them in order.

#include <memory>
#include <string>
#include <vector>

#include "sound/sound.h"

namespace velmora {

class CFile;
class CFileFactory;

class ISoundLoader {
 public:
  virtual ~ISoundLoader() = default;

  virtual void GetExtensions(std::vector<std::string>& extensions) const = 0;
  // A new sound opened on `file`; true on failure, with `sound` left empty.
  virtual bool Load(SoundPtr& sound, const std::shared_ptr<CFile>& file) = 0;
};

class CWaveLoader final : public ISoundLoader {
 public:
  explicit CWaveLoader(std::shared_ptr<CFileFactory> files) : m_files(std::move(files)) {}
  void GetExtensions(std::vector<std::string>& extensions) const override;
  bool Load(SoundPtr& sound, const std::shared_ptr<CFile>& file) override;

 private:
  std::shared_ptr<CFileFactory> m_files;
};

class CVorbisLoader final : public ISoundLoader {
 public:
  explicit CVorbisLoader(std::shared_ptr<CFileFactory> files) : m_files(std::move(files)) {}
  void GetExtensions(std::vector<std::string>& extensions) const override;
  bool Load(SoundPtr& sound, const std::shared_ptr<CFile>& file) override;

 private:
  std::shared_ptr<CFileFactory> m_files;
};

}  // namespace velmora
