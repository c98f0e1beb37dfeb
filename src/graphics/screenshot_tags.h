#pragma once
// CScreenshotTags: takess grabs the last drawn frame; savess writes the
// grabbed picture, scaled to the asked size, as a PNG file in the save
// folder (through a temporary file renamed into place) and drops a cached
// image of that name.

#include <memory>

#include "engine/engine_context.h"

namespace velmora {

class CStage;
class CSurfaceManager;

class CScreenshotTags final : public std::enable_shared_from_this<CScreenshotTags> {
 public:
  CScreenshotTags(IEngineContext& engine, std::shared_ptr<CStage> stage,
                  std::shared_ptr<CSurfaceManager> surfaces);

  // Registers takess and savess; the object must be held by a shared pointer.
  void Register();

 private:
  void Save(const CScriptBlock& block);

  IEngineContext& m_engine;
  std::shared_ptr<CStage> m_stage;
  std::shared_ptr<CSurfaceManager> m_surfaces;
};

}  // namespace velmora
