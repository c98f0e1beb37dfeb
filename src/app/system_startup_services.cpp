/*
 * Implements each IStartupServices call by forwarding to a storage or platform function. Where the
 * conventions differ, it converts the result: folder questions come from a path kind, an open
 * status becomes true-when-it-opens, and the lock's own result enum becomes the interface's. Only
 * ReadDataFile and CreateFolder do more than forward, and the lock object is the one piece of
 * state the class holds.
 */
#include "app/system_startup_services.h"

#include "platform/environment.h"
#include "storage/encoding.h"
#include "storage/file.h"
#include "storage/file_system.h"
#include "storage/pack_archive.h"
#include "storage/pack_index.h"
#include "storage/system_path.h"
#include "storage/velmora_pack_file.h"

namespace velmora {

std::string CSystemStartupServices::GetProgramPath() { return GetExecutablePath(); }

std::string CSystemStartupServices::GetAbsolutePath(const std::string& path) {
  return velmora::GetAbsolutePath(path);
}

bool CSystemStartupServices::IsFolder(const std::string& path) {
  return GetPathKind(path) == EPathKind::kFolder;
}

bool CSystemStartupServices::Exists(const std::string& path) {
  return GetPathKind(path) != EPathKind::kMissing;
}

bool CSystemStartupServices::IsWritableFolder(const std::string& utf8Path) {
  return velmora::IsWritableFolder(utf8Path);
}

std::string CSystemStartupServices::GetDataHome() {
  // The data home is the special folder of the application-data identifier.
  return velmora::GetSpecialFolderPath(kCsidlAppData);
}

void CSystemStartupServices::SetGameDataFolder(const std::string& utf8Path) {
  velmora::SetGameDataFolder(utf8Path);
}

bool CSystemStartupServices::SetCurrentFolder(const std::string& utf8Path) {
  return velmora::SetCurrentFolder(utf8Path);
}

void CSystemStartupServices::SetRootPackPath(const std::string& path) {
  velmora::SetRootPackPath(path);
}

std::string CSystemStartupServices::GetRootPackPath() { return velmora::GetRootPackPath(); }

bool CSystemStartupServices::OpensAsFile(const std::string& path) {
  CFile file;
  // Open reports failure with true, the same convention ReadDataFile relies on, so the result is
  // negated to mean the file opened.
  return !file.Open(path);
}

bool CSystemStartupServices::CarriesPack(const std::string& utf8Path) {
  // Only whether an index comes back is tested; no error text is asked for.
  return ReadPackIndexFile(utf8Path, kEncodingUtf8, nullptr) != nullptr;
}

std::optional<std::string> CSystemStartupServices::ReadDataFile(const std::string& name) {
  CVelmoraPackFile file;
  if (file.Open(name)) return std::nullopt;
  const int32_t size = file.GetSize();
  // system.ini and boot scripts are small; a larger size is a broken file.
  constexpr int32_t kMaxStartupFileSize = 64 * 1024 * 1024;
  // A negative size is treated as unreadable, like one over the 64 MiB cap.
  if (size < 0 || size > kMaxStartupFileSize) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  // A short read gives nothing rather than a partial text. An empty file skips Read and gives an
  // empty string.
  if (size > 0 && file.Read(bytes.data(), size) != size) return std::nullopt;
  return bytes;
}

std::string CSystemStartupServices::GetSpecialFolderPath(int32_t csidl) {
  return velmora::GetSpecialFolderPath(csidl);
}

bool CSystemStartupServices::CreateFolder(const std::string& utf8Path) {
  // The folder is made by creating a file named "dummy" inside it, and that file is removed at
  // once.
  const std::string dummy = utf8Path + "/dummy";
  if (CreateFileForWriting(dummy, nullptr, kEncodingUtf8)) return true;
  // The result of the removal is not checked; success is reported whenever the file could be
  // created.
  RemoveFile(dummy, kEncodingUtf8);
  return false;
}

EInstanceLockResult CSystemStartupServices::AcquireInstanceLock(const std::string& name) {
  // The lock lives in the member, so it is held as long as this object exists; its path is built
  // from the runtime folder and the name.
  switch (m_instanceLock.Acquire(CInstanceLock::GetLockPath(GetRuntimeFolder(), name))) {
    case CInstanceLock::EResult::kAcquired:
      return EInstanceLockResult::kAcquired;
    case CInstanceLock::EResult::kHeld:
      return EInstanceLockResult::kHeld;
    case CInstanceLock::EResult::kError:
      break;
  }
  // kError, and any value outside the three cases, both map to kError.
  return EInstanceLockResult::kError;
}

}  // namespace velmora
