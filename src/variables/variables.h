#pragma once
// CVariables: a flat store of named CVariant cells. Names are byte strings
// compared byte for byte; the store gives them no structure except in Delete,
// which treats a name followed by "." as the prefix of a family. Cells live in
// hash-map nodes, so a pointer from Find stays valid until that variable is
// deleted, whatever else is added. Lookups take string views and allocate
// nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "variables/variant.h"

namespace velmora {

class CVariables {
 public:
  struct CNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
      return std::hash<std::string_view>{}(name);
    }
  };
  using Map = std::unordered_map<std::string, CVariant, CNameHash, std::equal_to<>>;

  CVariables() = default;
  CVariables(const CVariables&) = delete;
  CVariables& operator=(const CVariables&) = delete;
  virtual ~CVariables() = default;

  // The stored cell, or null. Never creates a variable.
  virtual CVariant* Find(std::string_view name);
  // The variable's number, 0 when it does not exist.
  virtual int32_t GetInt(std::string_view name);
  // The variable's text, empty when it does not exist.
  virtual std::string GetString(std::string_view name);
  // Create the variable when missing, then set it. Always false.
  virtual bool SetInt(std::string_view name, int32_t number);
  virtual bool SetString(std::string_view name, std::string_view text);
  // The empty name removes every variable; a name that exists removes that
  // variable only; otherwise every variable named name + "." + ... goes.
  virtual void Delete(std::string_view name);

  // Read access to the own cells, for serialization and inspection.
  const Map& GetMap() const { return m_map; }
  std::size_t GetCount() const { return m_map.size(); }

 protected:
  // The own cell, ignoring any override of Find.
  CVariant* FindOwn(std::string_view name);
  // The own cell, created as the number 0 when missing.
  CVariant& FindOrCreateOwn(std::string_view name);
  bool RemoveOwn(std::string_view name);
  // Removes every own variable whose name satisfies `remove`; returns how
  // many went.
  template <typename Pred>
  std::size_t RemoveOwnIf(Pred remove) {
    return std::erase_if(m_map, [&](const Map::value_type& entry) { return remove(entry.first); });
  }

 private:
  Map m_map;
};

}  // namespace velmora
