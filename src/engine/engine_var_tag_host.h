#pragma once
// CEngineVarTagHost: what the var tag asks of the engine, answered by the
// engine: its variable store, encoding, reporter, random generator, clock,
// files, save folder and start-up arguments. The screen, layer, text,
// backlog, sound and font queries go to the facades the attached subsystems
// published (engine_services.h); an absent one is null and the operation
// writes nothing.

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
  IStageService* GetStage() override;
  IMessageText* GetMessageText() override;
  IBacklogService* GetBacklog() override;
  ISoundService* GetSound() override;
  IFontCacheService* GetFonts() override;

 private:
  // A save-folder name as a path: relative names are taken from the save folder.
  std::string SaveFolderPath(std::string_view name) const;

  CVelmora& m_engine;
};

}  // namespace velmora
