#pragma once
// CImageLoaders: the registry of image loaders (PNG, JPEG, PSD, in that
// order) and the rule by which an image name finds its file in the data set:
// the exact name first (by its extension, or by trying every loader on the
// contents), then the name with each loader's extensions appended.

#include <memory>
#include <string_view>

#include "graphics/image_loader.h"

namespace velmora {

class CFileFactory;

class CImageLoaders : public IImageLoader {
 public:
  // Filled with PNG, JPEG and PSD; files come through `files`.
  explicit CImageLoaders(std::shared_ptr<CFileFactory> files);

  // Appends unless the loader is already registered.
  void AddLoader(std::shared_ptr<IImageLoader> loader);

  void GetExtensions(std::vector<std::string>& extensions) const override;
  // Tries every loader in order on the file's contents.
  bool Load(ISurface& surface, CFile& file, std::string* error) override;
  bool Decode(ISurface& surface, const uint8_t* data, size_t size, std::string* error) override;

  // Reads the image called `name` from the data set. True on failure, with
  // the reason in *error. Safe to call from several threads at once.
  virtual bool LoadFile(ISurface& surface, std::string_view name, std::string* error);

 private:
  std::shared_ptr<CFileFactory> m_files;
  std::vector<std::shared_ptr<IImageLoader>> m_loaders;
};

}  // namespace velmora
