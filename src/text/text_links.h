#pragma once
// CTextLinks: the links, the click-wait glyph and the backlog in the engine.
// It registers their tags (link, /link, linkreset, linkenable, linkdisable,
// glyph, backloglayer, writebacklog, backlog), shows and hides the glyph for
// the text subsystem's facade, keeps the backlog the rp tag writes to, and
// answers the frame loop's backlog mode through IBacklogService.
//
// RegisterLinkTags builds it for an attached text subsystem.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_context.h"
#include "text/backlog.h"
#include "services/backlog_service.h"
#include "text/click_wait_glyph.h"
#include "text/linkable_text_layer.h"
#include "text/text_subsystem.h"

namespace velmora {

class CLayerTree;
class CMessageLayers;
class CTextSubsystem;
class CTextTags;
class ISoundService;
class IStageService;
struct CMessageLayer;

// Messages of the link and backlog tags.
inline constexpr const char* kNoMessageLayerMessage =
    "メッセージレイヤーがないため、このタグは無視されます。";

// The pointer links read: the engine's input in game coordinates.
class CEngineLinkPointer final : public ILinkPointer {
 public:
  explicit CEngineLinkPointer(IEngineContext& engine) : m_engine(engine) {}
  std::optional<TPointF> GetPointer() override;
  bool IsClicked() override;

 private:
  IEngineContext& m_engine;
};

class CTextLinks final : public IClickWaitGlyph, public IBacklogService {
 public:
  CTextLinks(IEngineContext& engine, CEngineServices& services, CMessageLayers& layers,
             CTextTags& tags, std::shared_ptr<CLayerTree> tree);
  ~CTextLinks() override;

  void Register();

  // --- IClickWaitGlyph ----------------------------------------------------------
  void Show() override;
  void Hide() override;

  // --- IBacklogService ----------------------------------------------------------
  bool Open() override;
  bool Process(bool previous_page, bool next_page) override;
  void Close() override;
  void SetBacklogLayerVisible(bool visible) override;
  void ResetSettings() override;
  std::optional<int32_t> GetPageCount() override;
  std::optional<std::vector<std::string>> GetPageTags(int32_t page, bool all_font) override;

  CClickWaitGlyph& GetGlyph() { return *m_glyph; }
  const std::shared_ptr<CBackLog>& GetBackLog() const { return m_backlog; }
  bool GetIncludeFont() const { return m_include_font; }
  void SetIncludeFont(bool on) { m_include_font = on; }
  const std::string& GetBacklogLayerName() const { return m_backlog_layer; }
  void SetBacklogLayerName(std::string name) { m_backlog_layer = std::move(name); }
  const std::vector<std::string>& GetHideList() const { return m_hide_list; }
  void SetHideList(std::vector<std::string> names) { m_hide_list = std::move(names); }
  std::map<std::string, CIconInfo, std::less<>>& GetIconInfos() { return m_icons; }

  // Applies a recorded prohibit, indent or wordparts block to `layer`.
  static void ApplyLayoutBlock(CTextLayer& layer, const CScriptBlock& block);

 private:
  // The current message layer as a link layer; reports level 1 and answers
  // nullptr when there is none.
  CLinkableTextLayer* CurrentLinkLayer(const CScriptBlock& block);
  void Link(const CScriptBlock& block, bool rebuilding);
  void Glyph(const CScriptBlock& block);
  void Backlog(const CScriptBlock& block);
  void BacklogLayer(const CScriptBlock& block);
  void AddPage(const std::string& name, CMessageLayer& layer, const std::string& annotation);
  std::shared_ptr<CLinkableTextLayer> MakeDisplayLayer();
  void FadeIcon(bool in);

  IEngineContext& m_engine;
  CEngineServices& m_services;
  CMessageLayers& m_layers;
  CTextTags& m_tags;
  std::shared_ptr<CLayerTree> m_tree;
  std::shared_ptr<CEngineLinkPointer> m_pointer;
  std::unique_ptr<CClickWaitGlyph> m_glyph;
  std::shared_ptr<CBackLog> m_backlog;
  bool m_include_font = false;
  std::string m_backlog_layer;  // the message layer of page mode
  std::vector<std::string> m_hide_list;
  std::map<std::string, CIconInfo, std::less<>> m_icons;
  std::string m_bound_id;  // where the scrolling display stands in the tree
};

// Builds CTextLinks for an attached text subsystem: registers the tags,
// installs the click-wait glyph and publishes the backlog.
std::shared_ptr<CTextLinks> RegisterLinkTags(IEngineContext& engine, CEngineServices& services,
                                             CTextSubsystem& text,
                                             std::shared_ptr<CLayerTree> tree);

// A maker of message layers whose links read `pointer`.
MessageLayerMaker MakeLinkableLayerMaker(std::shared_ptr<ILinkPointer> pointer);

}  // namespace velmora
