#pragma once
// CEngineRecord: the engine's own part of a save slot, one keyed record: the
// play modes, the position records, the right-click routine, the event
// handlers, the hooks, the variables and the key configuration. The state of
// the subsystems (layers, text, backlog, sound) is written among its keys by
// the subsystems themselves (services/saved_part.h).

#include <cstdint>
#include <functional>

#include "services/saved_part.h"

namespace velmora {

class CSerializer;
class CVelmora;

class CEngineRecord {
 public:
  explicit CEngineRecord(CVelmora& engine) : m_engine(engine) {}

  // Writes every field in the record's order; `autosave_mode` is the save
  // data's. `write_parts` writes the subsystems' parts of a section where
  // that section stands among the record's own keys.
  using PartWriter = std::function<void(ESavedSection)>;
  void Write(CSerializer& serializer, int32_t autosave_mode, const PartWriter& write_parts) const;
  // Reads what the record holds; a missing field keeps its value. The
  // position records come back as saved; the caller repairs them.
  void Read(CSerializer& serializer, int32_t& autosave_mode);

 private:
  CVelmora& m_engine;
};

}  // namespace velmora
