#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <iostream>
#include <string>

#include "input/key_codes.h"
#include "platform/screen_fit.h"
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
  // SDL gives pointer positions and window sizes in window points; the
  // picture and its fit are in drawable pixels, which a high-density display
  // has more of. Positions go on in pixels.
  static void ToPixels(Uint32 window_id, int32_t& x, int32_t& y) {
    SDL_Window* window = SDL_GetWindowFromID(window_id);
    int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
    if (!PixelSize(window, pixels_w, pixels_h)) return;
    SDL_GetWindowSize(window, &points_w, &points_h);
    x = PointsToPixels(x, points_w, pixels_w);
    y = PointsToPixels(y, points_h, pixels_h);
  }

  // The window's size in drawable pixels: its renderer's output, or, when
  // the picture goes to the window's own pixel buffer (no renderer), the
  // window's size in pixels. False without a window.
  static bool PixelSize(SDL_Window* window, int& width, int& height) {
    if (!window) return false;
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (renderer) return SDL_GetRendererOutputSize(renderer, &width, &height) == 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    return width > 0 && height > 0;
  }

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
        // By position (scancode), as the games' virtual keys are read.
        event.key = ScancodeToVirtualKey(static_cast<int32_t>(raw.key.keysym.scancode));
        event.alt = (raw.key.keysym.mod & KMOD_ALT) != 0;
        event.repeat = raw.key.repeat != 0;
        return event.key != 0;
      case SDL_MOUSEMOTION:
        // SDL also reports fingers as a mouse; the touch layer turns them
        // into keys itself.
        if (raw.motion.which == SDL_TOUCH_MOUSEID) return false;
        event.type = EEventType::kMouseMove;
        event.x = raw.motion.x;
        event.y = raw.motion.y;
        ToPixels(raw.motion.windowID, event.x, event.y);
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (raw.button.which == SDL_TOUCH_MOUSEID) return false;
        event.type = raw.type == SDL_MOUSEBUTTONDOWN ? EEventType::kMouseButtonDown
                                                     : EEventType::kMouseButtonUp;
        event.x = raw.button.x;
        event.y = raw.button.y;
        ToPixels(raw.button.windowID, event.x, event.y);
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
      case SDL_TEXTEDITING:
        // The input method's composition; an empty one has ended.
        event.type = EEventType::kTextEditing;
        event.text = raw.edit.text;
        return true;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        return TranslateFinger(raw.tfinger, event);
      default:
        return false;
    }
  }

  // Finger positions are 0..1 over the window; they go on in drawable
  // pixels, as the pointer's do.
  static bool TranslateFinger(const SDL_TouchFingerEvent& raw, CEvent& event) {
    event.type = EEventType::kTouchMove;
    if (raw.type == SDL_FINGERDOWN) event.type = EEventType::kTouchDown;
    if (raw.type == SDL_FINGERUP) event.type = EEventType::kTouchUp;
    event.finger = static_cast<int64_t>(raw.fingerId);
    SDL_Window* window = raw.windowID != 0 ? SDL_GetWindowFromID(raw.windowID) : nullptr;
    if (!window) window = SDL_GetMouseFocus();
    int width = 0, height = 0;
    if (!PixelSize(window, width, height)) return false;
    const auto scale = [](float normalised, int extent) {
      const float clamped = normalised < 0.0f ? 0.0f : (normalised > 1.0f ? 1.0f : normalised);
      return static_cast<int32_t>(clamped * static_cast<float>(extent));
    };
    event.x = scale(raw.x, width);
    event.y = scale(raw.y, height);
    return true;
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
        ToPixels(raw.windowID, event.x, event.y);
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

// The first joystick, opened when one is attached. SDL reports axes in
// -32768..32767 and hats as direction bits; the input layer wants the
// standard record: axes -1000..1000, hats as angles in hundredths of a degree
// clockwise from up (centred: all bits set), buttons with bit 0x80 when down.
class CSdlPlatform::CJoystick final : public IJoystick {
 public:
  ~CJoystick() override {
    if (m_joystick) SDL_JoystickClose(m_joystick);
  }

  bool Poll(TJoystickState& state) override {
    if (m_joystick && !SDL_JoystickGetAttached(m_joystick)) {
      SDL_JoystickClose(m_joystick);
      m_joystick = nullptr;
    }
    if (!m_joystick) {
      if (SDL_NumJoysticks() <= 0) return false;
      m_joystick = SDL_JoystickOpen(0);
      if (!m_joystick) return false;
    }
    SDL_JoystickUpdate();
    state = TJoystickState{};
    int32_t* axes[] = {&state.x,  &state.y,  &state.z,          &state.rx,
                       &state.ry, &state.rz, &state.sliders[0], &state.sliders[1]};
    const int axis_count = SDL_JoystickNumAxes(m_joystick);
    for (int i = 0; i < axis_count && i < 8; ++i) {
      *axes[i] = static_cast<int32_t>(SDL_JoystickGetAxis(m_joystick, i)) * 1000 / 32768;
    }
    const int hat_count = SDL_JoystickNumHats(m_joystick);
    for (int i = 0; i < hat_count && i < 4; ++i) {
      state.hats[static_cast<size_t>(i)] = HatAngle(SDL_JoystickGetHat(m_joystick, i));
    }
    const int button_count = SDL_JoystickNumButtons(m_joystick);
    for (int i = 0; i < button_count && i < 32; ++i) {
      state.buttons[static_cast<size_t>(i)] = SDL_JoystickGetButton(m_joystick, i) ? 0x80 : 0;
    }
    return true;
  }

  static uint32_t HatAngle(Uint8 hat) {
    switch (hat) {
      case SDL_HAT_UP:
        return 0;
      case SDL_HAT_RIGHTUP:
        return 4500;
      case SDL_HAT_RIGHT:
        return 9000;
      case SDL_HAT_RIGHTDOWN:
        return 13500;
      case SDL_HAT_DOWN:
        return 18000;
      case SDL_HAT_LEFTDOWN:
        return 22500;
      case SDL_HAT_LEFT:
        return 27000;
      case SDL_HAT_LEFTUP:
        return 31500;
      default:
        return 0xFFFFFFFFu;
    }
  }

 private:
  SDL_Joystick* m_joystick = nullptr;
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
  if (m_initialised && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
    m_joystick = std::make_unique<CJoystick>();
  }
}

IJoystick* CSdlPlatform::GetJoystick() { return m_joystick.get(); }

bool CSdlPlatform::HasTouchDevice() const { return m_initialised && SDL_GetNumTouchDevices() > 0; }

CSdlPlatform::~CSdlPlatform() {
  m_joystick.reset();
  if (m_initialised) SDL_Quit();
}

IClock& CSdlPlatform::GetClock() { return *m_clock; }
IMessageBox& CSdlPlatform::GetMessageBox() { return *m_messageBox; }
IEventSource& CSdlPlatform::GetEvents() { return *m_events; }

std::unique_ptr<IWindow> CSdlPlatform::CreateWindow() { return std::make_unique<CSdlWindow>(); }

}  // namespace velmora
