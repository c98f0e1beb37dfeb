/*
 * Each fake keeps its answers in public fields that the test assigns directly, so a query returns
 * whatever was stored at the moment of the call. The action methods (tweens, fades, video,
 * playback, backlog paging) either do nothing or return a fixed value. The message-text and
 * backlog fakes share WithFontTags, which puts their font tags in front of a tag list when all
 * fonts are asked for. Lookups by id scan in order and return the first match, so with duplicate
 * ids the earliest entry wins. The fakes hold no state other than these fields.
 */
#pragma once
// Fakes of the subsystem facades that scripts query (stage, message text,
// backlog, sound, fonts). Each answers its queries from the fields the test
// sets and "not available" while a field is unset; the frame-loop side does
// nothing.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/font_cache_service.h"
#include "services/stage_service.h"
#include "services/sound_service.h"
#include "services/backlog_service.h"
#include "services/message_text.h"

namespace velmora {

class CFakeStage final : public IStageService {
 public:
  void AdvanceTweens(uint32_t) override {}
  void UpdateDisplayTree() override {}
  void ClearPointerEventMarkers() override {}
  void LockDragging(bool) override {}
  bool FadeLayer(std::string_view, bool) override { return false; }
  void SetLayerVisible(std::string_view, bool) override {}
  void ResetLayerTree() override {}
  void FinishTransition() override {}
  bool IsVideoPlaying(std::string_view) override { return false; }
  bool IsWindowVideoPlaying() override { return false; }
  int32_t GetWindowVideoSkip() override { return 0; }
  void StopWindowVideo() override {}

  // Returns the set screen state, or std::nullopt while `screen` is unset.
  std::optional<CScreenState> GetScreenState() override { return screen; }
  // An unset layer list and an id missing from a set list both give std::nullopt, so a caller
  // cannot tell them apart here. With duplicate ids, the first layer in the list is returned.
  std::optional<CLayerInfo> FindLayer(std::string_view id) override {
    if (!layers) return std::nullopt;
    for (const CLayerInfo& layer : *layers) {
      if (layer.id == id) return layer;
    }
    return std::nullopt;
  }
  // An empty but set list comes back as an empty vector, which is different from the std::nullopt
  // of an unset list.
  std::optional<std::vector<CLayerInfo>> ListLayers() override { return layers; }

  std::optional<CScreenState> screen;
  std::optional<std::vector<CLayerInfo>> layers;
};

// Font tags put first with all_font.
inline std::vector<std::string> WithFontTags(const std::vector<std::string>& font_tags,
                                             const std::vector<std::string>& tags, bool all_font) {
  // For example, font_tags {"f"} and tags {"a","b"} give {"f","a","b"} with all_font, and
  // {"a","b"} without it.
  std::vector<std::string> out = all_font ? font_tags : std::vector<std::string>{};
  out.insert(out.end(), tags.begin(), tags.end());
  return out;
}

class CFakeMessageText final : public IMessageText {
 public:
  bool IsDisplayFinished() override { return true; }
  void FinishDisplay() override {}
  bool IsClearFinished() override { return true; }
  void ShowNewText(bool) override {}
  void SetAllHidden(bool) override {}
  void UpdateClickWaitGlyph() override {}
  void HideClickWaitGlyph() override {}

  std::optional<CMessageLayerMetrics> GetMessageLayerMetrics() override { return metrics; }
  std::optional<std::vector<std::string>> GetMessageLayerTags(std::string_view id,
                                                              bool all_font) override {
    // The map is keyed by std::string, so the view is copied into a string for the lookup. An id
    // with no entry gives std::nullopt. An id with an empty tag list still yields the font tags
    // when all_font is set.
    const auto found = tags.find(std::string(id));
    if (found == tags.end()) return std::nullopt;
    return WithFontTags(font_tags, found->second, all_font);
  }

  std::optional<CMessageLayerMetrics> metrics;
  std::vector<std::string> font_tags;
  std::map<std::string, std::vector<std::string>> tags;
};

class CFakeBacklog final : public IBacklogService {
 public:
  bool Open() override { return false; }
  bool Process(bool, bool) override { return true; }
  void Close() override {}
  void SetBacklogLayerVisible(bool) override {}
  void ResetSettings() override {}

  // Once `available` is set, a backlog with no pages reports 0 rather than std::nullopt.
  std::optional<int32_t> GetPageCount() override {
    if (!available) return std::nullopt;
    return static_cast<int32_t>(pages.size());
  }
  std::optional<std::vector<std::string>> GetPageTags(int32_t page, bool all_font) override {
    // The signed range check runs before the cast to size_t, so a negative page never becomes a
    // huge index. With two pages, 0 and 1 are answered and 2 gives std::nullopt.
    if (!available || page < 0 || page >= static_cast<int32_t>(pages.size())) return std::nullopt;
    return WithFontTags(font_tags, pages[static_cast<size_t>(page)], all_font);
  }

  // Starts false, so filling `pages` alone does not make the backlog answer; the test must also
  // set this flag.
  bool available = false;
  std::vector<std::string> font_tags;
  std::vector<std::vector<std::string>> pages;
};

class CFakeSound final : public ISoundService {
 public:
  void Update(uint32_t) override {}
  void ApplyVolumes() override {}
  bool ChannelExists(std::string_view) override { return false; }
  bool IsChannelPlaying(std::string_view) override { return false; }
  uint32_t GetChannelEndTime(std::string_view) override { return 0; }
  void SetSilenced(bool) override {}

  std::optional<CSoundInfo> GetMusicInfo() override { return music; }
  // There is no unset state for effects: an empty list makes every lookup return std::nullopt.
  std::optional<CSoundInfo> FindSoundEffect(std::string_view id) override {
    for (const CSoundInfo& channel : effects) {
      if (channel.id == id) return channel;
    }
    return std::nullopt;
  }
  // Never returns std::nullopt, unlike the stage's ListLayers; "no effects" is an empty vector.
  std::vector<CSoundInfo> ListSoundEffects() override { return effects; }

  std::optional<CSoundInfo> music;
  std::vector<CSoundInfo> effects;
};

class CFakeFonts final : public IFontCacheService {
 public:
  bool Restore(std::string_view) override { return true; }
  // Returns std::nullopt until the test assigns `families`.
  std::optional<std::vector<CFontFamily>> GetFontFamilies() override { return families; }

  std::optional<std::vector<CFontFamily>> families;
};

}  // namespace velmora
