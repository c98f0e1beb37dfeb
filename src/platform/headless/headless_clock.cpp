#include "platform/headless/headless_clock.h"

namespace velmora {

CHeadlessClock::CHeadlessClock(uint32_t start) : m_now(start) {}

uint32_t CHeadlessClock::GetMilliseconds() { return m_now; }

// Unsigned arithmetic: the count wraps like the system millisecond clock.
void CHeadlessClock::Sleep(uint32_t milliseconds) { m_now += milliseconds; }

void CHeadlessClock::Advance(uint32_t milliseconds) { m_now += milliseconds; }

void CHeadlessClock::Set(uint32_t now) { m_now = now; }

}  // namespace velmora
