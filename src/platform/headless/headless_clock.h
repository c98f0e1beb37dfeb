#pragma once
// A deterministic clock for runs without a display and for tests: time moves
// only when the caller advances it, and Sleep advances it by the time asked
// for instead of blocking, so a paced frame loop runs at full speed and gives
// the same results on every run.

#include "platform/clock.h"

namespace velmora {

class CHeadlessClock final : public IClock {
 public:
  explicit CHeadlessClock(uint32_t start = 0);

  uint32_t GetMilliseconds() override;
  void Sleep(uint32_t milliseconds) override;

  void Advance(uint32_t milliseconds);
  void Set(uint32_t now);

 private:
  uint32_t m_now;
};

}  // namespace velmora
