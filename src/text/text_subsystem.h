#pragma once
// CTextSubsystem: message text in the engine. It keeps the message layers
// (CMessageLayers), registers the text tags and publishes the message-text
// facade through which the frame loop shows new text, waits for it,
// completes it, hides the layers in hide and backlog modes and drives the
// click-wait glyph.
//
// IClickWaitGlyph: the click-wait glyph logic, installed by whoever builds
// it; until then the facade's glyph calls do nothing.

#include <functional>
#include <memory>

#include "engine/engine_context.h"
#include "text/message_layers.h"
#include "services/message_text.h"
#include "text/text_tags.h"

namespace velmora {

class CLayerTree;
class CTextLinks;

class IClickWaitGlyph {
 public:
  virtual ~IClickWaitGlyph() = default;
  // Every frame of a click wait whose text has finished appearing.
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

// The facade the frame loop holds.
class CMessageText final : public IMessageText {
 public:
  explicit CMessageText(std::shared_ptr<CMessageLayers> layers);

  bool IsDisplayFinished() override;
  void FinishDisplay() override;
  bool IsClearFinished() override;
  void ShowNewText(bool immediate) override;
  void SetAllHidden(bool hidden) override;
  void UpdateClickWaitGlyph() override;
  void HideClickWaitGlyph() override;
  void ResetText() override;
  std::optional<CMessageLayerMetrics> GetMessageLayerMetrics() override;
  std::optional<std::vector<std::string>> GetMessageLayerTags(std::string_view id,
                                                              bool all_font) override;

  void SetGlyph(std::shared_ptr<IClickWaitGlyph> glyph) { m_glyph = std::move(glyph); }

 private:
  std::shared_ptr<CMessageLayers> m_layers;
  std::shared_ptr<IClickWaitGlyph> m_glyph;
  std::shared_ptr<CTextLinks> m_links;
};

class CTextSubsystem final : public IEngineSubsystem {
 public:
  using TreeProvider = std::function<std::shared_ptr<CLayerTree>()>;
  using RendererProvider = CMessageLayers::RendererMaker;

  // The tree and the renderers are asked for when the subsystem attaches
  // and when a message layer is made; either may answer nothing. `maker`
  // makes the text layers (CreateMessageLayer when empty).
  CTextSubsystem(TreeProvider tree, RendererProvider renderers, MessageLayerMaker maker = {});
  ~CTextSubsystem() override;

  void Attach(IEngineContext& engine, CEngineServices& services) override;

  // Null before Attach.
  CMessageLayers* GetLayers() const { return m_layers.get(); }
  CTextTags* GetTags() const { return m_tags.get(); }
  IEngineContext* GetEngine() const { return m_engine; }
  const std::shared_ptr<CMessageText>& GetMessageText() const { return m_text; }
  void SetClickWaitGlyph(std::shared_ptr<IClickWaitGlyph> glyph);
  // The links, the click-wait glyph and the backlog; null before Attach.
  const std::shared_ptr<CTextLinks>& GetLinks() const { return m_links; }

 private:
  TreeProvider m_tree;
  RendererProvider m_renderers;
  MessageLayerMaker m_maker;
  IEngineContext* m_engine = nullptr;
  std::shared_ptr<CMessageLayers> m_layers;
  std::unique_ptr<CTextTags> m_tags;
  std::shared_ptr<CMessageText> m_text;
  std::shared_ptr<IClickWaitGlyph> m_glyph;
  std::shared_ptr<CTextLinks> m_links;
};

}  // namespace velmora
