/*
 * Wires the layer tree into the engine: Attach creates and registers the layer tags and the layer
 * event tags over the single tree made in the constructor. It also gives the tree's interaction a
 * sampler that reads the engine's pointer each time it is called, and adds the tree's saved parts
 * to the engine's services. Attach must run before the tags, the sampler or the saved parts exist.
 */
#include "layers/layers_subsystem.h"

#include "engine/engine_services.h"
#include "input/key_codes.h"
#include "input/velmora_input.h"
#include "layers/layer_saved_part.h"

namespace velmora {

CLayersSubsystem::CLayersSubsystem(std::shared_ptr<ILayerFactory> factory,
                                   std::shared_ptr<IImageSource> images,
                                   std::shared_ptr<IImageEncoder> encoder)
    : m_tree(std::make_shared<CLayerTree>(std::move(factory), std::move(images),
                                          std::move(encoder))) {}

void CLayersSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  m_tags = std::make_unique<CLayerTags>(engine, *m_tree);
  m_tags->Register();
  m_event_tags = std::make_unique<CLayerEventTags>(engine, *m_tree);
  m_event_tags->Register();
  IEngineContext* context = &engine;
  // The context pointer is captured, not the reference parameter, so the sampler relies on the
  // engine outliving the tree's interaction.
  m_tree->GetInteraction()->SetSampler([context]() {
    CVelmoraInput& input = context->GetInput();
    CPointerSample sample;
    const TInputPoint<float> game = input.GetPointer();
    const TInputPoint<int32_t> client = input.GetClientPointer();
    sample.game = TPointF(game.x, game.y);
    // The centre of the window pixel, in game coordinates.
    sample.hit =
        TPointF((static_cast<float>(client.x) + 0.5f - input.GetOffsetX()) * input.GetScale(),
                (static_cast<float>(client.y) + 0.5f - input.GetOffsetY()) * input.GetScale());
    sample.decide = input.isDecide(kKeyLeftButton);
    sample.down = input.isDown(kKeyLeftButton);
    sample.down_edge = input.isDownEdge(kKeyLeftButton);
    return sample;
  });
  auto layers_part = std::make_shared<CLayerSavedPart>(engine, m_tree);
  services.saved_parts.push_back(layers_part);
  // The names part is given the layers part, and that part is pushed first.
  services.saved_parts.push_back(std::make_shared<CLayerNamesSavedPart>(m_tree, layers_part));
  // A stage service already published is kept.
  if (!services.stage) services.stage = std::make_shared<CLayerStageService>(m_tree);
}

}  // namespace velmora
