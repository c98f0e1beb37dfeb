#pragma once
// The real IStartupServices: the storage layer for data-set files, the root
// pack and the game data folder, special folders and folder creation; the
// platform layer for environment questions and the single-instance lock.

#include "app/startup_services.h"
#include "platform/instance_lock.h"

namespace velmora {

class CSystemStartupServices final : public IStartupServices {
 public:
  std::string GetProgramPath() override;
  std::string GetAbsolutePath(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool IsWritableFolder(const std::string& utf8Path) override;
  std::string GetDataHome() override;
  void SetGameDataFolder(const std::string& utf8Path) override;
  bool SetCurrentFolder(const std::string& utf8Path) override;
  void SetRootPackPath(const std::string& path) override;
  std::string GetRootPackPath() override;
  bool OpensAsFile(const std::string& path) override;
  bool CarriesPack(const std::string& utf8Path) override;
  std::optional<std::string> ReadDataFile(const std::string& name) override;
  std::string GetSpecialFolderPath(int32_t csidl) override;
  bool CreateFolder(const std::string& utf8Path) override;
  EInstanceLockResult AcquireInstanceLock(const std::string& name) override;

 private:
  CInstanceLock m_instanceLock;
};

}  // namespace velmora
