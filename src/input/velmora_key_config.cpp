/*
 * Sets up the default role bindings, writes and reads the role-to-key map and the two wheel flag
 * maps as serializer fields, and carries out the keyconfig tag. Bind, Clear, m_keys and the wheel
 * maps come from CKeyConfig. Reading builds each part aside and commits it only after a complete
 * read. ParseDecimalInt turns each keyconfig item into a key code.
 */
#include "input/velmora_key_config.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "input/key_codes.h"
#include "storage/serializer.h"
#include "storage/encoding.h"

namespace velmora {

namespace {

// Serialized field keys (see the header).
constexpr uint32_t kFieldRoleKeys = 1;
constexpr uint32_t kFieldWheelUp = 2;
constexpr uint32_t kFieldWheelDown = 3;

// Every key of the default table; the "any key" roles use all of them.
constexpr std::array<int32_t, 19> kAllKeys = {
    kKeyLeftButton, kKeyRightButton, kKeyEnter,      kKeyShift,        kKeyControl,
    kKeyEscape,     kKeySpace,       kKeyUp,         kKeyDown,         kKeyA,
    kKeyWheelUp,    kKeyWheelDown,   kKeyTwoFingers, kKeyThreeFingers, kKeyLongPress,
    kKeyFlickUp,    kKeyFlickRight,  kKeyFlickDown,  kKeyFlickLeft};

// These are the advance keys; the no-click stop role gets every default key except these three.
bool IsAdvanceKey(int32_t key) {
  return key == kKeyLeftButton || key == kKeyEnter || key == kKeyWheelDown;
}

// Only roles whose flag is true are written, so a false entry reads back the same as an absent
// one.
void WriteRoles(CSerializer& s, uint32_t field, const std::map<int32_t, bool>& flags) {
  uint32_t count = 0;
  for (const auto& [role, on] : flags) count += on ? 1 : 0;
  s.WriteCount(field, count);
  for (const auto& [role, on] : flags) {
    if (on) s.WriteInt32(0, role);
  }
}

bool ReadRoles(CSerializer& s, uint32_t field, std::map<int32_t, bool>& flags) {
  uint32_t count = 0;
  if (!s.ReadCount(field, count, 4)) return false;
  std::map<int32_t, bool> result;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t role = 0;
    if (!s.ReadInt32(0, role)) return false;
    // Each role read comes back with its flag true, and a repeated role collapses into one entry.
    result[role] = true;
  }
  // The target changes only after every role was read, so a short read keeps the old flags.
  flags = std::move(result);
  return true;
}

}  // namespace

int32_t ParseDecimalInt(std::string_view text) {
  size_t i = 0;
  auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  // The limit is one past INT32_MAX, so "-2147483648" still reaches INT32_MIN after negation.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;  // stays clamped, never overflows
  }
  if (negative) value = -value;
  // Only positive values can pass the range here. "99999999999" clamps to 2147483648 and then to
  // 2147483647, while "-99999999999" becomes exactly -2147483648.
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

CVelmoraKeyConfig::CVelmoraKeyConfig() { BindDefaults(); }

CVelmoraKeyConfig::CVelmoraKeyConfig(CInputBase* input) : CKeyConfig(input) { BindDefaults(); }

void CVelmoraKeyConfig::BindDefaults() {
  // The same three keys enter and leave the right-click routine and leave the backlog.
  const std::vector<int32_t> leave = {kKeyRightButton, kKeyEscape, kKeyTwoFingers};
  const std::vector<int32_t> all(kAllKeys.begin(), kAllKeys.end());
  const std::map<int32_t, std::vector<int32_t>> table = {
      {kRoleAdvance, {kKeyLeftButton, kKeyWheelDown, kKeyEnter}},
      {kRoleEnterRightClick, leave},
      {kRoleLeaveRightClick, leave},
      {kRoleHide, {kKeySpace, kKeyFlickLeft}},
      {kRoleLeaveHide, all},
      {kRoleBacklog, {kKeyWheelUp, kKeyUp, kKeyFlickUp}},
      {kRoleLeaveBacklog, leave},
      {kRoleBacklogPrevious, {kKeyWheelUp, kKeyUp, kKeyFlickUp}},
      {kRoleBacklogNext, {kKeyWheelDown, kKeyDown, kKeyFlickDown}},
      {kRoleAutoModeOn, {kKeyA, kKeyLongPress}},
      {kRoleStopAutoMode, all},
      {kRoleCommandSkipOn, {kKeyShift, kKeyFlickRight}},
      {kRoleCommandSkipOff, all},
      {kRoleControlSkip, {kKeyControl, kKeyThreeFingers}},
  };
  for (const auto& [role, keys] : table) {
    for (const int32_t key : keys) Bind(role, key);
  }
  // Role 11 is built from the key list to leave out the advance keys, which gives it 16 of the 19
  // keys.
  for (const int32_t key : kAllKeys) {
    if (!IsAdvanceKey(key)) Bind(kRoleStopAutoModeNoClick, key);
  }
  // Roles 15 and 16 (avoid on and off) have no keys until a game binds some.
  m_keys[kRoleAvoidOn];
  // Subscripting inserts an empty entry for each role, so both roles exist in m_keys and are saved
  // with a key count of 0.
  m_keys[kRoleAvoidOff];
}

void CVelmoraKeyConfig::Serialize(CSerializer& s) const {
  // Every role is written, including those with no keys; the nested counts and values use field
  // key 0.
  s.WriteCount(kFieldRoleKeys, static_cast<uint32_t>(m_keys.size()));
  for (const auto& [role, keys] : m_keys) {
    s.WriteInt32(0, role);
    s.WriteCount(0, static_cast<uint32_t>(keys.size()));
    for (const int32_t key : keys) s.WriteInt32(0, key);
  }
  WriteRoles(s, kFieldWheelUp, m_wheel_up);
  WriteRoles(s, kFieldWheelDown, m_wheel_down);
}

void CVelmoraKeyConfig::Deserialize(CSerializer& s) {
  uint32_t roles = 0;
  if (s.ReadCount(kFieldRoleKeys, roles, 8)) {
    std::map<int32_t, std::set<int32_t>> result;
    bool complete = true;
    for (uint32_t i = 0; i < roles && complete; ++i) {
      int32_t role = 0;
      uint32_t count = 0;
      complete = s.ReadInt32(0, role) && s.ReadCount(0, count, 4);
      // The role's entry exists before its keys are read, so a role with a count of 0 survives the
      // round trip.
      auto& keys = result[role];
      for (uint32_t k = 0; k < count && complete; ++k) {
        int32_t key = 0;
        complete = s.ReadInt32(0, key);
        // The wheel keys live in the flags; a set never holds them.
        if (complete && key != kKeyWheelUp && key != kKeyWheelDown) keys.insert(key);
      }
    }
    // A read that stops partway leaves m_keys as it was, never half-replaced.
    if (complete) m_keys = std::move(result);
  }
  std::map<int32_t, bool> up;
  std::map<int32_t, bool> down;
  // Both wheel maps change together or not at all; if field 2 fails, field 3 is not read.
  if (ReadRoles(s, kFieldWheelUp, up) && ReadRoles(s, kFieldWheelDown, down)) {
    m_wheel_up = std::move(up);
    m_wheel_down = std::move(down);
  }
}

std::string CVelmoraKeyConfig::ApplyKeyConfig(std::optional<int32_t> role, std::string_view keys,
                                              bool shift_jis) {
  if (!role) return std::string(kMissingRoleMessage);
  // The role is emptied before any item is parsed, so an empty keys text leaves it unbound.
  Clear(*role);
  size_t start = 0;
  size_t i = 0;
  auto bind_item = [&](size_t end) {
    const std::string_view item = keys.substr(start, end - start);
    // Items are read leniently: " 12abc" binds 12, and "x" binds 0.
    if (!item.empty()) Bind(*role, ParseDecimalInt(item));
  };
  while (i < keys.size()) {
    if (keys[i] == ',') {
      bind_item(i);
      start = ++i;
      continue;
    }
    // Stepping by whole characters keeps the comma test off the second byte of a two-byte
    // character. A length below 1 still advances one byte, so the loop ends.
    const int length =
        shift_jis ? CharacterLength(kEncodingShiftJis, static_cast<unsigned char>(keys[i])) : 1;
    i += static_cast<size_t>(length < 1 ? 1 : length);
  }
  // A lead byte at the very end can push i past the text, so the last item is cut at the text's
  // end.
  bind_item(std::min(i, keys.size()));
  return {};
}

}  // namespace velmora
