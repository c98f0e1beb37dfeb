#pragma once
// The headless backend: no display, no audio device. Its clock is the
// deterministic CHeadlessClock, its events are whatever the caller queues,
// its windows are CHeadlessWindow on a virtual desktop, and message boxes are
// written to a stream (standard error unless told otherwise). The program's
// headless runs use a desktop of at least the game's size, so the window,
// the screenshots and the scripted pointer all keep the game's size.

#include <deque>
#include <iosfwd>

#include "platform/headless/headless_clock.h"
#include "platform/platform.h"
#include "platform/stream_message_box.h"

namespace velmora {

class CHeadlessEventQueue final : public IEventSource {
 public:
  bool PollEvent(CEvent& event) override;
  void Push(CEvent event);
  bool IsEmpty() const { return m_events.empty(); }

 private:
  std::deque<CEvent> m_events;
};

class CHeadlessPlatform final : public IPlatform {
 public:
  static constexpr int32_t kDefaultScreenWidth = 1920;
  static constexpr int32_t kDefaultScreenHeight = 1080;

  CHeadlessPlatform();
  // `fitsTheGame`: the desktop grows to the size of the game window.
  explicit CHeadlessPlatform(std::ostream& messageOut, int32_t screenWidth = kDefaultScreenWidth,
                             int32_t screenHeight = kDefaultScreenHeight, bool fitsTheGame = false);

  IClock& GetClock() override { return m_clock; }
  IMessageBox& GetMessageBox() override { return m_messageBox; }
  IEventSource& GetEvents() override { return m_events; }
  std::unique_ptr<IWindow> CreateWindow() override;
  bool HasDisplay() const override { return false; }

  CHeadlessClock& GetHeadlessClock() { return m_clock; }
  CHeadlessEventQueue& GetEventQueue() { return m_events; }

 private:
  CHeadlessClock m_clock;
  CHeadlessEventQueue m_events;
  CStreamMessageBox m_messageBox;
  int32_t m_screenWidth;
  int32_t m_screenHeight;
  bool m_fitsTheGame;
};

}  // namespace velmora
