#pragma once
// ILayer: everything that can stand in the layer tree. Its operations are
// those of a picture: the image and its mask, the colour key of layer mode
// 3, the rule-mask parameters, and the pointer interaction (hit threshold,
// dragging, event handlers). The picture layer of the renderer implements
// them; a layer set forwards them to the picture it wraps or answers empty
// values.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "layers/display_object.h"
#include "layers/surface.h"
#include "layers/geometry.h"

namespace velmora {

class CLayerSet;

// Layer event kinds.
enum ELayerEvent : int32_t {
  kLayerEventClick = 0,
  kLayerEventRollover = 1,
  kLayerEventRollout = 2,
  kLayerEventDragIn = 3,
  kLayerEventDrag = 4,
  kLayerEventDragOut = 5,
};
inline constexpr int32_t kLayerEventCount = 6;

// A fired layer event; empty = no handler.
using LayerEventHandler = std::function<void()>;

class ILayer : public virtual IDisplayObject {
 public:
  ~ILayer() override = default;

  virtual SurfacePtr GetSurface() const = 0;
  virtual SurfacePtr GetMask() const = 0;
  virtual uint32_t GetColorKey() const = 0;
  // (vague, position) of the rule mask; vague -1 = the mask is used as is.
  virtual std::pair<int32_t, int32_t> GetMaskParams() const = 0;
  virtual int32_t GetClickableThreshold() const = 0;
  virtual bool GetDraggable() const = 0;
  virtual TRectF GetDragArea() const = 0;
  virtual LayerEventHandler GetHandler(int32_t kind) const = 0;
  virtual bool GetHandlerEnabled(int32_t kind) const = 0;

  // Replaces the image; marks 0x04 (0x14 in layer mode 3).
  virtual void SetSurface(SurfacePtr surface) = 0;
  virtual void SetMask(SurfacePtr surface) = 0;
  virtual void SetColorKey(uint32_t rgb) = 0;
  virtual void SetMaskParams(int32_t vague, int32_t position) = 0;
  virtual void SetClickableThreshold(int32_t value) = 0;
  virtual void SetDraggable(bool on) = 0;
  virtual void SetDragArea(const TRectF& area) = 0;
  virtual void SetHandler(int32_t kind, LayerEventHandler handler) = 0;
  virtual void SetHandlerEnabled(int32_t kind, bool on) = 0;
  // Starts a drag at the current pointer position.
  virtual void BeginDrag() = 0;

  // The layer as a tree node, or nullptr for a plain picture layer.
  virtual CLayerSet* AsLayerSet() { return nullptr; }
};

using LayerPtr = std::shared_ptr<ILayer>;

}  // namespace velmora
