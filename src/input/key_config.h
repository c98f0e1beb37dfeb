#pragma once
// CKeyConfig: the engine's numbered input roles (advance, hide, backlog,
// skip, ...) bound to sets of keys of the input layer. A role is triggered
// when any of its keys decides (CInputBase::isDecide) and held while any of
// them is down. The wheel keys 136 and 137 are not kept in the sets but as a
// flag per role, because testing a wheel key consumes its step.

#include <cstdint>
#include <map>
#include <set>

#include "input/input_base.h"

namespace velmora {

class CKeyConfig {
 public:
  // Tests roles against the process-wide current input (may be null: then
  // no role is ever triggered or held).
  CKeyConfig();
  // Tests roles against `input`, which must outlive the configuration.
  explicit CKeyConfig(CInputBase* input);
  virtual ~CKeyConfig() = default;

  // Key 136 sets the role's wheel-up flag, 137 its wheel-down flag; any other
  // key joins the role's set.
  void Bind(int32_t role, int32_t key);
  // Empties the role's set and clears both wheel flags.
  void Clear(int32_t role);

  // Wheel-up flag and isDecide(136), or wheel-down flag and isDecide(137),
  // or isDecide of any key of the set, tested in that order up to the first
  // true one (a wheel step is consumed only by a role that takes it).
  bool IsTriggered(int32_t role);
  // The same with isDown.
  bool IsHeld(int32_t role);
  // The engine's role test: IsTriggered, except that a role bound to Enter
  // is not triggered while Alt is down and Enter decides, for Alt+Enter
  // toggles the full screen.
  bool IsRoleTriggered(int32_t role);

  // The role's set (empty for an unknown role) and wheel flags.
  std::set<int32_t> GetKeys(int32_t role) const;
  bool HasWheelUp(int32_t role) const;
  bool HasWheelDown(int32_t role) const;

  CInputBase* GetInput() const { return m_input; }

 protected:
  CInputBase* m_input;
  std::map<int32_t, std::set<int32_t>> m_keys;
  std::map<int32_t, bool> m_wheel_up;
  std::map<int32_t, bool> m_wheel_down;
};

}  // namespace velmora
