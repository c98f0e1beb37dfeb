#pragma once
// CSurfaceImageSource: the layer tree's image source over the surface
// manager (images by name, shared by bind count), and CPngEncoder, the
// layer tree's PNG encoder (lysave).

#include <memory>

#include "layers/layer_factory.h"
#include "layers/layer_tree.h"

namespace velmora {

class CSurfaceManager;

class CSurfaceImageSource final : public IImageSource {
 public:
  explicit CSurfaceImageSource(std::shared_ptr<CSurfaceManager> manager);

  SurfacePtr Bind(std::string_view name) override;
  void Unbind(const SurfacePtr& surface) override;
  // Whether the manager holds the surface (bound, so shared with others).
  bool IsShared(const ISurface& surface) override;

 private:
  std::shared_ptr<CSurfaceManager> m_manager;
};

class CPngEncoder final : public IImageEncoder {
 public:
  bool EncodePng(const ISurface& surface, std::vector<uint8_t>& out) override;
};

}  // namespace velmora
