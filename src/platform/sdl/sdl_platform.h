#pragma once
// The SDL2 backend. It initialises SDL for its lifetime; when the video
// subsystem cannot start (no display), it still offers the clock and events,
// windows fail to open, and message boxes go to standard error. Only files in
// src/platform/sdl/ include SDL headers.

#include <memory>

#include "platform/platform.h"

namespace velmora {

class CSdlPlatform final : public IPlatform {
 public:
  CSdlPlatform();
  ~CSdlPlatform() override;
  CSdlPlatform(const CSdlPlatform&) = delete;
  CSdlPlatform& operator=(const CSdlPlatform&) = delete;

  IClock& GetClock() override;
  IMessageBox& GetMessageBox() override;
  IEventSource& GetEvents() override;
  std::unique_ptr<IWindow> CreateWindow() override;
  bool HasDisplay() const override { return m_hasDisplay; }
  IJoystick* GetJoystick() override;
  bool HasTouchDevice() const override;
  std::shared_ptr<IAudioDevice> CreateAudioDevice() override { return CreateSdlAudioDevice(); }

 private:
  class CClock;
  class CMessageBox;
  class CEvents;
  class CJoystick;

  bool m_hasDisplay = false;
  bool m_initialised = false;
  std::unique_ptr<CClock> m_clock;
  std::unique_ptr<CMessageBox> m_messageBox;
  std::unique_ptr<CEvents> m_events;
  std::unique_ptr<CJoystick> m_joystick;
};

}  // namespace velmora
