#pragma once
// The command-line grammar of the games: options introduced by "/" or "-"
// with an optional value, and positional values numbered "0", "1", ... A value
// may be quoted with double or single quotation marks. It knows nothing of
// what the options mean.

#include <string>
#include <string_view>
#include <vector>

#include "app/dynamic_variables.h"

namespace velmora {

// Parses a command line (without the program name) into the map stored as
// "ApplicationArguments". "-fsr /p 1234 'a b'" gives fsr = "", p = "1234",
// 0 = "a b".
CDynamicVariables::Map ParseCommandLine(std::string_view commandLine);

// Joins separate arguments (as a shell passes them) into one command line
// that ParseCommandLine reads back: an argument that is empty, holds a space
// or starts with a quotation mark is quoted with a mark it does not contain.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

}  // namespace velmora
