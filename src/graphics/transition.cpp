#include "graphics/transition.h"

#include <algorithm>
#include <cmath>

#include "graphics/software_renderer.h"
#include "graphics/surface_resize.h"
#include "graphics/transition_blend.h"
#include "layers/velmora_layer.h"

namespace velmora {

CStageTransition::CStageTransition(std::shared_ptr<CSoftwareRenderer> renderer, int32_t width,
                                   int32_t height)
    : m_renderer(std::move(renderer)), m_width(width), m_height(height) {
  m_layer = m_renderer->CreateLayer();
  auto surface = std::make_shared<CSurface>();
  if (!surface->Create(std::max(width, 0), std::max(height, 0), kFormatOpaque, kSurfaceRenderTarget)) {
    surface->Clear();
  }
  m_surface = surface;
  m_layer->SetSurface(m_surface);
}

void CStageTransition::BeginCrossfade() {
  m_state = kCrossfade;
  m_layer->SetAlpha(0.0f);
}

void CStageTransition::SetAlpha(float alpha) { m_layer->SetAlpha(alpha); }

void CStageTransition::BeginRule(const SurfacePtr& rule, int32_t vague) {
  if (rule->GetWidth() == m_width && rule->GetHeight() == m_height) {
    m_ruleSurface = rule;
  } else {
    auto tiled = std::make_shared<CSurface>();
    if (!tiled->Create(m_width, m_height, kFormatGrey, 0)) TileSurface(*tiled, *rule);
    m_ruleSurface = tiled;
  }
  m_state = kRule;
  m_ruleVague = vague;
  m_rulePosition = -vague;
}

void CStageTransition::End() {
  if (m_state == kRule) {
    m_layer->SetMask(nullptr);
    m_layer->SetMaskParams(-1, 0);
  }
  m_state = kNone;
  m_captureNeeded = true;
}

void CStageTransition::DrawFrame(CVelmoraLayer& root) {
  if (m_captureNeeded || root.GetEditProperties()->GetDirty() != 0 || root.ChildrenChanged(true)) {
    m_captureNeeded = false;
    Capture(root);
  }
  root.CommitDirty();
  if (m_state == kRule) {
    m_layer->SetMask(m_ruleSurface);
    m_layer->SetMaskParams(m_ruleVague, m_rulePosition);
  }
  Compose();
}

void CStageTransition::Capture(CVelmoraLayer& root) {
  // The edit pages at the game size, unscaled; in copy mode the first layer
  // drawn replaces what the picture held.
  m_renderer->SetRenderTarget(m_surface);
  m_renderer->SetCopyMode(true);
  root.RenderEditPage(CMatrix2D(), 1.0f);
  if (m_renderer->GetCopyMode()) {
    // Nothing was drawn: the new screen is empty.
    m_surface->Clear();
    m_renderer->SetCopyMode(false);
  }
  m_renderer->SetRenderTarget(nullptr);
}

void CStageTransition::Compose() {
  // The new picture over the old one in one pass, with the bytes the
  // picture layer gives in normal mode: an opaque image at the layer's
  // opacity, or with its rule mask as the alpha.
  ISurface& target = m_renderer->GetTarget();
  const int32_t alpha = static_cast<int32_t>(std::floor(m_layer->GetAlpha() * 255.0f + 0.5f));
  if (alpha <= 0 || !m_layer->GetVisible() || target.GetFormat() == kFormatGrey) return;
  const int32_t width = std::min(target.GetWidth(), m_surface->GetWidth());
  const int32_t height = std::min(target.GetHeight(), m_surface->GetHeight());
  const SurfacePtr mask = m_layer->GetMask();
  if (!mask) {
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = target.GetRow(y);
      CrossfadeRow(row, row, m_surface->GetRow(y), width, std::min(alpha, 255));
    }
    return;
  }
  const auto [vague, position] = m_layer->GetMaskParams();
  const RuleTable table = MakeRuleTable(vague, position);
  for (int32_t y = 0; y < std::min(height, mask->GetHeight()); ++y) {
    uint8_t* row = target.GetRow(y);
    RuleRow(row, row, m_surface->GetRow(y), mask->GetRow(y), table,
            std::min(width, mask->GetWidth()), std::min(alpha, 255));
  }
}

}  // namespace velmora
