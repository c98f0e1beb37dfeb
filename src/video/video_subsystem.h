#pragma once
// CVideoSubsystem: layer videos attached to an engine. Its tags make and
// find the video layers of the display's layer tree, which exists only once
// the display has attached: the provider is asked then.

#include <functional>
#include <memory>

#include "engine/engine_context.h"

namespace velmora {

class CLayersSubsystem;
class CVideoTags;

class CVideoSubsystem final : public IEngineSubsystem {
 public:
  using LayersProvider = std::function<std::shared_ptr<CLayersSubsystem>()>;
  explicit CVideoSubsystem(LayersProvider layers);
  ~CVideoSubsystem() override;

  // Without a layer tree the video tags are not registered.
  void Attach(IEngineContext& engine, CEngineServices& services) override;

 private:
  LayersProvider m_layersProvider;
  std::shared_ptr<CLayersSubsystem> m_layers;
  std::unique_ptr<CVideoTags> m_tags;
};

}  // namespace velmora
