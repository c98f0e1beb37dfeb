/*
 * Forwards the surface service's calls to the surface manager (synchronous bind, async request,
 * cancel-or-unbind by name, clearing the queue) and reads PNG text comments through a file from
 * the file factory.
 */
#include "graphics/surface_manager_service.h"

#include "graphics/png.h"
#include "graphics/surface_manager.h"
#include "storage/file.h"
#include "storage/file_factory.h"

namespace velmora {

CSurfaceService::CSurfaceService(std::shared_ptr<CSurfaceManager> manager,
                                 std::shared_ptr<CFileFactory> files)
    : m_manager(std::move(manager)), m_files(std::move(files)) {}

// The bound surface is not handed back, so each Bind is released by an Unbind of the same name.
void CSurfaceService::Bind(std::string_view name) { m_manager->Bind(name); }

void CSurfaceService::BindAsync(std::string_view name) { m_manager->Load(name, true); }

void CSurfaceService::Unbind(std::string_view name) { m_manager->UnbindByName(name); }

void CSurfaceService::ClearLoadQueue() { m_manager->ClearQueue(); }

bool CSurfaceService::IsLoading(std::string_view name) {
  // An empty name asks whether any image is still loading.
  return name.empty() ? m_manager->IsLoadingAny() : m_manager->IsLoading(name);
}

ISurfaceService::EPngComments CSurfaceService::LoadPngComments(
    std::string_view path, std::map<std::string, std::string>& comments) {
  std::shared_ptr<CFile> file = m_files->Create();
  // A true answer from Open, and then from ReadComments, is taken as failure, so comments is
  // replaced only after a full read.
  if (file->Open(path)) return EPngComments::kMissing;
  CPng::Comments read;
  if (CPng::ReadComments(*file, read)) return EPngComments::kUnreadable;
  comments = std::move(read);
  return EPngComments::kRead;
}

}  // namespace velmora
