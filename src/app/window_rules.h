#pragma once
// Rules of the game window that do not need the window itself: the
// screen-saver mode, which ends the program at the first sign of a user,
// and the fixed aspect ratio kept while the user sizes the window.

#include <cstdint>
#include <optional>
#include <utility>

namespace velmora {

struct CEvent;

class CScreenSaverWatch {
 public:
  explicit CScreenSaverWatch(bool on) : m_on(on) {}

  // True when the event ends a screen saver: a key, a mouse button or the
  // wheel, or a pointer that moved away from where it was first seen.
  bool Ends(const CEvent& event);

 private:
  bool m_on;
  std::optional<std::pair<int32_t, int32_t>> m_first;
};

class CAspectKeeper {
 public:
  // `aspect`: client width / client height at creation.
  explicit CAspectKeeper(float aspect) : m_aspect(aspect) {}

  // The client size that keeps the aspect after the user sized the window
  // from `old_size` to `new_size`. The height leads when it led last time
  // and changed again, or when the width did not change; otherwise the
  // width leads. Products and quotients are truncated.
  std::pair<int32_t, int32_t> Correct(std::pair<int32_t, int32_t> old_size,
                                      std::pair<int32_t, int32_t> new_size);

 private:
  float m_aspect;
  bool m_heightDriven = false;
};

}  // namespace velmora
