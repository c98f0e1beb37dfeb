/*
 * Turns a tween tag's parameters into CLayerTweenParams and derives the history entry that stands
 * for a finished tween. ReadLayerTweenParams marks an unknown param as ignored and reports the
 * first bad millisecond count by its key. Parameters the tag omits keep their defaults.
 * MakeLayerTweenHistoryEntry then either keeps the tag itself or reduces it to an lyprop that sets
 * the end value.
 */
#include "animation/subsystem/layer_tween_params.h"

#include <array>
#include <string_view>

#include "animation/easing.h"

namespace velmora {
namespace {

struct PropertyName {
  std::string_view name;
  ETweenProperty property;
  double divisor;
};

// The divisor converts script units to the tween's: alpha 128 becomes about 0.502 and xscale 150
// becomes 1.5, while positions and rotation pass through unchanged.
constexpr std::array<PropertyName, 6> kProperties = {{
    {"left", ETweenProperty::kLeft, 1.0},
    {"top", ETweenProperty::kTop, 1.0},
    {"alpha", ETweenProperty::kAlpha, 255.0},
    {"xscale", ETweenProperty::kXScale, 100.0},
    {"yscale", ETweenProperty::kYScale, 100.0},
    {"rotate", ETweenProperty::kRotate, 1.0},
}};

// A millisecond count; false for a negative one.
bool ReadMilliseconds(const CScriptBlock& block, std::string_view key, uint32_t& out) {
  const int32_t value = block.GetInt(key, 0);
  if (value < 0) return false;
  out = static_cast<uint32_t>(value);
  return true;
}

// A flag parameter: present and not exactly "0".
bool IsFlagOn(const CScriptBlock& block, std::string_view key) {
  return block.Has(key) && block.GetString(key) != "0";
}

std::string BadParameter(std::string_view key) {
  return std::string(key) + "パラメータが不正です。";
}

}  // namespace

CLayerTweenReading ReadLayerTweenParams(const CScriptBlock& block) {
  CLayerTweenReading reading;
  const std::string& name = block.GetString("param");
  const PropertyName* property = nullptr;
  for (const PropertyName& candidate : kProperties) {
    if (candidate.name == name) property = &candidate;
  }
  if (!property) {
    reading.ignored = true;
    return reading;
  }
  CLayerTweenParams& params = reading.params;
  params.property = property->property;
  params.from = block.GetReal("from") / property->divisor;
  params.to = block.GetReal("to") / property->divisor;
  params.easing = EasingFromName(block.GetString("ease"));

  // time takes precedence over msec. With neither present, the duration is 0, and an error names
  // msec.
  const std::string_view time_key = block.Has("time") ? "time" : "msec";
  if (!ReadMilliseconds(block, time_key, params.duration)) {
    reading.error = BadParameter(time_key);
    return reading;
  }
  if (!ReadMilliseconds(block, "delay", params.delay)) {
    reading.error = BadParameter("delay");
    return reading;
  }
  if (!ReadMilliseconds(block, "loopdelay", params.loop_delay)) {
    reading.error = BadParameter("loopdelay");
    return reading;
  }
  // loop comes first, then repeat. yoyo is read only when both are absent, so a tag with both loop
  // and yoyo ignores yoyo.
  if (block.Has("loop")) {
    params.loops = block.GetInt("loop");
  } else if (block.Has("repeat")) {
    params.loops = block.GetInt("repeat");
  } else {
    params.yoyos = block.GetInt("yoyo", 0);
  }
  // Any negative count never runs out.
  if (params.loops < 0) params.loops = -1;
  if (params.yoyos < 0) params.yoyos = -1;

  // sync, delete and a handler exclude each other; the first present, in this order, wins. A flag
  // of "0" counts as absent.
  if (IsFlagOn(block, "sync")) {
    params.completion = ETweenCompletion::kResume;
  } else if (IsFlagOn(block, "delete")) {
    params.completion = ETweenCompletion::kDeleteLayer;
  } else if (block.Has("file") || block.Has("label") || block.Has("handler")) {
    params.completion = ETweenCompletion::kRunHandler;
  }
  return reading;
}

CScriptBlock MakeLayerTweenHistoryEntry(const CScriptBlock& block,
                                        const CLayerTweenParams& params) {
  // An endless tween, or one that deletes its layer, keeps the original tag for replay. Otherwise
  // the entry sets the property straight to where the tween stops.
  if (params.IsEndless() || params.completion == ETweenCompletion::kDeleteLayer) return block;
  // It ends reversed only with no loops and an odd yoyo count: yoyo 3 finishes at from, yoyo 2 at
  // to.
  const bool ends_reversed = params.loops == 0 && params.yoyos % 2 == 1;
  CScriptBlock entry;
  entry.SetName("lyprop");
  entry.SetLine(block.GetLine());
  entry.SetString("id", block.GetString("id"));
  // The value is the tag's own text for from or to, so the lyprop gets it in script units, not
  // divided.
  entry.SetString(block.GetString("param"), block.GetString(ends_reversed ? "from" : "to"));
  return entry;
}

}  // namespace velmora
