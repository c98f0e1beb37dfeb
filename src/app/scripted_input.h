#pragma once
// CScriptedInput: the headless runner's input file. One event a line,
// "FRAME EVENT [ARGS]": click [X Y], rclick [X Y], mousedown [X Y],
// mouseup [X Y], key NAME, keydown NAME, keyup NAME, move X Y, wheel
// up|down, text STRING, compose [STRING], touch down|move|up ID X Y, and the
// window's close, maximise, minimise and fullscreen (Alt+Enter). The STRING
// of text and compose is the rest of the line after the one space that
// follows the word (UTF-8, spaces kept); compose alone ends a composition. Blank lines and lines starting with "#" are ignored. A click,
// rclick, key or fullscreen presses in FRAME and releases in the next frame;
// mousedown and mouseup press or release the left button alone. Coordinates
// of the pointer and of fingers are logical (the game screen's). It turns the
// file into platform events per frame; it knows nothing of the engine.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"

namespace velmora {

class CScriptedInput final {
 public:
  // Parses the text of an input file; true on failure with the message
  // ("NAME:LINE: fault") in GetError. Events add to those read before.
  bool Parse(std::string_view text, std::string_view file_name);
  // The events of one frame, in file order.
  std::vector<CEvent> GetFrame(int64_t frame) const;
  const std::string& GetError() const { return m_error; }
  bool IsEmpty() const { return m_events.empty(); }

 private:
  bool Fail(std::string_view file_name, size_t line, const std::string& message);
  void Add(int64_t frame, CEvent event) { m_events.emplace(frame, std::move(event)); }

  std::multimap<int64_t, CEvent> m_events;
  std::string m_error;
};

}  // namespace velmora
