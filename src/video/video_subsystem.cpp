/*
 * Builds the video tags when the engine attaches, asking the provider for the layers subsystem
 * only then, and registers the tags only if that subsystem has both a tree and tags.
 */
#include "video/video_subsystem.h"

#include "layers/layers_subsystem.h"
#include "video/video_tags.h"

namespace velmora {

CVideoSubsystem::CVideoSubsystem(LayersProvider layers) : m_layersProvider(std::move(layers)) {}

CVideoSubsystem::~CVideoSubsystem() = default;

void CVideoSubsystem::Attach(IEngineContext& engine, CEngineServices&) {
  if (m_layersProvider) m_layers = m_layersProvider();
  if (!m_layers || !m_layers->GetTree() || m_layers->GetTags() == nullptr) return;
  m_tags = std::make_unique<CVideoTags>(engine, *m_layers->GetTree(), *m_layers->GetTags());
  m_tags->Register();
}

}  // namespace velmora
