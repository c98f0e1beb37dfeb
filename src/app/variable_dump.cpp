/*
 * Copies each variable's name and string form into pairs, sorts them, and writes each pair as an
 * escaped "name=value" line.
 */
#include "app/variable_dump.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "variables/velmora_variables.h"

namespace velmora {
namespace {

void AppendEscaped(std::string& out, const std::string& text) {
  // Each character is handled once, so a literal backslash followed by "n" becomes "\\n" and stays
  // distinct from an escaped line feed "\n".
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string FormatVariableDump(const CVelmoraVariables& variables) {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.reserve(variables.GetMap().size());
  for (const auto& [name, value] : variables.GetMap())
    entries.emplace_back(name, value.GetString());
  // Pairs compare by name bytes first and then by value, so the output does not depend on the
  // map's own order.
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (const auto& [name, value] : entries) {
    AppendEscaped(out, name);
    out += '=';
    AppendEscaped(out, value);
    out += '\n';
  }
  return out;
}

}  // namespace velmora
