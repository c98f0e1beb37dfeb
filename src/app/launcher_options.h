#pragma once
// The options of the velmora launcher, GNU style:
//   velmora [OPTIONS] [GAME] [-- GAME-ARGUMENTS]
// Options may stand before or after GAME; everything after "--" belongs to the
// game and is read later by the games' own command-line grammar. This class
// only parses; start-up decides what the options do.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class CLauncherOptions final {
 public:
  // Parses the arguments after the program name; true on failure, with the
  // message (ending in a hint to --help) in GetError.
  bool Parse(const std::vector<std::string>& arguments);

  bool WantsHelp() const { return m_help; }
  bool WantsVersion() const { return m_version; }
  bool IsHeadless() const { return m_headless; }
  const std::optional<std::string>& GetSaveFolder() const { return m_saveFolder; }
  const std::optional<int32_t>& GetLogLevel() const { return m_logLevel; }
  // The game folder, pack or executable; absent when not given.
  const std::optional<std::string>& GetGame() const { return m_game; }
  const std::vector<std::string>& GetGameArguments() const { return m_gameArguments; }
  const std::string& GetError() const { return m_error; }

  static std::string GetHelpText(const std::string& programName);
  static std::string GetVersionText();

 private:
  bool Fail(const std::string& message);

  bool m_help = false;
  bool m_version = false;
  bool m_headless = false;
  std::optional<std::string> m_saveFolder;
  std::optional<int32_t> m_logLevel;
  std::optional<std::string> m_game;
  std::vector<std::string> m_gameArguments;
  std::string m_error;
};

}  // namespace velmora
