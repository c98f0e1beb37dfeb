#include "app/launcher_options.h"

#include <charconv>
#include <string_view>

namespace velmora {

namespace {

constexpr std::string_view kHint = "\nTry 'velmora --help' for more information.";

// Options that take a value: "--name VALUE" or "--name=VALUE".
bool TakesValue(std::string_view name) { return name == "--save-dir" || name == "--log-level"; }

}  // namespace

bool CLauncherOptions::Fail(const std::string& message) {
  m_error = "velmora: " + message + std::string(kHint);
  return true;
}

bool CLauncherOptions::Parse(const std::vector<std::string>& arguments) {
  *this = CLauncherOptions{};
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      m_gameArguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             arguments.end());
      break;
    }
    // "-" alone and anything not starting with "-" is GAME.
    if (argument.size() < 2 || argument[0] != '-') {
      if (m_game)
        return Fail("more than one GAME given: '" + *m_game + "' and '" + argument +
                    "'; game arguments go after '--'");
      m_game = argument;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> value;
    if (argument.starts_with("--")) {
      const size_t equals = argument.find('=');
      if (equals != std::string::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
      }
    }
    if (name == "--help" || name == "-h") {
      if (value) return Fail("option '" + name + "' takes no value");
      m_help = true;
    } else if (name == "--version") {
      if (value) return Fail("option '" + name + "' takes no value");
      m_version = true;
    } else if (name == "--headless") {
      if (value) return Fail("option '" + name + "' takes no value");
      m_headless = true;
    } else if (TakesValue(name)) {
      if (!value) {
        if (i + 1 >= arguments.size()) return Fail("option '" + name + "' needs a value");
        value = arguments[++i];
      }
      if (name == "--save-dir") {
        if (value->empty()) return Fail("option '--save-dir' needs a folder");
        m_saveFolder = *value;
      } else {
        int32_t level = 0;
        const char* begin = value->data();
        const char* end = begin + value->size();
        const auto [stop, error] = std::from_chars(begin, end, level);
        if (value->empty() || error != std::errc() || stop != end || level < 0) {
          return Fail("option '--log-level' needs a number 0 or more, not '" + *value + "'");
        }
        m_logLevel = level;
      }
    } else {
      return Fail("unknown option '" + argument + "'");
    }
  }
  return false;
}

std::string CLauncherOptions::GetHelpText(const std::string& programName) {
  return "Usage: " + programName +
         " [OPTIONS] [GAME] [-- GAME-ARGUMENTS]\n"
         "Starts a visual-novel game.\n"
         "\n"
         "GAME is a game folder, a .pfs pack, or a Windows executable that carries a\n"
         "pack appended to it or has a pack of its own name beside it. Without GAME the\n"
         "game shipped beside this program is started.\n"
         "GAME-ARGUMENTS are passed to the game as its command line (for example\n"
         "'-- -fsr' forces the software renderer).\n"
         "\n"
         "Options:\n"
         "  -h, --help         show this help and exit\n"
         "      --version      show the version and exit\n"
         "      --headless     run without a window and without an audio device\n"
         "      --save-dir DIR keep the save files in DIR\n"
         "      --log-level N  write the log to standard error with level N\n"
         "                     (1 errors, 2 warnings, 3 every executed tag)\n"
         "\n"
         "Exit status: 0 when the game ended normally or another instance is running,\n"
         "1 when the game could not start, 2 for wrong options.\n";
}

std::string CLauncherOptions::GetVersionText() { return "velmora 0.1.0\n"; }

}  // namespace velmora
