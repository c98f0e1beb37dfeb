#pragma once
// IVarTagHost: what the var tag needs from the engine that runs it. The tag
// itself only reads parameters and writes variables; everything it learns
// about the world (the clock, files, the random generator, the state of the
// window, layers, text and sound) comes through this interface, so the tag
// can run against a fake host in tests.
//
// It knows the variable store, the script encoding and the file factory. The
// screen, layers, text, backlog, sound and fonts are asked through their own
// subsystems' facades, which the host hands out when they exist.

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace velmora {

class CFileFactory;
class CScriptBlock;
class CVelmoraVariables;
class IStageService;
class IMessageText;
class IBacklogService;
class ISoundService;
class IFontCacheService;

class IVarTagHost {
 public:
  virtual ~IVarTagHost() = default;

  // --- Always available ---

  // The engine's variable store; every result is written through it.
  virtual CVelmoraVariables& GetVariables() = 0;
  // The script encoding (encoding.h codes): how parameters and results are
  // encoded and how characters are counted.
  virtual int32_t GetScriptEncoding() = 0;
  // Reports a failure of `block` through the engine's reporter. `level` is
  // 1 error, 2 warning, 3 trace. `message` is UTF-8; the engine converts it
  // to the script encoding for Shift_JIS games before it is shown.
  virtual void ReportError(int32_t level, const CScriptBlock& block, std::string_view message) = 0;
  // The engine's generator, seeded once at engine construction with the
  // current time in seconds. The tag draws from it and never reseeds it.
  virtual std::mt19937& GetRandomGenerator() = 0;
  // Seconds since 1970-01-01 UTC.
  virtual int64_t GetCurrentUnixTime() = 0;
  // `unixtime` as local broken-down time (tm_year counts from 1900, tm_mon
  // from 0); nullopt when the system cannot represent it.
  virtual std::optional<std::tm> ToLocalTime(int64_t unixtime) = 0;
  // The factory of data-set file handles (magic paths, loose files, packs);
  // null only in hosts without data.
  virtual std::shared_ptr<CFileFactory> GetFileFactory() = 0;
  // Whether `name` (an engine name, relative names resolving against the
  // save folder `SaveDataPath`) is a regular file that can be opened.
  virtual bool IsSaveFolderFile(std::string_view name) = 0;
  // The last-modification time of such a file as local broken-down time;
  // nullopt when it does not exist.
  virtual std::optional<std::tm> GetSaveFolderFileTime(std::string_view name) = 0;
  // The start-up argument map `ApplicationArguments`.
  virtual std::map<std::string, std::string> GetApplicationArguments() = 0;

  // --- The subsystems' facades, each null while its subsystem does not exist
  // (the default). A present facade may still answer a query "not
  // available"; either way the operation that asked writes nothing. ---

  // The screen and the layer tree.
  virtual IStageService* GetStage() { return nullptr; }
  // The message layers.
  virtual IMessageText* GetMessageText() { return nullptr; }
  virtual IBacklogService* GetBacklog() { return nullptr; }
  virtual ISoundService* GetSound() { return nullptr; }
  virtual IFontCacheService* GetFonts() { return nullptr; }
};

}  // namespace velmora
