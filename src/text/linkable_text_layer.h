#pragma once
// CLinkableTextLayer: the message layer. A text layer whose runs of
// characters can form links: while a link is open every character placed
// joins it; a link reacts to the pointer (its characters pulse, or show in
// the link colours, while the pointer is over any of them) and, when
// clicked, disables every link of the layer and runs its action (the
// `link` tag's block as an event handler).
//
// Links find the pointer through ILinkPointer, in game coordinates, and hit
// test each character on its overlay rectangle in the character's own
// coordinates.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "layers/geometry.h"
#include "text/text_layer.h"

namespace velmora {

// The pointer as links see it.
class ILinkPointer {
 public:
  virtual ~ILinkPointer() = default;
  // The pointer in game coordinates; nullopt when it is not over the game.
  virtual std::optional<TPointF> GetPointer() = 0;
  // The left button gave a decide (a click) in this frame.
  virtual bool IsClicked() = 0;
};

// Link modes.
inline constexpr int32_t kLinkPulse = 0;
inline constexpr int32_t kLinkColour = 1;

class CLinkableTextLayer : public CTextLayer {
 public:
  using Action = std::function<void()>;
  class CLinkableOneChar;
  class COneLink;

  CLinkableTextLayer(std::shared_ptr<CFontRenderer> fonts, std::shared_ptr<ILayerFactory> graphics,
                     std::shared_ptr<IAnimationService> animation, int32_t charset,
                     std::shared_ptr<ILinkPointer> pointer);
  ~CLinkableTextLayer() override;

  // Opens a pulse-mode link (an open one is ended first).
  virtual void BeginLink(Action action);
  // Opens a colour-mode link: text, shadow and outline colour (missing ones
  // are 0).
  virtual void BeginLink(Action action, std::vector<uint32_t> colours);
  virtual void EndLink();
  virtual void EnableLinks();
  virtual void DisableLinks();

  bool PlaceBlock(const std::shared_ptr<CTextOneBlock>& block) override;
  void ClearText(const TextTweenList& effects) override;
  void ClearText() override;
  std::shared_ptr<CTextOneChar> CreateChar(uint16_t code, bool is_ruby) override;
  void Layout() override;

  const std::vector<std::shared_ptr<COneLink>>& GetLinks() const { return m_links; }
  bool IsLinkOpen() const { return m_link_open; }
  int32_t GetLinkMode() const { return m_link_mode; }
  const std::vector<uint32_t>& GetLinkColours() const { return m_link_colours; }
  const std::shared_ptr<ILinkPointer>& GetPointer() const { return m_pointer; }

 protected:
  void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;

 private:
  void DropLinks();

  std::shared_ptr<ILinkPointer> m_pointer;
  std::vector<std::shared_ptr<COneLink>> m_links;
  bool m_link_open = false;
  int32_t m_link_mode = kLinkPulse;
  std::vector<uint32_t> m_link_colours = {0, 0, 0};
};

// One character of a message layer. Characters made inside a link carry an
// overlay (the white pulse rectangle, or the glyph in the link colours) and
// react to the pointer while enabled.
class CLinkableTextLayer::CLinkableOneChar : public CTextOneChar {
 public:
  CLinkableOneChar(int32_t link_mode, std::shared_ptr<ILinkPointer> pointer,
                   std::shared_ptr<IAnimationService> animation);
  ~CLinkableOneChar() override;

  uint32_t GetDirty() override;
  void CommitDirty() override;

  virtual void Enable();
  virtual void Disable();
  virtual void HoverIn();
  virtual void HoverOut();
  virtual void OnClick() { m_clicked = true; }
  virtual void OnRollOver() { m_hovered = true; }
  virtual void OnRollOut() { m_hovered = false; }

  // The overlay and where it stands in the character's coordinates.
  void SetOverlay(LayerPtr overlay, float width, float height);
  const LayerPtr& GetOverlay() const { return m_overlay; }
  int32_t GetLinkMode() const { return m_link_mode; }
  bool IsEnabled() const { return m_enabled; }
  bool IsHovered() const { return m_hovered; }
  // Mode 0: the hover tween's identifier (0: none); mode 1: 1 while
  // highlighted.
  int32_t GetHoverState() const { return m_hover_state; }
  // Takes the clicked flag.
  bool TakeClicked() {
    const bool clicked = m_clicked;
    m_clicked = false;
    return clicked;
  }

 protected:
  void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;
  void OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;

 private:
  bool IsHit(const CMatrix2D& world_matrix) const;

  int32_t m_link_mode;
  std::shared_ptr<ILinkPointer> m_pointer;
  std::shared_ptr<IAnimationService> m_animation;
  LayerPtr m_overlay;
  float m_overlay_width = 0;
  float m_overlay_height = 0;
  bool m_enabled = false;
  bool m_clicked = false;
  bool m_hovered = false;
  int32_t m_hover_state = 0;
};

// A run of linked characters (the blocks own the characters).
class CLinkableTextLayer::COneLink {
 public:
  COneLink(CLinkableTextLayer& owner, Action action) : m_owner(&owner), m_action(std::move(action)) {}
  virtual ~COneLink() = default;

  // Once per frame after the layer's update: a click runs the action (after
  // disabling every link of the layer); otherwise hovering starts or ends.
  virtual void Poll();

  // Adds a character once (a block placed again after a wrap comes back).
  void AddChar(const std::shared_ptr<CLinkableOneChar>& character);
  const std::vector<std::weak_ptr<CLinkableOneChar>>& GetChars() const { return m_chars; }
  bool IsHovered() const { return m_hovered; }

 private:
  CLinkableTextLayer* m_owner;
  Action m_action;
  std::vector<std::weak_ptr<CLinkableOneChar>> m_chars;
  bool m_hovered = false;
};

}  // namespace velmora
