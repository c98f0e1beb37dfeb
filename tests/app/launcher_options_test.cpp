/*
 * Tests the launcher's command-line parsing, where Parse returns false on success and true on
 * failure, leaving the message in GetError. AcceptedForms reuses one object across several Parse
 * calls, and each call starts again from the defaults. The other tests cover the start time of
 * headless runs, errors that quote the bad word and point to --help, and a help text that names
 * each option.
 */
#include "app/launcher_options.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(LauncherOptions, AcceptedForms) {
  CLauncherOptions options;
  // Options take their value either as the next word or joined with '=', and they may come before
  // or after the game folder.
  ASSERT_FALSE(options.Parse({"--headless", "games/demo", "--save-dir", "/tmp/s", "--log-level=3",
                              "--", "-fsr", "--help"}))
      << options.GetError();
  EXPECT_TRUE(options.IsHeadless());
  EXPECT_EQ(options.GetGame(), "games/demo");
  EXPECT_EQ(options.GetSaveFolder(), "/tmp/s");
  EXPECT_EQ(options.GetLogLevel(), 3);
  // After "--" everything belongs to the game, options included.
  EXPECT_EQ(options.GetGameArguments(), (std::vector<std::string>{"-fsr", "--help"}));
  // The "--help" after "--" is a game argument, so the launcher's own help flag stays unset.
  EXPECT_FALSE(options.WantsHelp());

  // An empty list after a full one must clear the game, the headless flag and the game arguments,
  // so each parse starts fresh.
  ASSERT_FALSE(options.Parse({}));
  EXPECT_FALSE(options.GetGame());
  EXPECT_FALSE(options.IsHeadless());
  EXPECT_TRUE(options.GetGameArguments().empty());

  ASSERT_FALSE(options.Parse({"-h"}));
  EXPECT_TRUE(options.WantsHelp());
  ASSERT_FALSE(options.Parse({"--version"}));
  EXPECT_TRUE(options.WantsVersion());
  // A joined value keeps its spaces, and log level 0 is allowed even though "-1" is refused in the
  // error cases.
  ASSERT_FALSE(options.Parse({"--save-dir=/x y", "--log-level", "0"}));
  EXPECT_EQ(options.GetSaveFolder(), "/x y");
  EXPECT_EQ(options.GetLogLevel(), 0);
  // A lone "-" is not read as an option, so it becomes the game.
  ASSERT_FALSE(options.Parse({"-"}));
  EXPECT_EQ(options.GetGame(), "-");
}

TEST(LauncherOptions, StartTimeOfHeadlessRuns) {
  CLauncherOptions options;
  ASSERT_FALSE(options.Parse({"--headless"}));
  // Without --start-time a headless run gets a fixed start; std::tm counts years from 1900 and
  // months from 0.
  EXPECT_EQ(options.GetStartTime().tm_year, 2024 - 1900);
  EXPECT_EQ(options.GetStartTime().tm_mon, 0);
  EXPECT_EQ(options.GetStartTime().tm_mday, 1);
  // A leap day is accepted here, while the error cases refuse the same day in a non-leap year.
  ASSERT_FALSE(options.Parse({"--headless", "--start-time", "2024-02-29T23:59:58"}))
      << options.GetError();
  const std::tm start = options.GetStartTime();
  EXPECT_EQ(start.tm_year, 2024 - 1900);
  EXPECT_EQ(start.tm_mon, 1);
  EXPECT_EQ(start.tm_mday, 29);
  EXPECT_EQ(start.tm_hour, 23);
  EXPECT_EQ(start.tm_min, 59);
  EXPECT_EQ(start.tm_sec, 58);
}

// Both a missing value ("--save-dir") and an empty joined one ("--save-dir=") must fail, with
// different messages, as must a number too large to hold, hour 24, --start-time without
// --headless, and a second GAME.
TEST(LauncherOptions, ErrorsNameTheProblemAndPointToHelp) {
  const struct {
    std::vector<std::string> arguments;
    const char* mentions;
  } cases[] = {
      {{"--fullscreen"}, "unknown option '--fullscreen'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--save-dir"}, "'--save-dir' needs a value"},
      {{"--save-dir="}, "'--save-dir' needs a folder"},
      {{"--log-level", "two"}, "'two'"},
      {{"--log-level=-1"}, "'-1'"},
      {{"--log-level=3x"}, "'3x'"},
      {{"--log-level=99999999999"}, "'99999999999'"},
      {{"--headless=1"}, "takes no value"},
      {{"--headless", "--start-time", "2024-04-01 12:00:00"}, "'2024-04-01 12:00:00'"},
      {{"--headless", "--start-time=2023-02-29T12:00:00"}, "YYYY-MM-DDTHH:MM:SS"},
      {{"--headless", "--start-time=2024-04-01T24:00:00"}, "YYYY-MM-DDTHH:MM:SS"},
      {{"--start-time=2024-04-01T12:00:00"}, "go with '--headless'"},
      {{"a", "b"}, "more than one GAME"},
  };
  // A new object for each case keeps an earlier parse from affecting the result.
  for (const auto& c : cases) {
    CLauncherOptions options;
    EXPECT_TRUE(options.Parse(c.arguments)) << c.mentions;
    EXPECT_NE(options.GetError().find(c.mentions), std::string::npos) << options.GetError();
    EXPECT_NE(options.GetError().find("--help"), std::string::npos) << options.GetError();
  }
}

TEST(LauncherOptions, HelpNamesEveryOption) {
  const std::string help = CLauncherOptions::GetHelpText("velmora");
  for (const char* option : {"--help", "--version", "--headless", "--save-dir", "--log-level",
                             "--frames", "--input", "--dump-vars", "--start-time"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // rfind with position 0 only matches at the start, so the help must begin with the usage line
  // built from the given program name.
  EXPECT_EQ(help.rfind("Usage: velmora [OPTIONS] [GAME] [-- GAME-ARGUMENTS]", 0), 0u);
}

}  // namespace
}  // namespace velmora
