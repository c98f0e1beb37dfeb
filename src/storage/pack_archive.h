#pragma once
// The process-wide state of the pack layer, all guarded by one mutex, the
// archive lock: the root pack path, the cache of loaded pack indexes and the
// set of names that directory packs failed to serve. Name resolution holds
// the lock from the root-pack step on; reading an open handle does not.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "storage/pack_file.h"
#include "storage/pack_messages.h"

namespace velmora {

// The root pack (set at start-up; cleared when its index cannot be loaded).
void SetRootPackPath(std::string path);
std::string GetRootPackPath();

// Empties the pack cache and the missing-name set (and the folder listings
// of the case-insensitive loose-file lookup); the next open reloads what it
// needs.
void ClearPackCache();

class CPackArchive {
 public:
  static CPackArchive& Get();

  std::mutex m_lock;
  // Members below only with m_lock held.
  std::string m_root_pack_path;
  std::unordered_map<std::string, CPackFile::PackFileInfoPtr> m_pack_cache;
  std::unordered_set<std::string> m_missing_names;
  // Packs refused since the cache was last cleared, and the messages about
  // them not yet handed out (DeliverPackMessages).
  std::unordered_set<std::string> m_refused_packs;
  std::vector<TPackMessage> m_pending_messages;
};

}  // namespace velmora
