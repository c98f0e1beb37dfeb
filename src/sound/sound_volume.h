#pragma once
// The engine's volume and pan scales and what they mean at the output.
// Volumes run 0 ... 1000 (1000 full), pans -1000 ... 1000 (positive to the
// right). Both map to hundredths of a decibel: the volume to an attenuation
// of both sides, the pan to an attenuation of one side (a positive value
// attenuates the left, a negative one the right). A value V scales the
// samples by 10^(V / 2000); the lowest value, -10000, is silence.

#include <cstdint>

namespace velmora {

inline constexpr int32_t kSilentHundredths = -10000;

// 0 for 1000 and above, -10000 for 0 and below, else
// floor(log10(v / 1000) * 2000 + 0.5).
int32_t VolumeToHundredths(int32_t volume);
// 10000 for 1000 and above, -10000 for -1000 and below, 0 for 0; between,
// the attenuation of the far side with the sign of the pan.
int32_t PanToHundredths(int32_t pan);
// The factor of an attenuation in hundredths of a decibel (0 at -10000).
float HundredthsToGain(int32_t hundredths);

struct CStereoGain {
  float left = 1.0f;
  float right = 1.0f;
};
// The gains of both sides for a volume and a pan of the engine's scales.
CStereoGain ComputeStereoGain(int32_t volume, int32_t pan);

}  // namespace velmora
