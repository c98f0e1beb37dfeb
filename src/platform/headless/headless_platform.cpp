/*
 * Implements the headless event queue and platform. Events come out in the order Push queued them,
 * and each CreateWindow makes a new CHeadlessWindow on the platform's desktop size.
 */
#include "platform/headless/headless_platform.h"

#include <iostream>

#include "platform/headless/headless_window.h"

namespace velmora {

bool CHeadlessEventQueue::PollEvent(CEvent& event) {
  if (m_events.empty()) return false;
  event = std::move(m_events.front());
  m_events.pop_front();
  return true;
}

void CHeadlessEventQueue::Push(CEvent event) { m_events.push_back(std::move(event)); }

// Messages go to standard error, on a 1920 by 1080 desktop that does not grow.
CHeadlessPlatform::CHeadlessPlatform() : CHeadlessPlatform(std::cerr) {}

CHeadlessPlatform::CHeadlessPlatform(std::ostream& messageOut, int32_t screenWidth,
                                     int32_t screenHeight, bool fitsTheGame)
    : m_messageBox(messageOut),
      m_screenWidth(screenWidth),
      m_screenHeight(screenHeight),
      m_fitsTheGame(fitsTheGame) {}

std::unique_ptr<IWindow> CHeadlessPlatform::CreateWindow() {
  return std::make_unique<CHeadlessWindow>(m_screenWidth, m_screenHeight, m_fitsTheGame);
}

}  // namespace velmora
