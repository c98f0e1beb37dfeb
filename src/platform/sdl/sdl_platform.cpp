#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <iostream>
#include <string>

#include "platform/sdl/sdl_key_map.h"
#include "platform/sdl/sdl_window.h"
#include "platform/stream_message_box.h"

namespace velmora {

class CSdlPlatform::CClock final : public IClock {
 public:
  uint32_t GetMilliseconds() override { return SDL_GetTicks(); }
  void Sleep(uint32_t milliseconds) override { SDL_Delay(milliseconds); }
};

// SDL's own message box; when it cannot be shown (no display, or a video
// driver without message boxes) the box goes to standard error.
class CSdlPlatform::CMessageBox final : public IMessageBox {
 public:
  explicit CMessageBox(bool hasDisplay) : m_hasDisplay(hasDisplay), m_fallback(std::cerr) {}

  bool Show(std::string_view caption, std::string_view text, EMessageBoxIcon icon) override {
    if (m_hasDisplay) {
      Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
      if (icon == EMessageBoxIcon::kWarning) flags = SDL_MESSAGEBOX_WARNING;
      if (icon == EMessageBoxIcon::kError) flags = SDL_MESSAGEBOX_ERROR;
      const std::string captionText(caption);
      const std::string bodyText(text);
      if (SDL_ShowSimpleMessageBox(flags, captionText.c_str(), bodyText.c_str(), nullptr) == 0) {
        return true;
      }
    }
    return m_fallback.Show(caption, text, icon);
  }

 private:
  bool m_hasDisplay;
  CStreamMessageBox m_fallback;
};

class CSdlPlatform::CEvents final : public IEventSource {
 public:
  bool PollEvent(CEvent& event) override {
    SDL_Event raw;
    while (SDL_PollEvent(&raw)) {
      if (Translate(raw, event)) return true;
    }
    return false;
  }

 private:
  static bool Translate(const SDL_Event& raw, CEvent& event) {
    event = CEvent{};
    event.timestamp = raw.common.timestamp;
    switch (raw.type) {
      case SDL_QUIT:
        event.type = EEventType::kQuit;
        return true;
      case SDL_WINDOWEVENT:
        return TranslateWindowEvent(raw.window, event);
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        event.type = raw.type == SDL_KEYDOWN ? EEventType::kKeyDown : EEventType::kKeyUp;
        event.key = TranslateSdlKey(raw.key.keysym.sym);
        event.alt = (raw.key.keysym.mod & KMOD_ALT) != 0;
        event.repeat = raw.key.repeat != 0;
        return event.key != 0;
      case SDL_MOUSEMOTION:
        event.type = EEventType::kMouseMove;
        event.x = raw.motion.x;
        event.y = raw.motion.y;
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        event.type = raw.type == SDL_MOUSEBUTTONDOWN ? EEventType::kMouseButtonDown
                                                     : EEventType::kMouseButtonUp;
        event.x = raw.button.x;
        event.y = raw.button.y;
        if (raw.button.button == SDL_BUTTON_LEFT) {
          event.button = EMouseButton::kLeft;
        } else if (raw.button.button == SDL_BUTTON_RIGHT) {
          event.button = EMouseButton::kRight;
        } else if (raw.button.button == SDL_BUTTON_MIDDLE) {
          event.button = EMouseButton::kMiddle;
        } else {
          return false;
        }
        return true;
      case SDL_MOUSEWHEEL: {
        event.type = EEventType::kMouseWheel;
        const int notches =
            raw.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -raw.wheel.y : raw.wheel.y;
        event.wheelDelta = notches * 120;
        return notches != 0;
      }
      case SDL_TEXTINPUT:
        event.type = EEventType::kTextInput;
        event.text = raw.text.text;
        return true;
      default:
        return false;
    }
  }

  static bool TranslateWindowEvent(const SDL_WindowEvent& raw, CEvent& event) {
    switch (raw.event) {
      case SDL_WINDOWEVENT_CLOSE:
        event.type = EEventType::kCloseRequested;
        return true;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        event.type = EEventType::kResized;
        event.x = raw.data1;
        event.y = raw.data2;
        return true;
      case SDL_WINDOWEVENT_MINIMIZED:
        event.type = EEventType::kMinimised;
        return true;
      case SDL_WINDOWEVENT_MAXIMIZED:
        event.type = EEventType::kMaximised;
        return true;
      case SDL_WINDOWEVENT_RESTORED:
        event.type = EEventType::kRestored;
        return true;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        event.type = EEventType::kFocusGained;
        return true;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        event.type = EEventType::kFocusLost;
        return true;
      case SDL_WINDOWEVENT_EXPOSED:
        event.type = EEventType::kExposed;
        return true;
      default:
        return false;
    }
  }
};

CSdlPlatform::CSdlPlatform() {
  // The screen saver is the desktop's business; a game does not hold it off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0) {
    m_hasDisplay = true;
    m_initialised = true;
  } else if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0) {
    m_initialised = true;
  }
  m_clock = std::make_unique<CClock>();
  m_messageBox = std::make_unique<CMessageBox>(m_hasDisplay);
  m_events = std::make_unique<CEvents>();
}

CSdlPlatform::~CSdlPlatform() {
  if (m_initialised) SDL_Quit();
}

IClock& CSdlPlatform::GetClock() { return *m_clock; }
IMessageBox& CSdlPlatform::GetMessageBox() { return *m_messageBox; }
IEventSource& CSdlPlatform::GetEvents() { return *m_events; }

std::unique_ptr<IWindow> CSdlPlatform::CreateWindow() { return std::make_unique<CSdlWindow>(); }

}  // namespace velmora
