/*
 * Keeps the process-wide variables in a map whose comparator accepts string_view, so lookups build
 * no string. Each Set replaces the whole value, type included. The one Get template returns a
 * default-constructed value when the name is absent or holds another type. The instance is made
 * lazily and can be dropped and remade.
 */
#include "app/dynamic_variables.h"

namespace velmora {

namespace {

// The process-wide instance named by the start-up configuration.
std::unique_ptr<CDynamicVariables>& Instance() {
  static std::unique_ptr<CDynamicVariables> instance;
  return instance;
}

}  // namespace

CDynamicVariables& CDynamicVariables::GetInstance() {
  auto& instance = Instance();
  // Made on the first call and again after DestroyInstance; references taken before
  // DestroyInstance dangle after it.
  if (!instance) instance = std::make_unique<CDynamicVariables>();
  return *instance;
}

void CDynamicVariables::DestroyInstance() { Instance().reset(); }

void CDynamicVariables::SetBool(std::string_view name, bool value) {
  // Replaces any earlier entry whatever its type: after SetBool("x", true) then SetInt("x", 1),
  // GetBool("x") returns false.
  m_values.insert_or_assign(std::string(name), Value(value));
}

void CDynamicVariables::SetInt(std::string_view name, int32_t value) {
  m_values.insert_or_assign(std::string(name), Value(value));
}

void CDynamicVariables::SetString(std::string_view name, std::string value) {
  m_values.insert_or_assign(std::string(name), Value(std::move(value)));
}

void CDynamicVariables::SetMap(std::string_view name, Map value) {
  m_values.insert_or_assign(std::string(name), Value(std::move(value)));
}

template <typename T>
T CDynamicVariables::Get(std::string_view name) const {
  const auto found = m_values.find(name);
  if (found == m_values.end()) return T{};
  // get_if gives null on a type mismatch, so a name stored as int 5 reads as "" through GetString.
  const T* value = std::get_if<T>(&found->second);
  return value ? *value : T{};
}

bool CDynamicVariables::GetBool(std::string_view name) const { return Get<bool>(name); }
int32_t CDynamicVariables::GetInt(std::string_view name) const { return Get<int32_t>(name); }
std::string CDynamicVariables::GetString(std::string_view name) const {
  return Get<std::string>(name);
}
CDynamicVariables::Map CDynamicVariables::GetMap(std::string_view name) const {
  return Get<Map>(name);
}

// True for a name of any type, so Contains can be true while a Get of another type returns the
// default.
bool CDynamicVariables::Contains(std::string_view name) const {
  return m_values.find(name) != m_values.end();
}

void CDynamicVariables::Clear() { m_values.clear(); }

}  // namespace velmora
