#pragma once
// CSoftwareRenderer: the reference renderer. It composes each frame on the
// CPU into a format-1 back buffer of the game's logical size; Present hands
// the finished picture to the window through a presenter the platform sets.
// Off-screen render targets are plain surfaces.

#include <functional>
#include <memory>

#include "graphics/graphics_renderer.h"
#include "layers/layer_interaction.h"

namespace velmora {

class CSoftwareRenderer final : public IGraphicsRenderer,
                                public std::enable_shared_from_this<CSoftwareRenderer> {
 public:
  using Presenter = std::function<void(const CSurface& frame)>;

  CSoftwareRenderer() = default;

  bool Attach(int32_t width, int32_t height) override;
  bool BeginFrame() override { return false; }
  void Present() override;
  int32_t GetWidth() const override { return m_backBuffer->GetWidth(); }
  int32_t GetHeight() const override { return m_backBuffer->GetHeight(); }
  void CopyScreen(ISurface& surface) override;
  bool GetCopyMode() const override { return m_copyMode; }
  void SetCopyMode(bool on) override { m_copyMode = on; }

  // ILayerFactory
  LayerPtr CreateLayer() override;
  SurfacePtr CreateSurface() override;
  // Null while the back buffer is the target.
  SurfacePtr GetRenderTarget() override { return m_target; }
  void SetRenderTarget(SurfacePtr target) override;
  void ClearTarget() override { GetTarget().Clear(); }

  // A new cleared off-screen target; null when it cannot be made.
  SurfacePtr CreateRenderTarget(int32_t width, int32_t height, int32_t format);

  void SetPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
  // The surface drawn into now (the back buffer or the render target).
  ISurface& GetTarget() { return m_target ? *m_target : *m_backBuffer; }
  const CSurface& GetBackBuffer() const { return *m_backBuffer; }
  // Changes whenever the target's size changes: prepared images are remade.
  uint64_t GetTargetGeneration() const { return m_targetGeneration; }
  // The pointer and event hub of the layer tree the picture layers stand in;
  // null: the layers do not react to the pointer.
  void SetInteraction(std::shared_ptr<CLayerInteraction> interaction) {
    m_interaction = std::move(interaction);
  }
  CLayerInteraction* GetInteraction() const { return m_interaction.get(); }

 private:
  std::shared_ptr<CSurface> m_backBuffer = std::make_shared<CSurface>();
  SurfacePtr m_target;
  bool m_copyMode = false;
  uint64_t m_targetGeneration = 1;
  Presenter m_presenter;
  std::shared_ptr<CLayerInteraction> m_interaction;
};

}  // namespace velmora
