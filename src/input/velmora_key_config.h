#pragma once
// CVelmoraKeyConfig: the engine's key configuration. It starts with the
// default bindings of the roles the frame update tests, is changed by the
// `keyconfig` tag, and is saved with the system data.
//
// Serialized fields (keys of its own scope):
//   1  the role-to-key-set map: a count of roles, then per role (key 0 for
//      every value) the role, the count of its keys and each key, all int32.
//   2  the roles whose wheel-up flag is set: a count, then each role (int32).
//   3  the roles whose wheel-down flag is set, likewise.
// Reading replaces the map when field 1 reads completely and the wheel flags
// when fields 2 and 3 do; data without them keeps the current state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/key_config.h"
#include "storage/serializable.h"

namespace velmora {

// Role numbers the engine tests.
enum ERole : int32_t {
  kRoleAdvance = 0,
  kRoleEnterRightClick = 1,
  kRoleLeaveRightClick = 2,
  kRoleHide = 3,
  kRoleLeaveHide = 4,
  kRoleBacklog = 5,
  kRoleLeaveBacklog = 6,
  kRoleBacklogPrevious = 7,
  kRoleBacklogNext = 8,
  kRoleAutoModeOn = 9,
  kRoleStopAutoMode = 10,
  kRoleStopAutoModeNoClick = 11,
  kRoleCommandSkipOn = 12,
  kRoleCommandSkipOff = 13,
  kRoleControlSkip = 14,
  kRoleAvoidOn = 15,
  kRoleAvoidOff = 16,
};

class CVelmoraKeyConfig final : public CKeyConfig, public ISerializable {
 public:
  // The default bindings, against the current input.
  CVelmoraKeyConfig();
  // The default bindings, against `input`.
  explicit CVelmoraKeyConfig(CInputBase* input);

  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;

  // The `keyconfig` tag, given "role" as read (empty when absent) and the
  // "keys" text (empty when absent): clears the role, then binds every key
  // of the comma-separated list, each read by the C library's decimal rule
  // (empty items are skipped); in a Shift_JIS script the split steps over
  // two-byte characters. Returns the error message, in UTF-8, or an empty
  // string; without a role nothing changes.
  std::string ApplyKeyConfig(std::optional<int32_t> role, std::string_view keys, bool shift_jis);

  // The message of a `keyconfig` without "role" (UTF-8).
  static constexpr std::string_view kMissingRoleMessage = "roleパラメータが必要です。";

 private:
  void BindDefaults();
};

// A decimal integer read as the C library reads one: leading white space, an
// optional sign, then digits up to the first other character; 0 when there
// are none. Values beyond the int32 range are clamped to it.
int32_t ParseDecimalInt(std::string_view text);

}  // namespace velmora
