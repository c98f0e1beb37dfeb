#include "widgets/ui_slider.h"

#include <cmath>

#include "graphics/image_loaders.h"
#include "layers/layer.h"
#include "layers/layer_factory.h"

namespace velmora {

CUISlider::CUISlider(ILayerFactory& renderer, std::shared_ptr<CImageLoaders> images,
                     PointerSource pointer)
    : m_renderer(renderer),
      m_images(std::move(images)),
      m_pointer(std::move(pointer)),
      m_background(renderer.CreateLayer()),
      m_controller(renderer.CreateLayer()) {}

CUISlider::~CUISlider() = default;

bool CUISlider::Load(ILayer& layer, const std::string& path, float x, float y) {
  SurfacePtr surface = m_renderer.CreateSurface();
  if (!surface || !m_images || m_images->LoadFile(*surface, path, nullptr)) return true;
  layer.SetLeft(x);
  layer.SetTop(y);
  layer.SetSurface(std::move(surface));
  return false;
}

bool CUISlider::Init(const CParams& params) {
  if (!params.horizontal && !params.vertical) return true;
  if (!m_background || !m_controller) return true;
  m_vertical = !params.horizontal;
  m_minimum = params.var_min;
  m_range = params.var_max - params.var_min;
  m_slide = params.on_slide;
  if (Load(*m_background, params.background_path, params.x, params.y) ||
      Load(*m_controller, params.controller_path, params.x, params.y)) {
    return true;
  }
  m_travel = m_vertical ? m_background->GetHeight() - m_controller->GetHeight()
                        : m_background->GetWidth() - m_controller->GetWidth();
  // An empty range or travel puts the knob at the start; a value outside
  // the range at the nearer end.
  float offset = 0;
  if (m_range != 0 && m_travel > 0) {
    offset = static_cast<float>(params.var_now - m_minimum) * m_travel / static_cast<float>(m_range);
    offset = std::fmin(std::fmax(offset, 0.0f), m_travel);
  }
  PlaceController(Start() + offset);
  return false;
}

float CUISlider::Start() const {
  return m_vertical ? m_background->GetTop() : m_background->GetLeft();
}

float CUISlider::ControllerSize() const {
  return m_vertical ? m_controller->GetHeight() : m_controller->GetWidth();
}

void CUISlider::PlaceController(float at) {
  if (m_vertical) {
    m_controller->SetTop(at);
  } else {
    m_controller->SetLeft(at);
  }
}

void CUISlider::OnUpdate(const CMatrix2D& world_matrix, float, uint32_t) {
  const CPointer pointer = m_pointer ? m_pointer() : CPointer{};
  if (!pointer.down) {
    m_dragging = false;
    return;
  }
  // The centre of the pointer's pixel, in the slider's own coordinates.
  const TPointF at = CMatrix2D::Inverse(world_matrix)
                         .Apply(std::floor(pointer.x) + 0.5f, std::floor(pointer.y) + 0.5f);
  if (!m_dragging) {
    // A press anywhere on the background grabs the knob (the test is made
    // before the knob is centred on the pointer, so its whole width counts).
    const float left = m_background->GetLeft();
    const float top = m_background->GetTop();
    if (pointer.went_down && at.x >= left && at.x <= left + m_background->GetWidth() &&
        at.y >= top && at.y <= top + m_background->GetHeight()) {
      m_dragging = true;
    }
    return;
  }
  // The knob is held by its middle.
  const float p = (m_vertical ? at.y : at.x) - ControllerSize() * 0.5f;
  if (p == m_last) return;
  m_last = p;
  const float start = Start();
  // Between the start and the last place where the whole knob fits.
  const float placed = std::fmin(std::fmax(p, start), start + std::fmax(m_travel, 0.0f));
  PlaceController(placed);
  int32_t value = m_minimum;
  if (m_travel > 0) {
    value += static_cast<int32_t>(std::trunc((placed - start) * static_cast<float>(m_range) / m_travel));
  }
  if (m_slide) m_slide(value);
}

void CUISlider::OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  m_background->Render(world_matrix, alpha);
  m_controller->Render(world_matrix, alpha);
}

uint32_t CUISlider::GetDirty() {
  return CDisplayObject::GetDirty() | m_background->GetDirty() | m_controller->GetDirty();
}

void CUISlider::CommitDirty() {
  CDisplayObject::CommitDirty();
  m_background->CommitDirty();
  m_controller->CommitDirty();
}

}  // namespace velmora
