#pragma once
// CFileFactory: makes closed file handles. Every reader of game data gets its
// handles from the one factory the window creates (a CVelmoraPackFileFactory,
// whose handles resolve names through magic paths, loose files and packs),
// then Opens, reads and lets the handle go.

#include <memory>

#include "storage/file.h"

namespace velmora {

class CFileFactory {
 public:
  CFileFactory() = default;
  virtual ~CFileFactory() = default;
  CFileFactory(const CFileFactory&) = delete;
  CFileFactory& operator=(const CFileFactory&) = delete;

  // A new closed handle: a plain CFile.
  virtual std::shared_ptr<CFile> Create();
};

class CVelmoraPackFileFactory final : public CFileFactory {
 public:
  // A new closed CVelmoraPackFile.
  std::shared_ptr<CFile> Create() override;
};

}  // namespace velmora
