#pragma once
// The wait reasons: the one number that says why the scenario is not running.
// The input roles the frame loop tests are in input/velmora_key_config.h.

#include <cstdint>

namespace velmora {

enum EWaitReason : int32_t {
  kWaitRunning = 0,
  kWaitClick = 1,
  kWaitTransition = 2,
  kWaitStop = 3,
  kWaitCondition = 4,
  kWaitHide = 5,
  kWaitBacklog = 6,
  kWaitVideo = 7,
  kWaitHttp = 8,
  kWaitDialog = 9,
  kWaitRestoring = 13,
  kWaitEnded = 14,
};

}  // namespace velmora
