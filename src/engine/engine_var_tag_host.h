#pragma once
// CEngineVarTagHost: what the var tag asks of the engine, answered by the
// engine: its variable store, encoding, reporter, random generator, clock,
// files, save folder and start-up arguments. The subsystems the var tag can
// query but that do not exist yet (screen, message layers, backlog, layers,
// sound, fonts) keep the interface's "not available" answers, so those
// operations write nothing.

#include "variables/var_tag_host.h"

namespace velmora {

class CVelmora;

class CEngineVarTagHost final : public IVarTagHost {
 public:
  explicit CEngineVarTagHost(CVelmora& engine) : m_engine(engine) {}

  CVelmoraVariables& GetVariables() override;
  int32_t GetScriptEncoding() override;
  void ReportError(int32_t level, const CScriptBlock& block, std::string_view message) override;
  std::mt19937& GetRandomGenerator() override;
  int64_t GetCurrentUnixTime() override;
  std::optional<std::tm> ToLocalTime(int64_t unixtime) override;
  std::shared_ptr<CFileFactory> GetFileFactory() override;
  bool IsSaveFolderFile(std::string_view name) override;
  std::optional<std::tm> GetSaveFolderFileTime(std::string_view name) override;
  std::map<std::string, std::string> GetApplicationArguments() override;

 private:
  // A save-folder name as a path: relative names are taken from the save folder.
  std::string SaveFolderPath(std::string_view name) const;

  CVelmora& m_engine;
};

}  // namespace velmora
