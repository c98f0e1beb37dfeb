#pragma once
// The demo game's sounds, synthesised: two looping tunes and two effects,
// written as 16-bit mono WAV files.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::demo {

inline constexpr int32_t kSampleRate = 22050;

// Writes a 16-bit mono WAV of `samples` (each -1..1, clipped) through a
// temporary file renamed into place. True on failure.
bool WriteWave(const std::string& path, const std::vector<float>& samples);

// Writes every sound into `folder`. On failure returns the name of the file
// that could not be written; empty on success.
std::string WriteSounds(const std::string& folder);

}  // namespace velmora::demo
