/*
 * Binds roles to keys and answers role tests against m_input. Bind and Clear fill a key set and
 * two wheel flags per role. The tests check the wheel flags first, then the set, and stop at the
 * first key that answers true. A null m_input makes every test false.
 */
#include "input/key_config.h"

#include "input/key_codes.h"

namespace velmora {

namespace {

// A role never bound counts as false, and the lookup never inserts it into the map.
bool Flag(const std::map<int32_t, bool>& flags, int32_t role) {
  const auto it = flags.find(role);
  return it != flags.end() && it->second;
}

}  // namespace

CKeyConfig::CKeyConfig() : m_input(CInputBase::GetCurrent()) {}

CKeyConfig::CKeyConfig(CInputBase* input) : m_input(input) {}

void CKeyConfig::Bind(int32_t role, int32_t key) {
  if (key == kKeyWheelUp) {
    m_wheel_up[role] = true;
  } else if (key == kKeyWheelDown) {
    m_wheel_down[role] = true;
  } else {
    // A key bound twice stays one entry of the set.
    m_keys[role].insert(key);
  }
}

void CKeyConfig::Clear(int32_t role) {
  m_keys[role].clear();
  m_wheel_up[role] = false;
  m_wheel_down[role] = false;
}

bool CKeyConfig::IsTriggered(int32_t role) {
  if (m_input == nullptr) return false;
  if (Flag(m_wheel_up, role) && m_input->isDecide(kKeyWheelUp)) return true;
  if (Flag(m_wheel_down, role) && m_input->isDecide(kKeyWheelDown)) return true;
  const auto it = m_keys.find(role);
  if (it == m_keys.end()) return false;
  for (const int32_t key : it->second) {
    if (m_input->isDecide(key)) return true;
  }
  return false;
}

bool CKeyConfig::IsHeld(int32_t role) {
  if (m_input == nullptr) return false;
  if (Flag(m_wheel_up, role) && m_input->isDown(kKeyWheelUp)) return true;
  if (Flag(m_wheel_down, role) && m_input->isDown(kKeyWheelDown)) return true;
  const auto it = m_keys.find(role);
  if (it == m_keys.end()) return false;
  for (const int32_t key : it->second) {
    if (m_input->isDown(key)) return true;
  }
  return false;
}

bool CKeyConfig::IsRoleTriggered(int32_t role) {
  if (m_input == nullptr) return false;
  const auto it = m_keys.find(role);
  // Example: role bound to 13 with Alt (18) down and Enter deciding gives false, even when another
  // key of the role also decides.
  if (it != m_keys.end() && it->second.contains(kKeyEnter) && m_input->isDown(kKeyAlt) &&
      m_input->isDecide(kKeyEnter)) {
    return false;
  }
  return IsTriggered(role);
}

std::set<int32_t> CKeyConfig::GetKeys(int32_t role) const {
  const auto it = m_keys.find(role);
  // Returns a copy, so a caller cannot change the binding through it.
  return it == m_keys.end() ? std::set<int32_t>{} : it->second;
}

bool CKeyConfig::HasWheelUp(int32_t role) const { return Flag(m_wheel_up, role); }

bool CKeyConfig::HasWheelDown(int32_t role) const { return Flag(m_wheel_down, role); }

}  // namespace velmora
