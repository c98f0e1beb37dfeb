#pragma once
// The millisecond clock and sleep the engine paces its frames with. It knows
// nothing of frames or windows: it answers a wrapping 32-bit millisecond count
// (the count only ever moves forward, modulo 2^32) and sleeps.

#include <cstdint>

namespace velmora {

class IClock {
 public:
  virtual ~IClock() = default;

  // Milliseconds since an arbitrary start; wraps after about 49 days.
  virtual uint32_t GetMilliseconds() = 0;
  // Blocks the calling thread for about the given number of milliseconds.
  virtual void Sleep(uint32_t milliseconds) = 0;
};

}  // namespace velmora
