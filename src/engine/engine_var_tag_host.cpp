/*
 * Answers the var tag's queries by forwarding each one to the engine: its variables, encoding,
 * reporter, random generator, clocks, settings and published service facades. Save-folder names
 * are turned into paths against the settings' save path before the file checks run. The facade
 * getters hand out raw pointers taken from the shared pointers the engine holds, so they are null
 * when no subsystem published that facade, and the engine keeps ownership.
 */
#include "engine/engine_var_tag_host.h"

#include "engine/velmora.h"
#include "storage/clock_time.h"
#include "storage/encoding.h"
#include "storage/file.h"
#include "storage/file_system.h"

namespace velmora {

CVelmoraVariables& CEngineVarTagHost::GetVariables() { return m_engine.GetVariables(); }

int32_t CEngineVarTagHost::GetScriptEncoding() { return m_engine.GetEncoding(); }

void CEngineVarTagHost::ReportError(int32_t level, const CScriptBlock& block,
                                    std::string_view message) {
  // The var tag's messages are UTF-8: converted for Shift_JIS games.
  m_engine.ReportTagErrorText(level, block, message);
}

std::mt19937& CEngineVarTagHost::GetRandomGenerator() { return m_engine.GetRandomGenerator(); }

int64_t CEngineVarTagHost::GetCurrentUnixTime() { return m_engine.GetUnixTime(); }

std::optional<std::tm> CEngineVarTagHost::ToLocalTime(int64_t unixtime) {
  // The qualified name reaches the free function of storage/clock_time.h; an unqualified call
  // would find this member and call itself.
  return velmora::ToLocalTime(unixtime);
}

std::shared_ptr<CFileFactory> CEngineVarTagHost::GetFileFactory() {
  return m_engine.GetServices().files;
}

std::string CEngineVarTagHost::SaveFolderPath(std::string_view name) const {
  const std::string& folder = m_engine.GetSettings().save_path;
  // Empty names, names starting with '/' or '\\', and any name when no save folder is set come
  // back unchanged.
  if (name.empty() || name.front() == '/' || name.front() == '\\' || folder.empty()) {
    return std::string(name);
  }
  std::string path = folder;
  // A separator is added only when the folder lacks one: "save" and "save/" both give "save/a.dat"
  // for "a.dat".
  if (path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  return path;
}

bool CEngineVarTagHost::IsSaveFolderFile(std::string_view name) {
  CFile file;
  file.SetEncoding(m_engine.GetEncoding());
  // The answer is the negation of Open's result, so a zero or false from Open counts as the file
  // being there.
  return !file.Open(SaveFolderPath(name));
}

std::optional<std::tm> CEngineVarTagHost::GetSaveFolderFileTime(std::string_view name) {
  std::tm time{};
  // A zero from GetFileModificationTime is taken as failure; otherwise `time` holds what it filled
  // in.
  if (GetFileModificationTime(SaveFolderPath(name), &time, m_engine.GetEncoding()) == 0) {
    return std::nullopt;
  }
  return time;
}

std::map<std::string, std::string> CEngineVarTagHost::GetApplicationArguments() {
  // The map is copied out on every call.
  return m_engine.GetSettings().arguments;
}

// The services are read at each query: subsystems attached after the var tag
// was registered are found too.
IStageService* CEngineVarTagHost::GetStage() { return m_engine.GetServices().stage.get(); }

IMessageText* CEngineVarTagHost::GetMessageText() { return m_engine.GetServices().text.get(); }

IBacklogService* CEngineVarTagHost::GetBacklog() { return m_engine.GetServices().backlog.get(); }

ISoundService* CEngineVarTagHost::GetSound() { return m_engine.GetServices().sound.get(); }

IFontCacheService* CEngineVarTagHost::GetFonts() { return m_engine.GetServices().font_cache.get(); }

}  // namespace velmora
