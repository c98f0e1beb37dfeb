/*
 * Declares the surface service over a shared surface manager and a file factory. The manager does
 * all loading and binding, and the factory supplies the files read for PNG comments.
 */
#pragma once
// CSurfaceService: the surface service over the surface manager and the PNG
// comment reader.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "services/surface_service.h"

namespace velmora {

class CFileFactory;
class CSurfaceManager;

class CSurfaceService final : public ISurfaceService {
 public:
  CSurfaceService(std::shared_ptr<CSurfaceManager> manager, std::shared_ptr<CFileFactory> files);

  // Bind and BindAsync return nothing, so a caller releases by name through Unbind.
  void Bind(std::string_view name) override;
  void BindAsync(std::string_view name) override;
  void Unbind(std::string_view name) override;
  void ClearLoadQueue() override;
  bool IsLoading(std::string_view name) override;
  // Reports a missing file, an unreadable one, or a read whose text entries fill comments.
  EPngComments LoadPngComments(std::string_view path,
                               std::map<std::string, std::string>& comments) override;

 private:
  std::shared_ptr<CSurfaceManager> m_manager;
  std::shared_ptr<CFileFactory> m_files;
};

}  // namespace velmora
