/*
 * Keeps one process-wide map from keys to prefix strings behind a single mutex, so any thread may
 * set, remove, clear or look up entries. Setting an existing key replaces its prefix.
 */
#include "storage/magic_path.h"

#include <map>
#include <mutex>

namespace velmora {
namespace {

std::mutex g_magic_mutex;
std::map<std::string, std::string, std::less<>> g_magic_paths;

}  // namespace

void SetMagicPath(std::string key, std::string prefix) {
  std::lock_guard lock(g_magic_mutex);
  g_magic_paths.insert_or_assign(std::move(key), std::move(prefix));
}

void RemoveMagicPath(std::string_view key) {
  std::lock_guard lock(g_magic_mutex);
  auto it = g_magic_paths.find(key);
  if (it != g_magic_paths.end()) g_magic_paths.erase(it);
}

void ClearMagicPaths() {
  std::lock_guard lock(g_magic_mutex);
  g_magic_paths.clear();
}

bool FindMagicPath(std::string_view key, std::string& prefix) {
  std::lock_guard lock(g_magic_mutex);
  auto it = g_magic_paths.find(key);
  if (it == g_magic_paths.end()) return false;
  // The prefix is copied out under the lock, so the caller keeps it even if the entry is removed
  // afterwards.
  prefix = it->second;
  return true;
}

}  // namespace velmora
