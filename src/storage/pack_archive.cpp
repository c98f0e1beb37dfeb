/*
 * Keeps the process-wide pack state in a function-local static, built on first use. The root pack
 * path is read and written only under the archive lock, and the lock is also held while the caches
 * are cleared.
 */
#include "storage/pack_archive.h"

#include "storage/pack_messages.h"
#include "storage/system_path.h"

namespace velmora {

CPackArchive& CPackArchive::Get() {
  static CPackArchive archive;
  return archive;
}

void SetRootPackPath(std::string path) {
  CPackArchive& archive = CPackArchive::Get();
  std::lock_guard lock(archive.m_lock);
  archive.m_root_pack_path = std::move(path);
}

std::string GetRootPackPath() {
  CPackArchive& archive = CPackArchive::Get();
  std::lock_guard lock(archive.m_lock);
  return archive.m_root_pack_path;
}

void ClearPackCache() {
  CPackArchive& archive = CPackArchive::Get();
  {
    std::lock_guard lock(archive.m_lock);
    archive.m_pack_cache.clear();
    archive.m_missing_names.clear();
    archive.m_refused_packs.clear();
  }
  // These run after the locked block has closed, so the archive lock is no longer held when they
  // are called.
  ClearFolderListings();
  DeliverPackMessages();  // of packs loaded directly (GetPackIndex) since
}

}  // namespace velmora
