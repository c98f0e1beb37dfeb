#pragma once
// The layer event tags: lyevent (register, remove, enable or disable a
// pointer event of a layer, recorded in the layer tag history so that the
// handlers come back when a save is loaded), the setonXXX / delonXXX pairs
// of the six layer events (the same handlers, not recorded), lydrag (start
// a drag from the script) and lyedit (a pixel operation on a layer's image,
// recorded so that it is repeated when the tree is rebuilt).

#include <cstdint>
#include <string_view>

#include "engine/engine_context.h"
#include "layers/layer_tree.h"

namespace velmora {

// The event kind of a type name ("click" ... "dragout"); -1 for any other.
int32_t ParseLayerEventType(std::string_view type);

class CLayerEventTags {
 public:
  CLayerEventTags(IEngineContext& engine, CLayerTree& tree) : m_engine(engine), m_tree(tree) {}

  void Register();

  void Event(const CScriptBlock& block, bool replaying);
  void SetOn(int32_t kind, const CScriptBlock& block);
  void DeleteOn(int32_t kind, const CScriptBlock& block);
  void Drag(const CScriptBlock& block, bool replaying);
  void Edit(const CScriptBlock& block, bool replaying);

  // The handler of `kind` that fires `block` (the destination is read when
  // it fires). Click and rollover handlers without penetration reach only
  // the uppermost layer under the pointer.
  LayerEventHandler MakeHandler(int32_t kind, const CScriptBlock& block, bool penetration);

 private:
  IEngineContext& m_engine;
  CLayerTree& m_tree;
};

}  // namespace velmora
