#pragma once
// CLayerTree: the root layer set with the registries that belong to it: the
// named top-level layers of the stage (message layers, reached by "~name"
// paths), the layer tag history, and what the layer tags need from the
// outside (the renderer's factory, the image source, the PNG encoder).
//
// Paths: "!" is the root, "~name" a top-level layer, anything else a dotted
// path below the root.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "layers/layer_factory.h"
#include "layers/layer_history.h"
#include "layers/layer_interaction.h"
#include "layers/velmora_layer.h"

namespace velmora {

// Encodes a surface as PNG (the graphics library's writer).
class IImageEncoder {
 public:
  virtual ~IImageEncoder() = default;
  // True on failure (no pixels, unknown format).
  virtual bool EncodePng(const ISurface& surface, std::vector<uint8_t>& out) = 0;
};

class CLayerTree {
 public:
  struct CTopLayer {
    DisplayObjectPtr layer;
    bool in_root = false;
  };

  CLayerTree(std::shared_ptr<ILayerFactory> factory, std::shared_ptr<IImageSource> images,
             std::shared_ptr<IImageEncoder> encoder);

  const VelmoraLayerPtr& GetRoot() const { return m_root; }
  // A fresh root and an empty history. The top-level layers stay: their
  // owners (message layers) manage them.
  void Reset();
  // The same for the edit side only: the root keeps its displayed children
  // (the picture on screen) until the next commit.
  void ClearEditSide();
  // The layer at a path: "!" (when no child has that name) is the root,
  // other paths are looked up below the root's edit side.
  LayerPtr Find(std::string_view path) const;

  void SetTopLayer(const std::string& name, DisplayObjectPtr layer, bool in_root);
  // nullptr when there is none.
  DisplayObjectPtr GetTopLayer(std::string_view name) const;
  const std::map<std::string, CTopLayer>& GetTopLayers() const { return m_top_layers; }
  // Moves a top-level entry to another name (replacing it).
  void RenameTopLayer(const std::string& from, const std::string& to);

  // Makes every edit side the displayed side (flip).
  void Commit() { m_root->Commit(); }
  // The update pass over the root and the top-level layers not in the root
  // (the stage's screen matrix is given).
  void UpdatePass(const CMatrix2D& screen);
  // Whether anything displayed reports a change (draw on change).
  bool HasChanges();

  CLayerHistory& GetHistory() { return m_history; }
  // The pointer as the picture layers see it, and the events they fire in
  // the update pass; the renderer hands it to the layers it makes.
  const std::shared_ptr<CLayerInteraction>& GetInteraction() const { return m_interaction; }
  const std::shared_ptr<ILayerFactory>& GetFactory() const { return m_factory; }
  const std::shared_ptr<IImageSource>& GetImages() const { return m_images; }
  const std::shared_ptr<IImageEncoder>& GetEncoder() const { return m_encoder; }

  // A new scriptable layer wrapping a picture (kind 2) or another display
  // object (kind 1), and a new empty container.
  VelmoraLayerPtr MakeLayer(DisplayObjectPtr object, bool picture) const;
  VelmoraLayerPtr MakeContainer() const;
  // Binds an image; the returned pointer holds the bind, which is released
  // when the last holder lets go. nullptr when the image cannot be read.
  SurfacePtr BindImage(std::string_view name) const;

 private:
  std::shared_ptr<ILayerFactory> m_factory;
  std::shared_ptr<IImageSource> m_images;
  std::shared_ptr<IImageEncoder> m_encoder;
  VelmoraLayerPtr m_root;
  std::map<std::string, CTopLayer> m_top_layers;
  CLayerHistory m_history;
  std::shared_ptr<CLayerInteraction> m_interaction = std::make_shared<CLayerInteraction>();
};

}  // namespace velmora
