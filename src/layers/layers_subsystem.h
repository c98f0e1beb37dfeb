#pragma once
// CLayersSubsystem: attaches the layer tree to the engine: registers the
// layer tags and the layer event tags, gives the layers the engine's pointer
// (in game coordinates, through the stage's fit) and publishes the stage
// facade answered from the tree (unless a stage already published one).

#include <memory>

#include "engine/engine_context.h"
#include "layers/layer_event_tags.h"
#include "layers/layer_stage_service.h"
#include "layers/layer_tags.h"
#include "layers/layer_tree.h"

namespace velmora {

class CLayersSubsystem : public IEngineSubsystem {
 public:
  // Any of the three may be absent: lyc then reports that it cannot make
  // layers, images are not found, lysave writes nothing.
  CLayersSubsystem(std::shared_ptr<ILayerFactory> factory, std::shared_ptr<IImageSource> images,
                   std::shared_ptr<IImageEncoder> encoder);

  void Attach(IEngineContext& engine, CEngineServices& services) override;

  const std::shared_ptr<CLayerTree>& GetTree() const { return m_tree; }
  CLayerTags* GetTags() const { return m_tags.get(); }
  CLayerEventTags* GetEventTags() const { return m_event_tags.get(); }

 private:
  std::shared_ptr<CLayerTree> m_tree;
  std::unique_ptr<CLayerTags> m_tags;
  std::unique_ptr<CLayerEventTags> m_event_tags;
};

}  // namespace velmora
