#pragma once
// The start-up settings file "system.ini": its keys in section "WINDOWS", the
// variable each key sets with its type and default, and the choice of the
// name encoding from CHARSET. It reads text it is given; finding and opening
// the file is start-up's work.

#include <cstdint>
#include <span>
#include <string_view>

#include "app/dynamic_variables.h"

namespace velmora {

enum class ESystemIniType { kInt, kBool, kString };

struct CSystemIniKey {
  const char* key;       // in section "WINDOWS", exact letter case
  const char* variable;  // in the process-wide map
  ESystemIniType type;
  int32_t defaultInt;  // for kInt and kBool
  const char* defaultString;
  bool storeDefault;  // false: the variable is absent until the key is given
};

// Every key, in the order they are applied.
std::span<const CSystemIniKey> GetSystemIniKeys();

// Stores the default of every key.
void StoreSystemIniDefaults(CDynamicVariables& variables);

// Parses the text of system.ini (UTF-8 lead-byte rule) and applies the keys
// of section "WINDOWS" over the values in the map: integers and booleans only
// when the value is not empty, strings whenever the key is present.
void ApplySystemIni(std::string_view text, CDynamicVariables& variables);

// Defaults, then the text: what reading system.ini does. An absent file is
// read as empty text.
void ReadSystemIni(std::string_view text, CDynamicVariables& variables);

// The name encoding for a CHARSET value: UTF-8 (2) only for exactly "UTF-8",
// Shift_JIS (0) for anything else.
int32_t SelectNameEncoding(std::string_view charset);

}  // namespace velmora
