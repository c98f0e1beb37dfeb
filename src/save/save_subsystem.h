#pragma once
// CSaveSubsystem: the save data attached to an engine. It makes the engine's
// save service (CSaveData) and registers the save, load, autosave and avoid
// tags.

#include <memory>

#include "engine/engine_context.h"

namespace velmora {

class CSaveData;

class CSaveSubsystem final : public IEngineSubsystem {
 public:
  // `no_save`: the game's NO_SAVE setting; no file is then written.
  explicit CSaveSubsystem(bool no_save = false) : m_no_save(no_save) {}

  // Attaches to a CVelmora only: the engine record is the engine object's.
  void Attach(IEngineContext& engine, CEngineServices& services) override;
  std::shared_ptr<CSaveData> GetSaveData() const { return m_data.lock(); }

 private:
  bool m_no_save;
  std::weak_ptr<CSaveData> m_data;
};

}  // namespace velmora
