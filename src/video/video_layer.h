#pragma once
// IVideoLayer: a decoder that plays a video into a layer's surface, frame
// by frame on the engine's frame clock. The layer calls Update on each drawn
// frame (ILayerVideo); the video tag opens the decoder and sets it up.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "layers/surface.h"
#include "layers/velmora_layer.h"

namespace velmora {

class CFile;

class IVideoLayer : public ILayerVideo {
 public:
  using FinishAction = std::function<void()>;

  // Reads the stream's headers, gives `surface` the picture's size and
  // shows the first frame. True on failure, with `error` told why.
  virtual bool Open(SurfacePtr surface, std::shared_ptr<CFile> stream, bool loop,
                    std::string* error) = 0;
  // How late a frame may be before frames are skipped (milliseconds).
  virtual void SetDelayMargin(int32_t milliseconds) = 0;
  // Runs once when a video that does not loop ends; an empty action clears it.
  virtual void SetOnFinish(FinishAction action) = 0;
};

}  // namespace velmora
