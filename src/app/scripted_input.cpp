/*
 * Reads the headless runner's input script, one event a line, into platform events filed by frame,
 * and hands back each frame's events. Parse splits the text into lines and reads each line's frame
 * number and event word. It checks the arguments and passes one or more CEvent values to Add, some
 * of them in the next frame (clicks, keys, fullscreen). The helpers split words, read whole
 * numbers, check UTF-8 and cut out the raw rest of a line for text and compose. The first bad line
 * stops Parse with a "file:line: message" error; GetFrame then serves the stored events frame by
 * frame.
 */
#include "app/scripted_input.h"

#include <charconv>
#include <cctype>
#include <climits>
#include <optional>
#include <sstream>

#include "input/key_codes.h"

namespace velmora {
namespace {

// Splits on any run of whitespace; the text of text and compose is taken from the raw line
// instead, because its spaces matter.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream stream{std::string(line)};
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

// The whole text must be a base-10 integer: a leading '-' is allowed, '+' and spaces are not, and
// a value beyond int64_t fails.
bool ReadInt(const std::string& text, int64_t& out) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, out);
  return !text.empty() && error == std::errc() && stop == end;
}

// The close, maximise and minimise buttons of the window's frame.
std::optional<EEventType> WindowButtonEvent(const std::string& name) {
  // Both spellings give the same event.
  if (name == "close") return EEventType::kCloseRequested;
  if (name == "maximise" || name == "maximize") return EEventType::kMaximised;
  if (name == "minimise" || name == "minimize") return EEventType::kMinimised;
  return std::nullopt;
}

// Well-formed UTF-8 without overlong forms, surrogates or code points
// beyond U+10FFFF: what the platform's text events carry.
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused.
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // kSmallest[length] is the least code point that needs that many bytes, so an overlong form
    // fails: the bytes C0 80 decode to 0, below 0x80. A lead of F5 to F7 decodes above 0x10FFFF
    // and fails too.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// The rest of a line after its second word and the one space or tab that
// follows it: the string of text and compose, spaces kept.
std::string_view RestAfterEvent(std::string_view line) {
  // In "3 text  hi" the loop stops after "text", one space is skipped and " hi" is returned,
  // keeping its leading space.
  size_t at = 0;
  for (int word = 0; word < 2; ++word) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) ++at;
  }
  if (at < line.size()) ++at;
  return line.substr(at);
}

CEvent MouseEvent(EEventType type, int32_t x, int32_t y) {
  CEvent event;
  event.type = type;
  event.x = x;
  event.y = y;
  return event;
}

}  // namespace

bool CScriptedInput::Fail(std::string_view file_name, size_t line, const std::string& message) {
  m_error = std::string(file_name) + ":" + std::to_string(line) + ": " + message;
  return true;
}

bool CScriptedInput::Parse(std::string_view text, std::string_view file_name) {
  size_t line_number = 0;
  size_t start = 0;
  // The <= also reads the piece after the last line feed; when the text ends with one, that piece
  // is empty and skipped as blank.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Files written on Windows end their lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Counted before blank and comment lines are skipped, so error numbers match the file's own
    // lines.
    ++line_number;
    const std::vector<std::string> words = Words(line);
    // A comment is any line whose first word begins with '#', so indented comments count too.
    if (words.empty() || words[0].front() == '#') continue;
    int64_t frame = 0;
    if (!ReadInt(words[0], frame) || frame < 0) {
      return Fail(file_name, line_number, "'" + words[0] + "' is not a frame number");
    }
    if (words.size() < 2) return Fail(file_name, line_number, "an event is missing");
    const std::string& name = words[1];
    const size_t arguments = words.size() - 2;

    // Checks that both numbers fit int32_t before the callers cast them.
    auto point = [&](size_t at, int64_t& x, int64_t& y) {
      return ReadInt(words[at], x) && ReadInt(words[at + 1], y) && x >= INT32_MIN &&
             x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX;
    };
    if (name == "click" || name == "rclick" || name == "mousedown" || name == "mouseup") {
      if (arguments != 0 && arguments != 2) {
        return Fail(file_name, line_number, name + " takes no arguments or X Y");
      }
      const EMouseButton button = name == "rclick" ? EMouseButton::kRight : EMouseButton::kLeft;
      if (arguments == 2) {
        int64_t x = 0;
        int64_t y = 0;
        if (!point(2, x, y)) return Fail(file_name, line_number, "X and Y must be whole numbers");
        // With X Y the move is added first, so the button acts where the pointer was moved.
        Add(frame,
            MouseEvent(EEventType::kMouseMove, static_cast<int32_t>(x), static_cast<int32_t>(y)));
      }
      // A click presses in FRAME and releases in the next; mousedown and
      // mouseup are its halves (a press held over frames: dragging).
      CEvent down{};
      down.type = EEventType::kMouseButtonDown;
      down.button = button;
      if (name != "mouseup") Add(frame, down);
      CEvent up = down;
      up.type = EEventType::kMouseButtonUp;
      if (name == "mouseup") Add(frame, up);
      // "10 click 5 7" gives a move to (5, 7) and a press at frame 10 and the release at frame 11;
      // rclick does the same with the right button.
      if (name == "click" || name == "rclick") Add(frame + 1, up);
    } else if (name == "key" || name == "keydown" || name == "keyup") {
      if (arguments != 1) return Fail(file_name, line_number, name + " takes one key name");
      const int32_t key = KeyNameToVirtualKey(words[2]);
      // Key names are resolved while parsing, so an unknown name fails the whole script before any
      // frame runs.
      if (key <= 0) return Fail(file_name, line_number, "unknown key name '" + words[2] + "'");
      CEvent event{};
      event.key = key;
      event.type = name == "keyup" ? EEventType::kKeyUp : EEventType::kKeyDown;
      Add(frame, event);
      if (name == "key") {
        event.type = EEventType::kKeyUp;
        Add(frame + 1, event);
      }
    } else if (name == "move") {
      int64_t x = 0;
      int64_t y = 0;
      if (arguments != 2 || !point(2, x, y)) {
        return Fail(file_name, line_number, "move takes X Y as whole numbers");
      }
      Add(frame,
          MouseEvent(EEventType::kMouseMove, static_cast<int32_t>(x), static_cast<int32_t>(y)));
    } else if (name == "wheel") {
      if (arguments != 1 || (words[2] != "up" && words[2] != "down")) {
        return Fail(file_name, line_number, "wheel takes 'up' or 'down'");
      }
      CEvent event{};
      event.type = EEventType::kMouseWheel;
      // Each line is one notch: up gives +120, down -120.
      event.wheelDelta = words[2] == "up" ? 120 : -120;
      Add(frame, event);
    } else if (const std::optional<EEventType> button = WindowButtonEvent(name)) {
      // The window's own buttons, as the window manager reports them.
      if (arguments != 0) return Fail(file_name, line_number, name + " takes no arguments");
      CEvent event{};
      event.type = *button;
      Add(frame, event);
    } else if (name == "fullscreen") {
      // Alt+Enter: Return pressed with Alt held, released in the next frame.
      if (arguments != 0) return Fail(file_name, line_number, name + " takes no arguments");
      CEvent event{};
      event.type = EEventType::kKeyDown;
      event.key = vk::kReturn;
      event.alt = true;
      Add(frame, event);
      event.type = EEventType::kKeyUp;
      Add(frame + 1, event);
    } else if (name == "text" || name == "compose") {
      // Typed text, or the input method's composition ("compose" alone
      // ends it).
      const std::string_view rest = RestAfterEvent(line);
      // compose may be empty, which ends the composition; text may not.
      if (name == "text" && rest.empty()) {
        return Fail(file_name, line_number, "text takes the text typed");
      }
      if (!IsUtf8(rest)) return Fail(file_name, line_number, name + " takes UTF-8 text");
      CEvent event{};
      event.type = name == "text" ? EEventType::kTextInput : EEventType::kTextEditing;
      event.text = std::string(rest);
      Add(frame, event);
    } else if (name == "touch") {
      int64_t finger = 0;
      int64_t x = 0;
      int64_t y = 0;
      static const std::map<std::string, EEventType, std::less<>> kPhases = {
          {"down", EEventType::kTouchDown},
          {"move", EEventType::kTouchMove},
          {"up", EEventType::kTouchUp}};
      // The phase is looked up only with exactly four arguments, so words[3] to words[5] exist
      // before they are read.
      const auto phase = arguments == 4 ? kPhases.find(words[2]) : kPhases.end();
      if (phase == kPhases.end() || !ReadInt(words[3], finger) || !point(4, x, y)) {
        return Fail(file_name, line_number, "touch takes down, move or up, then ID X Y");
      }
      CEvent event =
          MouseEvent(phase->second, static_cast<int32_t>(x), static_cast<int32_t>(y));
      event.finger = finger;
      Add(frame, event);
    } else {
      return Fail(file_name, line_number, "unknown event '" + name + "'");
    }
  }
  return false;
}

// Copies the events stored under that frame; the result is empty when the frame has none.
std::vector<CEvent> CScriptedInput::GetFrame(int64_t frame) const {
  std::vector<CEvent> events;
  auto [begin, end] = m_events.equal_range(frame);
  for (auto it = begin; it != end; ++it) events.push_back(it->second);
  return events;
}

}  // namespace velmora
