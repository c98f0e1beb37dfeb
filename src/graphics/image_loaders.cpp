/*
 * Keeps the loaders in registration order and resolves image names. LoadFile first opens the exact
 * name (Open answers false on success) and picks the loader listing its extension, matched
 * case-sensitively, or else lets every loader try the contents. Failing that, it appends each
 * loader's extensions in turn, so for "bg" every PNG candidate is tried before "bg.jpg".
 */
#include "graphics/image_loaders.h"

#include <algorithm>

#include "graphics/jpg.h"
#include "graphics/png.h"
#include "graphics/psd_loader.h"
#include "storage/file.h"
#include "storage/file_factory.h"

namespace velmora {

CImageLoaders::CImageLoaders(std::shared_ptr<CFileFactory> files) : m_files(std::move(files)) {
  AddLoader(std::make_shared<CPng>());
  AddLoader(std::make_shared<CJpg>());
  AddLoader(std::make_shared<CPsdLoader>());
}

void CImageLoaders::AddLoader(std::shared_ptr<IImageLoader> loader) {
  // Duplicates are found by pointer, so only the very same instance is refused.
  if (std::find(m_loaders.begin(), m_loaders.end(), loader) == m_loaders.end()) {
    m_loaders.push_back(std::move(loader));
  }
}

void CImageLoaders::GetExtensions(std::vector<std::string>& extensions) const {
  for (const auto& loader : m_loaders) loader->GetExtensions(extensions);
}

bool CImageLoaders::Load(ISurface& surface, CFile& file, std::string* error) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(file, bytes)) return LoadFailed(error, "cannot read the file");
  return Decode(surface, bytes.data(), bytes.size(), error);
}

bool CImageLoaders::Decode(ISurface& surface, const uint8_t* data, size_t size,
                           std::string* error) {
  for (const auto& loader : m_loaders) {
    // Each loader is tried silently; the first that decodes wins, and only a general reason is
    // reported.
    if (!loader->Decode(surface, data, size, nullptr)) return false;
  }
  return LoadFailed(error, "not an image of a known format");
}

bool CImageLoaders::LoadFile(ISurface& surface, std::string_view name, std::string* error) {
  std::shared_ptr<CFile> file = m_files->Create();
  if (!file->Open(name)) {
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
      const std::string_view extension = name.substr(dot + 1);
      for (const auto& loader : m_loaders) {
        std::vector<std::string> extensions;
        loader->GetExtensions(extensions);
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
          return loader->Load(surface, *file, error);
        }
      }
    }
    return Load(surface, *file, error);
  }
  // Holds the reason of the last candidate that opened but failed to load, so a found but broken
  // file reports why.
  std::string last = "file not found";
  for (const auto& loader : m_loaders) {
    std::vector<std::string> extensions;
    loader->GetExtensions(extensions);
    for (const std::string& extension : extensions) {
      std::string candidate(name);
      candidate += '.';
      candidate += extension;
      if (file->Open(candidate)) continue;
      if (!loader->Load(surface, *file, &last)) return false;
    }
  }
  return LoadFailed(error, last.c_str());
}

}  // namespace velmora
