/*
 * Adds clickable links to a text layer. BeginLink opens a link, and characters created while it is
 * open get an overlay: either a white additive rectangle that pulses on hover, or the glyph
 * redrawn in the link's colours. PlaceBlock joins each placed character that has an overlay to the
 * newest link. Each frame the characters hit-test the pointer in their own space and report
 * roll-over, roll-out and clicks. The layer's OnUpdate then polls every link, which hovers all its
 * characters together and, on a click, disables all links before running its action.
 */
#include "text/linkable_text_layer.h"

#include <algorithm>
#include <cmath>

#include "services/animation_service.h"
#include "animation/tween_registry.h"
#include "animation/typed_tween.h"
#include "fonts/font_renderer.h"
#include "layers/layer_factory.h"

namespace velmora {

namespace {

// The pulse of a hovered link: the white overlay rises to this alpha and
// falls back, each way in kPulseTime ms.
constexpr float kPulseAlpha = 0.5f;
constexpr uint32_t kPulseTime = 500;
// The pulse overlay's picture format (32-bit with alpha).
constexpr int32_t kPulseFormat = 2;

}  // namespace

// --- CLinkableTextLayer -------------------------------------------------------

CLinkableTextLayer::CLinkableTextLayer(std::shared_ptr<CFontRenderer> fonts,
                                       std::shared_ptr<ILayerFactory> graphics,
                                       std::shared_ptr<IAnimationService> animation,
                                       int32_t charset, std::shared_ptr<ILinkPointer> pointer)
    : CTextLayer(std::move(fonts), std::move(graphics), std::move(animation), charset),
      m_pointer(std::move(pointer)) {}

CLinkableTextLayer::~CLinkableTextLayer() = default;

// Closing any open link first means each new character joins only the newest link; the mode
// applies to characters created from now on.
void CLinkableTextLayer::BeginLink(Action action) {
  if (m_link_open) EndLink();
  m_link_mode = kLinkPulse;
  m_links.push_back(std::make_shared<COneLink>(*this, std::move(action)));
  m_link_open = true;
}

void CLinkableTextLayer::BeginLink(Action action, std::vector<uint32_t> colours) {
  if (m_link_open) EndLink();
  m_link_mode = kLinkColour;
  // CreateChar reads three colours, so a shorter list is padded with 0: {0xFF0000} becomes
  // {0xFF0000, 0, 0}.
  if (colours.size() < 3) colours.resize(3, 0);
  m_link_colours = std::move(colours);
  m_links.push_back(std::make_shared<COneLink>(*this, std::move(action)));
  m_link_open = true;
}

// Only stops new characters from joining; the link and its characters stay active until DropLinks.
void CLinkableTextLayer::EndLink() { m_link_open = false; }

// Characters already destroyed are skipped, and Enable ignores characters without an overlay.
void CLinkableTextLayer::EnableLinks() {
  for (const std::shared_ptr<COneLink>& link : m_links) {
    for (const std::weak_ptr<CLinkableOneChar>& weak : link->GetChars()) {
      if (auto character = weak.lock()) character->Enable();
    }
  }
}

void CLinkableTextLayer::DisableLinks() {
  for (const std::shared_ptr<COneLink>& link : m_links) {
    for (const std::weak_ptr<CLinkableOneChar>& weak : link->GetChars()) {
      if (auto character = weak.lock()) character->Disable();
    }
  }
}

bool CLinkableTextLayer::PlaceBlock(const std::shared_ptr<CTextOneBlock>& block) {
  // When the base placement returns true, the block's characters are not joined to any link.
  if (CTextLayer::PlaceBlock(block)) return true;
  if (m_link_open && !m_links.empty()) {
    COneLink& link = *m_links.back();
    auto join = [&link](const std::vector<std::shared_ptr<CTextOneChar>>& characters) {
      for (const std::shared_ptr<CTextOneChar>& character : characters) {
        auto linkable = std::dynamic_pointer_cast<CLinkableOneChar>(character);
        // Only characters made inside a link can react; a block placed again
        // after a wrap must not join twice.
        if (linkable && linkable->GetOverlay()) link.AddChar(linkable);
      }
    };
    join(block->GetBaseChars());
    // Ruby characters join the same link as their base text.
    join(block->GetRubyChars());
  }
  return false;
}

void CLinkableTextLayer::ClearText(const TextTweenList& effects) {
  CTextLayer::ClearText(effects);
  // Links are dropped after the text is cleared; DropLinks disables them first so that running
  // pulses stop.
  DropLinks();
}

void CLinkableTextLayer::ClearText() {
  CTextLayer::ClearText();
  DropLinks();
}

void CLinkableTextLayer::DropLinks() {
  DisableLinks();
  m_links.clear();
  m_link_open = false;
}

std::shared_ptr<CTextOneChar> CLinkableTextLayer::CreateChar(uint16_t code, bool is_ruby) {
  // Every character is linkable, but only those made while a link is open get an overlay and are
  // enabled.
  auto character = std::make_shared<CLinkableOneChar>(m_link_mode, m_pointer, m_animation);
  InitChar(*character, code, is_ruby);
  if (!m_link_open) return character;
  const CFontProperty& p = m_property;
  if (m_link_mode == kLinkPulse) {
    // The pulse height covers the glyph with its shadow, outline on both sides and line spacing.
    // For example, size 24, shadow 0, outline 1, spacemiddle 4 and spacebottom 2 give 24 + 0 + 2 +
    // 4 + 2 = 32 rows.
    const float height =
        is_ruby ? static_cast<float>(p.rubysize + p.rubyshadow + 2 * p.rubyoutline) + p.spacetop
                : static_cast<float>(p.size + p.shadow + 2 * p.outline) + p.spacemiddle +
                      p.spacebottom;
    // The width is the advance rounded up, so 23.4 becomes 24.
    const auto width = static_cast<int32_t>(std::ceil(character->GetAdvance()));
    const auto rows = static_cast<int32_t>(std::ceil(height));
    SurfacePtr surface =
        MakeFilledSurface(m_graphics.get(), width, rows, kPulseFormat, 0xFFFFFFFFu);
    // If the surface cannot be made, no overlay is set, and the character is neither enabled nor
    // joined to a link.
    LayerPtr overlay = surface ? m_graphics->CreateLayer() : nullptr;
    if (overlay) {
      surface->ExtendEdges();
      overlay->SetSurface(surface);
      // The rectangle is shifted up by the spacing above the glyph; IsHit measures from this same
      // top.
      overlay->SetTop(is_ruby ? -p.spacetop : -p.spacemiddle);
      // The overlay starts invisible; hovering raises its alpha, and add mode lightens the text
      // beneath it.
      overlay->SetAlpha(0);
      overlay->SetLayerMode(kLayerModeAdd);
      character->SetOverlay(overlay, static_cast<float>(width), static_cast<float>(rows));
    }
  } else if (m_fonts && m_graphics) {
    // Colour mode renders the glyph again in the link colours and clips it to the glyph's
    // rectangle in the returned surface.
    const CClippedSurface glyph =
        m_fonts->GetGlyph(code, m_link_colours[0], m_link_colours[1], m_link_colours[2]);
    LayerPtr overlay = glyph.IsEmpty() ? nullptr : m_graphics->CreateLayer();
    if (overlay) {
      overlay->SetSurface(glyph.surface);
      overlay->SetClip(TRectF(glyph.left, glyph.top, glyph.width, glyph.height));
      overlay->SetLayerMode(p.layermode);
      character->SetOverlay(overlay, glyph.width, glyph.height);
    }
  }
  if (character->GetOverlay()) character->Enable();
  return character;
}

void CLinkableTextLayer::Layout() {
  // Closing an open link before layout stops characters placed from here on from joining it.
  if (m_link_open) EndLink();
  CTextLayer::Layout();
}

void CLinkableTextLayer::OnUpdate(const CMatrix2D& world_matrix, float alpha,
                                  uint32_t change_bits) {
  CTextLayer::OnUpdate(world_matrix, alpha, change_bits);
  // A clicked link's action may clear this layer's text: poll a copy.
  const std::vector<std::shared_ptr<COneLink>> links = m_links;
  for (const std::shared_ptr<COneLink>& link : links) link->Poll();
}

// --- CLinkableOneChar ---------------------------------------------------------

CLinkableTextLayer::CLinkableOneChar::CLinkableOneChar(int32_t link_mode,
                                                       std::shared_ptr<ILinkPointer> pointer,
                                                       std::shared_ptr<IAnimationService> animation)
    : m_link_mode(link_mode), m_pointer(std::move(pointer)), m_animation(std::move(animation)) {}

CLinkableTextLayer::CLinkableOneChar::~CLinkableOneChar() {
  // A pulse still running would write into an overlay nobody shows.
  if (m_link_mode == kLinkPulse && m_hover_state != 0 && m_animation) {
    m_animation->GetTweens().StopById(m_hover_state);
  }
}

uint32_t CLinkableTextLayer::CLinkableOneChar::GetDirty() {
  uint32_t dirty = CTextOneChar::GetDirty();
  // The overlay's changes count only while the character is visible.
  if (m_overlay && GetVisible()) dirty |= m_overlay->GetDirty();
  return dirty;
}

void CLinkableTextLayer::CLinkableOneChar::CommitDirty() {
  CTextOneChar::CommitDirty();
  // The overlay's dirty bits are committed whether or not the character is visible.
  if (m_overlay) m_overlay->CommitDirty();
}

void CLinkableTextLayer::CLinkableOneChar::SetOverlay(LayerPtr overlay, float width,
                                                      float height) {
  m_overlay = std::move(overlay);
  m_overlay_width = width;
  m_overlay_height = height;
  AddDirty(kDirtyPixels);
}

void CLinkableTextLayer::CLinkableOneChar::Enable() {
  if (m_overlay) m_enabled = true;
}

void CLinkableTextLayer::CLinkableOneChar::Disable() {
  // Clears click and hover so that a disabled character reports neither. In pulse mode it also
  // stops the pulse and hides the overlay at once.
  m_clicked = false;
  m_hovered = false;
  if (m_link_mode == kLinkPulse) {
    if (m_hover_state != 0 && m_animation) m_animation->GetTweens().StopById(m_hover_state);
    m_hover_state = 0;
    if (m_overlay) m_overlay->SetAlpha(0);
  }
  // In colour mode the highlight stays: a clicked link keeps its colours.
  m_enabled = false;
}

void CLinkableTextLayer::CLinkableOneChar::HoverIn() {
  if (m_link_mode == kLinkColour) {
    // In colour mode hovering only changes what OnRender draws, so pixels are marked dirty just
    // when the state actually changes.
    if (m_hover_state != 1) AddDirty(kDirtyPixels);
    m_hover_state = 1;
    return;
  }
  if (!m_overlay) return;
  if (!m_animation) {
    m_overlay->SetAlpha(kPulseAlpha);
    return;
  }
  CTweenRegistry& tweens = m_animation->GetTweens();
  // A previous pulse is stopped before a new one starts from 0, so quick re-hovering never runs
  // two tweens on one overlay.
  if (m_hover_state != 0 && tweens.Contains(m_hover_state)) tweens.StopById(m_hover_state);
  std::weak_ptr<ILayer> overlay = m_overlay;
  // The tween holds the overlay weakly, so it does nothing once the overlay is gone.
  auto tween = std::make_unique<TTween<float>>(0.0, kPulseAlpha, kPulseTime, [overlay](float v) {
    if (auto layer = overlay.lock()) layer->SetAlpha(v);
  });
  tween->SetLoops(0, -1);
  // The registry id is kept in m_hover_state, where 0 means no pulse.
  m_hover_state = tweens.Register(std::move(tween));
}

void CLinkableTextLayer::CLinkableOneChar::HoverOut() {
  if (m_link_mode == kLinkColour) {
    if (m_hover_state != 0) AddDirty(kDirtyPixels);
    m_hover_state = 0;
    return;
  }
  if (!m_overlay) return;
  if (!m_animation) {
    m_overlay->SetAlpha(0);
    return;
  }
  // The pulse runs on until it is back at 0.
  auto* tween = dynamic_cast<TTween<float>*>(m_animation->GetTweens().Find(m_hover_state));
  if (tween) tween->SetLoops(0, tween->IsReversed() ? 0 : 1);
}

bool CLinkableTextLayer::CLinkableOneChar::IsHit(const CMatrix2D& world_matrix) const {
  const std::optional<TPointF> pointer = m_pointer->GetPointer();
  // When there is no pointer position, there is no hit.
  if (!pointer) return false;
  // The pointer is mapped into the character's own space, where the overlay spans x from 0 to its
  // width and y from its top. With top -4 and height 32, y from -4 up to but not including 28 is a
  // hit.
  const TPointF local = CMatrix2D::Inverse(world_matrix).Apply(*pointer);
  const float top = m_overlay->GetTop();
  return local.x >= 0 && local.x < m_overlay_width && local.y >= top &&
         local.y < top + m_overlay_height;
}

void CLinkableTextLayer::CLinkableOneChar::OnUpdate(const CMatrix2D& world_matrix, float alpha,
                                                    uint32_t change_bits) {
  CTextOneChar::OnUpdate(world_matrix, alpha, change_bits);
  // Characters without an overlay are never links.
  if (!m_overlay) return;
  // The overlay follows the character's matrix and alpha even while it is disabled.
  m_overlay->Update(world_matrix, alpha);
  if (!m_enabled || !m_pointer) return;
  const bool hit = IsHit(world_matrix);
  // Roll-over and roll-out fire only when the hit state changes.
  if (hit && !m_hovered) {
    OnRollOver();
  } else if (!hit && m_hovered) {
    OnRollOut();
  }
  // A click is passed on at every update where the pointer is over the character and IsClicked
  // reports true.
  if (hit && m_pointer->IsClicked()) OnClick();
}

void CLinkableTextLayer::CLinkableOneChar::OnRender(const CMatrix2D& world_matrix, float alpha,
                                                    uint32_t change_bits) {
  // In colour mode the highlighted glyph replaces the normal one; in pulse mode the overlay is
  // drawn on top of the normal glyph.
  const bool highlighted = m_link_mode == kLinkColour && m_hover_state == 1;
  if (!highlighted) CTextOneChar::OnRender(world_matrix, alpha, change_bits);
  if (m_overlay && (m_link_mode == kLinkPulse || highlighted)) {
    m_overlay->Render(world_matrix, alpha);
  }
}

// --- COneLink -----------------------------------------------------------------

void CLinkableTextLayer::COneLink::AddChar(const std::shared_ptr<CLinkableOneChar>& character) {
  // Placed again means placed lately: look from the end.
  for (auto it = m_chars.rbegin(); it != m_chars.rend(); ++it) {
    // A character already in the list is not added again.
    if (it->lock() == character) return;
  }
  m_chars.push_back(character);
}

void CLinkableTextLayer::COneLink::Poll() {
  bool clicked = false;
  bool hovered = false;
  std::vector<std::shared_ptr<CLinkableOneChar>> characters;
  characters.reserve(m_chars.size());
  for (const std::weak_ptr<CLinkableOneChar>& weak : m_chars) {
    auto character = weak.lock();
    if (!character) continue;
    // TakeClicked is called on every live character, so all their clicks are collected in this one
    // poll.
    if (character->TakeClicked()) clicked = true;
    hovered = hovered || character->IsHovered();
    characters.push_back(std::move(character));
  }
  // A click disables every link of the layer, not just this one, so no link reacts again until
  // EnableLinks.
  if (clicked) {
    m_owner->DisableLinks();
    m_hovered = false;
    // The action may clear the layer and so end this link: run a copy.
    const Action action = m_action;
    if (action) action();
    return;
  }
  // Hover applies to the whole link: when any of its characters is hovered they all start to pulse
  // or highlight together, and they all stop together once none is hovered.
  if (!m_hovered && hovered) {
    for (const auto& character : characters) character->HoverIn();
    m_hovered = true;
  } else if (m_hovered && !hovered) {
    for (const auto& character : characters) character->HoverOut();
    m_hovered = false;
  }
}

}  // namespace velmora
