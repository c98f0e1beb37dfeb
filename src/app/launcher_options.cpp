/*
 * Turns the launcher's argument list into the values the header's getters return, and supplies the
 * help and version texts. Parse resets the object, then walks the arguments once. Words not
 * starting with '-' become GAME, and '--' hands the remainder to the game. Flags set booleans, and
 * options named in TakesValue take their value after '=' or from the next argument, checked by
 * ReadNumber or ReadLocalDateTime. Every error goes through Fail, which stores the message in
 * m_error and returns true, so each check can end Parse at once. A final check ties the headless
 * runner's options to --headless.
 */
#include "app/launcher_options.h"

#include <charconv>
#include <climits>
#include <ctime>
#include <string>
#include <string_view>

namespace velmora {

namespace {

// Fail appends this after the message, so the hint always stands on a line of its own.
constexpr std::string_view kHint = "\nTry 'velmora --help' for more information.";

// Options that take a value: "--name VALUE" or "--name=VALUE".
bool TakesValue(std::string_view name) {
  // Only these names read a value. Parse's last value branch treats any name that reaches it as
  // --log-level, so a name added here needs its own branch there.
  return name == "--save-dir" || name == "--log-level" || name == "--frames" || name == "--input" ||
         name == "--dump-vars" || name == "--start-time" || name == "--audio-out" ||
         name == "--screenshot" || name == "--record";
}

// "YYYY-MM-DDTHH:MM:SS" as local broken-down time; false when the text is
// not a valid date and time of that form.
bool ReadLocalDateTime(const std::string& text, std::tm& out) {
  // Each 'd' must be one ASCII digit and every other character must match exactly, so widths and
  // separators are checked before any number is read; a one-digit month such as "-3-" fails the
  // length test.
  static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != kPattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return false;
  }
  // The pattern check leaves only digits in each field, so std::stoi always gets a plain number
  // here.
  const auto field = [&text](size_t at, size_t length) {
    return std::stoi(text.substr(at, length));
  };
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so month text "01" becomes tm_mon 0.
  local.tm_year = field(0, 4) - 1900;
  local.tm_mon = field(5, 2) - 1;
  local.tm_mday = field(8, 2);
  local.tm_hour = field(11, 2);
  local.tm_min = field(14, 2);
  local.tm_sec = field(17, 2);
  // February is given 29 here; the leap test below cuts it to 28 in common years.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = local.tm_year + 1900;
  // A century year is a leap year only when divisible by 400, so 1900 is common and 2000 is leap.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The fields are digits only, so hour, minute and second cannot be negative and only their upper
  // bounds are tested; a second of 60 is refused.
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 ||
      local.tm_mday > kDays[local.tm_mon] || (local.tm_mon == 1 && !leap && local.tm_mday > 28) ||
      local.tm_hour > 23 || local.tm_min > 59 || local.tm_sec > 59) {
    return false;
  }
  // out is written only when every check passed.
  out = local;
  return true;
}

// A whole decimal number from `minimum` up; false when the text is not one.
bool ReadNumber(const std::string& text, int64_t minimum, int64_t& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  int64_t number = 0;
  // from_chars accepts a leading '-' but no '+' or spaces, and reports a value beyond int64_t as
  // an error. With the minimums Parse uses, "-3", "+3", " 3" and a twenty-digit number all fail,
  // and stop != end rejects trailing text such as "10x".
  const auto [stop, error] = std::from_chars(begin, end, number);
  if (text.empty() || error != std::errc() || stop != end || number < minimum) return false;
  out = number;
  return true;
}

}  // namespace

// Returns true so Parse can end with "return Fail(...)", matching its true-on-failure result; only
// the latest message is kept.
bool CLauncherOptions::Fail(const std::string& message) {
  m_error = "velmora: " + message + std::string(kHint);
  return true;
}

// Starts from a default object, so a second call keeps nothing from the first. Arguments are read
// left to right; a repeated option overwrites the earlier value, except --screenshot, which
// appends, and GAME, which may be given once.
bool CLauncherOptions::Parse(const std::vector<std::string>& arguments) {
  *this = CLauncherOptions{};
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      // Everything after the first '--' is copied unread, even words that look like options: "g --
      // --help" gives GAME "g" and the game argument "--help".
      m_gameArguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             arguments.end());
      break;
    }
    // "-" alone and anything not starting with "-" is GAME.
    if (argument.size() < 2 || argument[0] != '-') {
      // A second positional word is an error rather than a game argument, so stray game arguments
      // before '--' are caught.
      if (m_game)
        return Fail("more than one GAME given: '" + *m_game + "' and '" + argument +
                    "'; game arguments go after '--'");
      m_game = argument;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> value;
    // Only long options split, at the first '=': "--input=a=b" gives the value "a=b", while "-h=1"
    // stays whole and is reported as unknown.
    if (argument.starts_with("--")) {
      const size_t equals = argument.find('=');
      if (equals != std::string::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
      }
    }
    // Flags refuse an attached value and never consume the next argument.
    if (name == "--help" || name == "-h") {
      if (value) return Fail("option '" + name + "' takes no value");
      m_help = true;
    } else if (name == "--version") {
      if (value) return Fail("option '" + name + "' takes no value");
      m_version = true;
    } else if (name == "--headless") {
      if (value) return Fail("option '" + name + "' takes no value");
      m_headless = true;
    } else if (name == "--check") {
      if (value) return Fail("option '" + name + "' takes no value");
      m_check = true;
    } else if (name == "--debug-server-any") {
      if (value) return Fail("option '" + name + "' takes no value");
      m_debugServerAny = true;
    } else if (TakesValue(name)) {
      // Without '=', the next argument is taken whatever it looks like: "--input --help" names a
      // file "--help". i is advanced so that word is not read again as an option.
      if (!value) {
        if (i + 1 >= arguments.size()) return Fail("option '" + name + "' needs a value");
        value = arguments[++i];
      }
      if (name == "--save-dir") {
        // Both "--save-dir=" and an empty next argument give empty text, which is refused here.
        if (value->empty()) return Fail("option '--save-dir' needs a folder");
        m_saveFolder = *value;
      } else if (name == "--frames") {
        int64_t frames = 0;
        // Minimum 1: a run of zero frames is refused.
        if (!ReadNumber(*value, 1, frames)) {
          return Fail("option '--frames' needs a number 1 or more, not '" + *value + "'");
        }
        m_frames = frames;
      } else if (name == "--input") {
        if (value->empty()) return Fail("option '--input' needs a file");
        m_inputFile = *value;
      } else if (name == "--start-time") {
        std::tm local{};
        if (!ReadLocalDateTime(*value, local)) {
          return Fail("option '--start-time' needs a local time YYYY-MM-DDTHH:MM:SS, not '" +
                      *value + "'");
        }
        m_startTime = local;
      } else if (name == "--audio-out") {
        if (value->empty()) return Fail("option '--audio-out' needs a file");
        m_audioOutFile = *value;
      } else if (name == "--screenshot") {
        // Splits at the first colon, so FILE may itself contain colons. "30:a.png" gives frame 30
        // and file "a.png"; "30:" fails because FILE is empty, and ":a.png" fails because
        // ReadNumber refuses empty text.
        const size_t colon = value->find(':');
        int64_t frame = 0;
        if (colon == std::string::npos || colon + 1 >= value->size() ||
            !ReadNumber(value->substr(0, colon), 0, frame)) {
          return Fail("option '--screenshot' needs FRAME:FILE, not '" + *value + "'");
        }
        m_screenshots.push_back({frame, value->substr(colon + 1)});
      } else if (name == "--record") {
        if (value->empty()) return Fail("option '--record' needs a file");
        m_recordFile = *value;
      } else if (name == "--dump-vars") {
        if (value->empty()) return Fail("option '--dump-vars' needs a file or '-'");
        m_dumpFile = *value;
      } else {
        // Only --log-level reaches this branch. The upper bound keeps the value within int32_t
        // before the cast, so "3000000000" is refused.
        int64_t level = 0;
        if (!ReadNumber(*value, 0, level) || level > INT32_MAX) {
          return Fail("option '--log-level' needs a number 0 or more, not '" + *value + "'");
        }
        m_logLevel = static_cast<int32_t>(level);
      }
    } else {
      return Fail("unknown option '" + argument + "'");
    }
  }
  // This runs after every argument is read, so option order does not matter. --record, --save-dir,
  // --log-level and --check are not in this list and work in a windowed run.
  if (!m_headless && (m_frames || m_inputFile || m_dumpFile || m_startTime || m_audioOutFile ||
                      !m_screenshots.empty())) {
    return Fail(
        "options '--frames', '--input', '--dump-vars', '--start-time', '--audio-out' and "
        "'--screenshot' go with '--headless'");
  }
  // false means success; GetError stays empty.
  return false;
}

// Static: the text depends only on programName, placed after "Usage: ".
std::string CLauncherOptions::GetHelpText(const std::string& programName) {
  return "Usage: " + programName +
         " [OPTIONS] [GAME] [-- GAME-ARGUMENTS]\n"
         "Starts a visual-novel game.\n"
         "\n"
         "GAME is a game folder, a .pfs pack, or a Windows executable that carries a\n"
         "pack appended to it or has a pack of its own name beside it. Without GAME the\n"
         "game shipped with this program is started: a pack of its name or root.pfs\n"
         "beside it, or a pack appended to it; when there is none, the demo game\n"
         "installed with it, ../share/velmora/demo from the program's folder, which\n"
         "keeps its saves in $XDG_DATA_HOME/velmora/demo.\n"
         "GAME-ARGUMENTS are passed to the game as its command line (for example\n"
         "'-- -fsr' forces the software renderer).\n"
         "\n"
         "Options:\n"
         "  -h, --help         show this help and exit\n"
         "      --version      show the version and exit\n"
         "      --headless     run without a window and without an audio device\n"
         "      --check        start the game up, tell what was found (paths, root\n"
         "                     pack, save folder, charset, boot script) and exit\n"
         "      --save-dir DIR keep the save files in DIR\n"
         "      --log-level N  write the log to standard error with level N\n"
         "                     (1 errors, 2 warnings, 3 every executed tag)\n"
         "      --record FILE  write every input event of the session (keys, buttons,\n"
         "                     pointer, wheel, text, compositions, fingers, window\n"
         "                     buttons) with its frame to FILE when the game ends, in\n"
         "                     the format of --input: '--headless --input FILE' plays\n"
         "                     the session again to the same frames\n"
         "      --debug-server-any\n"
         "                     let the debug web server listen on every network\n"
         "                     interface, not on this machine's loopback only\n"
         "                     (as DEBUG_SERVER_ANY=1 in system.ini)\n"
         "\n"
         "Headless runs (for tests): the clock is deterministic, frame k has the time\n"
         "t0 + k * 1000 / 60 milliseconds, and the run is repeatable to the frame. Every\n"
         "wall-clock reading of the game (the date and Unix time of the var tag, Lua's\n"
         "now, the time of files the run writes) follows that clock from a fixed start,\n"
         "2024-01-01T00:00:00 local time, at frame 0.\n"
         "      --start-time YYYY-MM-DDTHH:MM:SS\n"
         "                     start the clock at another local time\n"
         "      --frames N     stop after N frames (default 36000); the run also ends\n"
         "                     when the game ends\n"
         "      --input FILE   scripted input, one event a line: FRAME EVENT [ARGS] with\n"
         "                     EVENT one of: click [X Y], rclick [X Y], mousedown [X Y],\n"
         "                     mouseup [X Y], key NAME, keydown NAME, keyup NAME, move X Y,\n"
         "                     wheel up|down, text STRING (typed, UTF-8: the rest of the\n"
         "                     line after one space), compose [STRING] (an input\n"
         "                     method's composition; alone it ends), touch down|move|up\n"
         "                     ID X Y (finger ID), and the window's buttons: close,\n"
         "                     maximise, minimise, fullscreen (Alt+Enter); a close no\n"
         "                     handler takes ends the run; lines starting with '#' are\n"
         "                     comments\n"
         "      --dump-vars FILE\n"
         "                     write every variable after the run as name=value lines,\n"
         "                     sorted by name ('-' for standard output)\n"
         "      --audio-out FILE\n"
         "                     write everything the game played as a 16-bit stereo WAV\n"
         "                     at 44,100 Hz: exactly 735 sample frames (1/60 s) per\n"
         "                     frame from frame 0, mixed after the frame's update\n"
         "      --screenshot N:FILE\n"
         "                     after frame N (0 is the first) is updated and drawn, write\n"
         "                     the game picture to FILE as an 8-bit RGB PNG; a frame that\n"
         "                     draws nothing (draw on change) keeps the previous picture;\n"
         "                     when the run ends before frame N, the last picture is\n"
         "                     written; may be given more than once\n"
         "\n"
         "Exit status: 0 when the game ended normally or another instance is running,\n"
         "1 when the game could not start, 2 for wrong options or a malformed input file.\n";
}

std::tm CLauncherOptions::GetStartTime() const {
  // Without --start-time, this returns a std::tm with the year and day of month set and every
  // other field zero: midnight on the first of January.
  if (m_startTime) return *m_startTime;
  std::tm start{};
  start.tm_year = 2024 - 1900;
  start.tm_mday = 1;
  return start;
}

std::string CLauncherOptions::GetVersionText() { return "velmora 0.1.0\n"; }

}  // namespace velmora
