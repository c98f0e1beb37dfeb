#pragma once
// The headless runner's variable dump: every variable of the store, one
// "name=value" line each, sorted by the bytes of the name, with backslash,
// line feed and carriage return written as \\, \n and \r.

#include <string>

namespace velmora {

class CVelmoraVariables;

std::string FormatVariableDump(const CVelmoraVariables& variables);

}  // namespace velmora
