#pragma once
// CBackLog: the backlog of read text. It keeps the pages the player has read
// (as the blocks that produced them, CBacklogPages) and shows them again by
// replaying those blocks into a message layer: one page at a time in a
// display message layer (page mode, the engine's backlog mode), or as a
// scrolling column of pages when it is bound into the layer tree (scroll
// mode, where it is itself the display object scripts move).
//
// It reaches the message layers, their effects and the voice playback
// through CBacklogHost, which the text subsystem fills.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layers/display_object.h"
#include "storage/serializable.h"
#include "text/backlog_pages.h"
#include "services/backlog_service.h"
#include "text/text_tween.h"

namespace velmora {

class CLinkableTextLayer;

// What the backlog asks of the text subsystem.
struct CBacklogHost {
  // A new message layer for a page of the scrolling display (not a message
  // layer of the game).
  std::function<std::shared_ptr<CLinkableTextLayer>()> make_layer;
  // Applies a recorded prohibit, indent or wordparts block to a layer.
  std::function<void(CLinkableTextLayer& layer, const CScriptBlock& block)> apply_layout_block;
  // Plays a recorded voice block again.
  std::function<void(const CScriptBlock& block)> play_voice;
  // The visible area (the game screen) for the scrolling display.
  std::function<std::pair<float, float>()> screen_size;
  // Where the effect lists of a scetween type name live (the backlog keeps
  // its own when this is empty or answers nullptr).
  std::function<TextTweenList*(std::string_view type)> effects;
};

// The backlog's own text effects.
enum EBacklogEffects : int32_t {
  kBacklogDownIn = 0,
  kBacklogDownOut = 1,
  kBacklogUpIn = 2,
  kBacklogUpOut = 3,
};

class CBackLog final : public CDisplayObject, public ISerializable {
 public:
  explicit CBackLog(CBacklogHost host);
  ~CBackLog() override;

  // --- recording ---------------------------------------------------------------
  // Stores the page a message layer has just cleared; `layer` gives the
  // rectangle of its text. False when nothing was stored.
  bool AddPage(const CBacklogPageSource& source, const CLinkableTextLayer* layer,
               bool include_font, const std::string& annotation);
  // Empties the pages (not while pages are displayed).
  void Clear();
  CBacklogPages& GetPages() { return m_pages; }
  const CBacklogPages& GetPages() const { return m_pages; }

  // "backlog_down_in", "backlog_down_out", "backlog_up_in", "backlog_up_out".
  TextTweenList& GetEffects(int32_t which);
  const TextTweenList& GetEffects(int32_t which) const {
    return const_cast<CBackLog*>(this)->GetEffects(which);
  }

  // --- replay --------------------------------------------------------------------
  // Replays page `index` into `layer` (cleared first when `clear`) and lays
  // it out.
  void Replay(size_t index, CLinkableTextLayer& layer, bool clear = true);

  // --- page mode -----------------------------------------------------------------
  // Shows the newest page in `layer`; true when there is nothing to show.
  bool OpenPaged(std::shared_ptr<CLinkableTextLayer> layer);
  // One page older or newer; true when paging past the newest page (the
  // caller then closes). Newer pages only when `allow_forward`.
  bool TurnPage(bool older, bool allow_forward);
  void ClosePaged();
  bool IsPagedOpen() const { return m_display != nullptr; }
  // The page shown in page mode; -1 when none.
  int32_t GetPagedIndex() const { return m_display ? m_paged : -1; }

  // --- scroll mode ---------------------------------------------------------------
  // Margins of the scrolling column; a margin not given keeps its value.
  void SetMargins(std::optional<float> top, std::optional<float> middle,
                  std::optional<float> bottom);
  int32_t GetDisplayedMin() const { return m_displayed_min; }
  int32_t GetDisplayedMax() const { return m_displayed_max; }
  float GetScrollMax() const { return m_scroll_max; }
  // Drops every page display layer and forgets the layout of the column.
  void ResetScroll();
  float GetHeight() const override { return m_content_height; }
  // Its own change bits and those of the pages it shows.
  uint32_t GetDirty() override;
  void CommitDirty() override;

  // Pages, block lists and start states, then the four effect lists.
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;

 protected:
  void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;
  void OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;

 private:
  // Calls `body` with the display layer of every page in view.
  template <class F>
  void ForEachShownPage(F&& body);
  void LayOutColumn();
  bool IsPageVisible(size_t index, const CMatrix2D& inverse, float width, float height) const;
  void ShowPage(size_t index);
  void DropPage(size_t index);

  CBacklogHost m_host;
  CBacklogPages m_pages;
  TextTweenList m_effects[4];
  // Page mode.
  std::shared_ptr<CLinkableTextLayer> m_display;
  std::optional<CFontProperty> m_display_property;  // the display layer's own
  int32_t m_paged = -1;
  // Scroll mode.
  float m_margin_top = 0;
  float m_margin_middle = 0;
  float m_margin_bottom = 0;
  int32_t m_displayed_min = -1;
  int32_t m_displayed_max = -1;
  float m_scroll_max = 0;
  float m_content_height = 0;
};

}  // namespace velmora
