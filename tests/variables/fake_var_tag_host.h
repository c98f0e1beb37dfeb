#pragma once
// A var-tag host for tests: a real variable store, recorded reports, a fixed
// clock with a fixed time-zone offset, a seeded generator, a save folder on
// disk, and subsystem answers the test sets (absent until set).

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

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

  std::optional<CScreenState> GetScreenState() override { return m_screen; }
  std::optional<CMessageLayerMetrics> GetMessageLayerMetrics() override { return m_metrics; }
  std::optional<std::vector<std::string>> GetMessageLayerTags(std::string_view id,
                                                              bool all_font) override {
    const auto found = m_message_tags.find(std::string(id));
    if (found == m_message_tags.end()) return std::nullopt;
    return WithFonts(found->second, all_font);
  }
  std::optional<int32_t> GetBacklogSize() override {
    if (!m_has_backlog) return std::nullopt;
    return static_cast<int32_t>(m_backlog.size());
  }
  std::optional<std::vector<std::string>> GetBacklogTags(int32_t page, bool all_font) override {
    if (!m_has_backlog || page < 0 || page >= static_cast<int32_t>(m_backlog.size())) {
      return std::nullopt;
    }
    return WithFonts(m_backlog[static_cast<size_t>(page)], all_font);
  }
  bool IsLayerTreeAvailable() override { return m_layers.has_value(); }
  std::optional<CLayerInfo> FindLayer(std::string_view id) override {
    for (const CLayerInfo& layer : *m_layers) {
      if (layer.id == id) return layer;
    }
    return std::nullopt;
  }
  std::vector<CLayerInfo> ListLayers() override { return *m_layers; }
  bool IsSoundAvailable() override { return m_sound_effects.has_value(); }
  CSoundInfo GetMusicInfo() override { return m_music; }
  std::optional<CSoundInfo> FindSoundEffect(std::string_view id) override {
    for (const CSoundInfo& channel : *m_sound_effects) {
      if (channel.id == id) return channel;
    }
    return std::nullopt;
  }
  std::vector<CSoundInfo> ListSoundEffects() override { return *m_sound_effects; }
  std::optional<std::vector<CFontFamily>> GetFontFamilies() override { return m_fonts; }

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

  std::optional<CScreenState> m_screen;
  std::optional<CMessageLayerMetrics> m_metrics;
  std::vector<std::string> m_font_tags;  // put first with all_font
  std::map<std::string, std::vector<std::string>> m_message_tags;
  bool m_has_backlog = false;
  std::vector<std::vector<std::string>> m_backlog;
  std::optional<std::vector<CLayerInfo>> m_layers;
  CSoundInfo m_music;
  std::optional<std::vector<CSoundInfo>> m_sound_effects;
  std::optional<std::vector<CFontFamily>> m_fonts;

 private:
  std::vector<std::string> WithFonts(const std::vector<std::string>& tags, bool all_font) const {
    std::vector<std::string> out = all_font ? m_font_tags : std::vector<std::string>{};
    out.insert(out.end(), tags.begin(), tags.end());
    return out;
  }
};

}  // namespace velmora
