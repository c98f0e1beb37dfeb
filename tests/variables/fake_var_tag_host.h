#pragma once
// A var-tag host for tests: a real variable store, recorded reports, a fixed
// clock with a fixed time-zone offset, a seeded generator, a save folder on
// disk, and fake subsystem facades whose answers the test sets (absent until
// set).

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fake_services.h"
#include "script/script_block.h"
#include "storage/encoding.h"
#include "storage/file_factory.h"
#include "variables/var_tag_host.h"
#include "variables/velmora_variables.h"

namespace velmora {

class CFakeVarTagHost : public IVarTagHost {
 public:
  struct CReport {
    int32_t level;
    std::string message;
  };

  static constexpr uint32_t kSeed = 12345;
  // 2021-03-04 05:06:07 UTC.
  static constexpr int64_t kNow = 1614834367;
  // The fake local time zone: nine hours east of UTC.
  static constexpr int64_t kZoneOffset = 9 * 3600;

  CFakeVarTagHost() : m_random(kSeed) {}

  CVelmoraVariables& GetVariables() override { return m_variables; }
  int32_t GetScriptEncoding() override { return m_encoding; }
  void ReportError(int32_t level, const CScriptBlock& /*block*/,
                   std::string_view message) override {
    m_reports.push_back({level, std::string(message)});
  }
  std::mt19937& GetRandomGenerator() override { return m_random; }
  int64_t GetCurrentUnixTime() override { return kNow; }
  std::optional<std::tm> ToLocalTime(int64_t unixtime) override {
    return BreakDown(unixtime + kZoneOffset);
  }
  std::shared_ptr<CFileFactory> GetFileFactory() override { return m_factory; }
  bool IsSaveFolderFile(std::string_view name) override {
    return !m_save_folder.empty() && std::filesystem::is_regular_file(m_save_folder / name);
  }
  std::optional<std::tm> GetSaveFolderFileTime(std::string_view name) override {
    if (!IsSaveFolderFile(name)) return std::nullopt;
    return m_file_time;
  }
  std::map<std::string, std::string> GetApplicationArguments() override { return m_arguments; }

  IStageService* GetStage() override { return m_facades ? &m_stage : nullptr; }
  IMessageText* GetMessageText() override { return m_facades ? &m_text : nullptr; }
  IBacklogService* GetBacklog() override { return m_facades ? &m_backlog : nullptr; }
  ISoundService* GetSound() override { return m_facades ? &m_sound : nullptr; }
  IFontCacheService* GetFonts() override { return m_facades ? &m_fonts : nullptr; }

  // UTC broken-down time of `seconds`.
  static std::tm BreakDown(int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds instant{std::chrono::seconds(seconds)};
    const sys_days day = floor<days>(instant);
    const year_month_day date(day);
    const hh_mm_ss clock(instant - day);
    std::tm out{};
    out.tm_year = static_cast<int>(date.year()) - 1900;
    out.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    out.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    out.tm_hour = static_cast<int>(clock.hours().count());
    out.tm_min = static_cast<int>(clock.minutes().count());
    out.tm_sec = static_cast<int>(clock.seconds().count());
    return out;
  }

  CVelmoraVariables m_variables;
  int32_t m_encoding = kEncodingUtf8;
  std::vector<CReport> m_reports;
  std::mt19937 m_random;
  std::shared_ptr<CFileFactory> m_factory = std::make_shared<CFileFactory>();
  std::filesystem::path m_save_folder;
  std::tm m_file_time = BreakDown(kNow);
  std::map<std::string, std::string> m_arguments;

  // The subsystems' facades; none is offered while m_facades is false.
  bool m_facades = true;
  CFakeStage m_stage;
  CFakeMessageText m_text;
  CFakeBacklog m_backlog;
  CFakeSound m_sound;
  CFakeFonts m_fonts;
};

}  // namespace velmora
