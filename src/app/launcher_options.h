#pragma once
// The options of the velmora launcher, GNU style:
//   velmora [OPTIONS] [GAME] [-- GAME-ARGUMENTS]
// Options may stand before or after GAME; everything after "--" belongs to the
// game and is read later by the games' own command-line grammar. This class
// only parses; start-up decides what the options do.

#include <cstdint>
#include <ctime>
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
  // Start up, tell what was found and exit without running the scenario.
  bool WantsCheck() const { return m_check; }
  // The debug web server listens on every interface, not on loopback only.
  bool WantsDebugServerAny() const { return m_debugServerAny; }
  const std::optional<std::string>& GetSaveFolder() const { return m_saveFolder; }
  const std::optional<int32_t>& GetLogLevel() const { return m_logLevel; }
  // The game folder, pack or executable; absent when not given.
  const std::optional<std::string>& GetGame() const { return m_game; }
  const std::vector<std::string>& GetGameArguments() const { return m_gameArguments; }
  const std::string& GetError() const { return m_error; }
  // The headless runner's options.
  static constexpr int64_t kDefaultFrames = 36000;
  int64_t GetFrames() const { return m_frames.value_or(kDefaultFrames); }
  const std::optional<std::string>& GetInputFile() const { return m_inputFile; }
  const std::optional<std::string>& GetDumpFile() const { return m_dumpFile; }
  // --record FILE: the session's input events, in the format of --input.
  const std::optional<std::string>& GetRecordFile() const { return m_recordFile; }
  // The local time of frame 0 of a headless run: --start-time, or
  // 2024-01-01T00:00:00.
  std::tm GetStartTime() const;
  const std::optional<std::string>& GetAudioOutFile() const { return m_audioOutFile; }
  // --screenshot N:FILE, in the order given.
  struct CScreenshot {
    int64_t frame = 0;
    std::string file;
  };
  const std::vector<CScreenshot>& GetScreenshots() const { return m_screenshots; }

  static std::string GetHelpText(const std::string& programName);
  static std::string GetVersionText();

 private:
  bool Fail(const std::string& message);

  bool m_help = false;
  bool m_version = false;
  bool m_headless = false;
  bool m_check = false;
  bool m_debugServerAny = false;
  std::optional<std::string> m_saveFolder;
  std::optional<int32_t> m_logLevel;
  std::optional<std::string> m_game;
  std::vector<std::string> m_gameArguments;
  std::optional<int64_t> m_frames;
  std::vector<CScreenshot> m_screenshots;
  std::optional<std::string> m_inputFile;
  std::optional<std::string> m_dumpFile;
  std::optional<std::string> m_recordFile;
  std::optional<std::tm> m_startTime;
  std::optional<std::string> m_audioOutFile;
  std::string m_error;
};

}  // namespace velmora
