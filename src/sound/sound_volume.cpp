/*
 * Converts the engine's volume and pan scales to hundredths of a decibel and then to linear gain
 * factors; ComputeStereoGain chains the three conversions to give each side its multiplier.
 */
#include "sound/sound_volume.h"

#include <cmath>

namespace velmora {

int32_t VolumeToHundredths(int32_t volume) {
  if (volume >= 1000) return 0;
  if (volume <= 0) return kSilentHundredths;
  return static_cast<int32_t>(std::floor(std::log10(volume / 1000.0) * 20 * 100 + 0.5));
}

int32_t PanToHundredths(int32_t pan) {
  if (pan >= 1000) return 10000;
  if (pan <= -1000) return -10000;
  if (pan == 0) return 0;
  if (pan < 0)
    return static_cast<int32_t>(std::floor(std::log10((pan + 1000) / 1000.0) * 2000 + 0.5));
  return static_cast<int32_t>(std::floor(-std::log10((1000 - pan) / 1000.0) * 2000 + 0.5));
}

float HundredthsToGain(int32_t hundredths) {
  if (hundredths <= kSilentHundredths) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

CStereoGain ComputeStereoGain(int32_t volume, int32_t pan) {
  const float gain = HundredthsToGain(VolumeToHundredths(volume));
  const int32_t side = PanToHundredths(pan);
  CStereoGain result{gain, gain};
  // A pan of 500 gives a side of 602, so the left is scaled by about 0.5 while the right keeps the
  // volume's gain.
  if (side > 0) result.left *= HundredthsToGain(-side);
  if (side < 0) result.right *= HundredthsToGain(side);
  return result;
}

}  // namespace velmora
