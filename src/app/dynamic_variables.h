#pragma once
// The process-wide variable map: the start-up settings ("ini.*"), the parsed
// command line ("ApplicationArguments") and the paths ("ApplicationPath",
// "GameDataPath", "SaveDataPath"). Each name holds one typed value: a
// boolean, a 32-bit integer, a byte string or a map of byte strings.
//
// A name is read with the type it was stored with; reading an absent name, or
// a name stored with another type, gives false, 0, the empty string or the
// empty map. After start-up the map is written only by the thread that runs
// scripts, so it takes no lock.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace velmora {

class CDynamicVariables final {
 public:
  using Map = std::map<std::string, std::string>;

  CDynamicVariables() = default;

  // The one instance, created on first use.
  static CDynamicVariables& GetInstance();
  // Destroys the instance (tear-down); the next GetInstance makes a new one.
  static void DestroyInstance();

  void SetBool(std::string_view name, bool value);
  void SetInt(std::string_view name, int32_t value);
  void SetString(std::string_view name, std::string value);
  void SetMap(std::string_view name, Map value);

  bool GetBool(std::string_view name) const;
  int32_t GetInt(std::string_view name) const;
  std::string GetString(std::string_view name) const;
  Map GetMap(std::string_view name) const;

  bool Contains(std::string_view name) const;
  void Clear();

 private:
  using Value = std::variant<bool, int32_t, std::string, Map>;

  template <typename T>
  T Get(std::string_view name) const;

  std::map<std::string, Value, std::less<>> m_values;
};

}  // namespace velmora
