#pragma once
// The wait reasons: the one number that says why the scenario is not running.
// The input roles the frame loop tests are in input/velmora_key_config.h.

#include <cstdint>
#include <string>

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

// What a conditional or click wait is waiting for besides input (the five
// pending waits); reset together whenever the script runs again.
struct CWaitConditions {
  // The end of a timed wait on the frame clock (0: none).
  uint32_t time_limit = 0;
  bool text_tween = false;
  bool clear_tween = false;
  bool sound = false;
  std::string sound_channel;
  bool video = false;
  std::string video_id;
  bool AnyFlag() const { return text_tween || clear_tween || sound || video; }
  bool IsPending() const { return time_limit != 0 || AnyFlag(); }
};

}  // namespace velmora
