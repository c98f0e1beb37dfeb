#include "graphics/stage.h"

#include <cstring>
#include <vector>

#include "graphics/software_renderer.h"
#include "graphics/surface_resize.h"
#include "layers/layer_tree.h"
#include "platform/window.h"

namespace velmora {

CStage::CStage(std::shared_ptr<CSoftwareRenderer> renderer, std::shared_ptr<CLayerTree> tree,
               IWindow* window, const CStageSettings& settings)
    : m_renderer(std::move(renderer)),
      m_tree(std::move(tree)),
      m_window(window),
      m_width(settings.width),
      m_height(settings.height),
      m_sideCut(settings.side_cut),
      m_drawMode(settings.power_saving) {
  // A zero size takes the window's.
  if ((m_width <= 0 || m_height <= 0) && m_window) {
    int32_t width = 0, height = 0;
    m_window->GetDrawableSize(width, height);
    if (m_width <= 0) m_width = width;
    if (m_height <= 0) m_height = height;
  }
  m_renderer->Attach(m_width, m_height);
  // The finished picture goes to the window, placed by the current fit.
  m_renderer->SetPresenter([this](const CSurface& frame) {
    if (!m_window) return;
    m_window->Present({reinterpret_cast<const uint32_t*>(frame.GetData()), frame.GetWidth(),
                       frame.GetHeight()},
                      m_fit);
  });
  m_transition = std::make_unique<CStageTransition>(m_renderer, m_width, m_height);
  FitToWindow();
}

void CStage::SetSidePicture(const SurfacePtr& picture) {
  if (!m_window) return;
  if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0 ||
      picture->GetFormat() == kFormatGrey) {
    m_window->SetSidePicture({});
    return;
  }
  // The window takes rows without padding; storage may be wider.
  const int32_t width = picture->GetWidth(), height = picture->GetHeight();
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = picture->GetRow(y);
    if (row) std::memcpy(pixels.data() + static_cast<size_t>(y) * width, row, width * size_t{4});
  }
  if (picture->GetFormat() == kFormatOpaque) {
    for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;
  }
  m_window->SetSidePicture({pixels.data(), width, height});
}

void CStage::SetPointerMapping(PointerMapping mapping) {
  m_pointerMapping = std::move(mapping);
  if (m_pointerMapping) m_pointerMapping(m_fit.pointer_scale, m_fit.side_x, m_fit.side_y);
}

void CStage::FitToWindow() {
  int32_t width = m_width, height = m_height;
  if (m_window) m_window->GetDrawableSize(width, height);
  m_fit = CScreenFit::Compute(width, height, m_width, m_height, m_sideCut);
  if (m_pointerMapping) m_pointerMapping(m_fit.pointer_scale, m_fit.side_x, m_fit.side_y);
}

void CStage::UpdatePass() {
  // While a transition runs the tree is neither updated nor hit by the
  // pointer; the transition frame draws it.
  if (m_transition->IsRunning()) return;
  // The picture is composed at the game's size: the fit is applied when it
  // is shown, so the tree is laid out with the identity.
  m_tree->UpdatePass(CMatrix2D());
  if (m_uiObjects.empty()) return;
  const CMatrix2D identity;
  // Copies: a slide handler may replace or remove a UI object.
  const auto objects = m_uiObjects;
  for (const auto& [name, object] : objects) {
    object->Update(identity, 1.0f);
    object->CommitDirty();
  }
}

void CStage::SetUiObject(const std::string& name, DisplayObjectPtr object) {
  if (object) {
    m_uiObjects[name] = std::move(object);
  } else {
    m_uiObjects.erase(name);
  }
  RequestRedraw();
}

void CStage::ClearUiObjects() {
  m_uiObjects.clear();
  RequestRedraw();
}

DisplayObjectPtr CStage::GetUiObject(const std::string& name) const {
  const auto found = m_uiObjects.find(name);
  return found == m_uiObjects.end() ? nullptr : found->second;
}

void CStage::SetOverlay(int32_t order, DisplayObjectPtr overlay) {
  if (overlay) {
    m_overlays[order] = std::move(overlay);
  } else {
    m_overlays.erase(order);
  }
  RequestRedraw();
}

void CStage::RequestRedraw() {
  if (m_drawMode != 0) m_drawMode = 2;
}

void CStage::Flip() {
  m_transition->End();
  m_tree->Commit();
  RequestRedraw();
}

bool CStage::NeedsDrawing() {
  if (m_drawMode == 2) {
    m_drawMode = 1;
    return true;
  }
  if (m_drawMode != 1) return true;
  if (m_clearFrames > 0 || m_transition->IsRunning() || m_tree->HasChanges()) return true;
  for (const auto& [name, object] : m_uiObjects) {
    if (object->GetDirty() != 0) return true;
  }
  return false;
}

bool CStage::RenderFrame() {
  if (!NeedsDrawing()) return false;
  if (m_renderer->BeginFrame()) FitToWindow();
  const auto& root = m_tree->GetRoot();
  if (m_clearFrames > 0) {
    m_renderer->ClearTarget();
    --m_clearFrames;
  } else if (root->GetDisplayedChildren().empty()) {
    m_renderer->ClearTarget();
  }
  const CMatrix2D identity;
  root->Render(identity, 1.0f);
  if (m_transition->IsRunning()) {
    // The old picture is drawn; the new one goes over it.
    m_transition->DrawFrame(*root);
  } else {
    root->CommitDirty();
  }
  for (const auto& [name, object] : m_uiObjects) {
    object->Render(identity, 1.0f);
    object->CommitDirty();
  }
  for (const auto& [name, top] : m_tree->GetTopLayers()) {
    if (top.in_root || !top.layer) continue;
    top.layer->Render(identity, 1.0f);
    top.layer->CommitDirty();
  }
  for (const auto& [order, overlay] : m_overlays) {
    overlay->Update(identity, 1.0f);
    overlay->Render(identity, 1.0f);
    overlay->CommitDirty();
  }
  m_renderer->Present();
  return true;
}

const CSurface& CStage::GetFrame() const { return m_renderer->GetBackBuffer(); }

void CStage::TakeScreenshot() {
  m_renderer->CopyScreen(*m_screenshot);
  // The back buffer holds the game picture alone (the window adds the bars
  // when it shows it), so the picture starts at its corner.
  m_screenshotSideX = 0;
  m_screenshotSideY = 0;
}

std::shared_ptr<CSurface> CStage::GetScreenshot(int32_t width, int32_t height) const {
  if (m_screenshot->GetWidth() < 1 || m_screenshot->GetHeight() < 1) return nullptr;
  auto picture = std::make_shared<CSurface>();
  if (picture->Create(width, height, kFormatOpaque, 0)) return nullptr;
  picture->Clear();
  const CSourceRect rect{m_screenshotSideX, m_screenshotSideY,
                         static_cast<float>(m_screenshot->GetWidth()) - 2 * m_screenshotSideX,
                         static_cast<float>(m_screenshot->GetHeight()) - 2 * m_screenshotSideY};
  ResizeSurface(*picture, width, height, *m_screenshot, rect);
  return picture;
}

}  // namespace velmora
