#pragma once
// CUISlider: the slider of the `slider` tag, a UI object of the stage drawn
// after the layer tree and before the message layers: a background picture
// and a controller (the knob) that the player drags with the left button
// along it, horizontally or vertically. It is bound to an integer: the
// knob starts at the value's place between the minimum and the maximum,
// and every frame in which the held pointer moves along the axis hands the
// new value to the slide handler at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "layers/display_object.h"

namespace velmora {

class ILayer;
class ILayerFactory;
class CImageLoaders;

class CUISlider final : public CDisplayObject {
 public:
  // The left button and the pointer (game coordinates) in this frame.
  struct CPointer {
    bool down = false;
    bool went_down = false;
    float x = 0;
    float y = 0;
  };
  using PointerSource = std::function<CPointer()>;
  using SlideHandler = std::function<void(int32_t value)>;

  struct CParams {
    bool horizontal = false;
    bool vertical = false;
    float x = 0;
    float y = 0;
    std::string background_path;
    std::string controller_path;
    int32_t var_min = 0;
    int32_t var_max = 0;
    int32_t var_now = 0;
    SlideHandler on_slide;
  };

  CUISlider(ILayerFactory& renderer, std::shared_ptr<CImageLoaders> images, PointerSource pointer);
  ~CUISlider() override;

  // True on failure: neither direction, or a picture that cannot be read.
  bool Init(const CParams& params);

  uint32_t GetDirty() override;
  void CommitDirty() override;
  const std::shared_ptr<ILayer>& GetBackground() const { return m_background; }
  const std::shared_ptr<ILayer>& GetController() const { return m_controller; }
  bool IsDragging() const { return m_dragging; }

 protected:
  void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;
  void OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;

 private:
  bool Load(ILayer& layer, const std::string& path, float x, float y);
  // Start of the background and size of the controller along the axis.
  float Start() const;
  float ControllerSize() const;
  void PlaceController(float at);

  ILayerFactory& m_renderer;
  std::shared_ptr<CImageLoaders> m_images;
  PointerSource m_pointer;
  std::shared_ptr<ILayer> m_background;
  std::shared_ptr<ILayer> m_controller;
  bool m_vertical = false;
  float m_travel = 0;
  int32_t m_minimum = 0;
  int32_t m_range = 0;
  SlideHandler m_slide;
  bool m_dragging = false;
  float m_last = 0;
};

}  // namespace velmora
