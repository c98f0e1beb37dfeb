/*
 * Tests CVelmoraKeyConfig, which maps numbered roles to sets of key codes plus wheel-up and
 * wheel-down flags, and answers trigger and hold queries from a CVelmoraInput fed by a fake
 * device. The fixture runs one 16 ms frame per Frame call: a role triggers on the first frame a
 * bound key is down and reports held while that key stays down. Further cases cover rebinding from
 * a comma-separated key list, wheel steps consumed by the first role that tests them, and the
 * Alt+Enter exception. They also cover serialization round trips, all-or-nothing loading, and the
 * integer parser and right-click settings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "input/input_device.h"
#include "input/key_codes.h"
#include "input/right_click_settings.h"
#include "input/velmora_input.h"
#include "input/velmora_key_config.h"
#include "storage/serializer.h"

namespace velmora {
namespace {

// Start of the frame clock; Frame advances it by 16 before each Update.
constexpr int64_t kT0 = 100000;

class KeyConfigTest : public ::testing::Test {
 protected:
  // One frame with the given keys held on the device (all others up).
  void Frame(std::initializer_list<int32_t> held) {
    // Clearing every key first makes each Frame call describe the complete held set, so any key
    // missing from the list reads as released on that frame.
    device->keys.fill(false);
    for (int32_t key : held) device->keys[static_cast<size_t>(key)] = true;
    input.Update(now += 16);
  }

  std::shared_ptr<CFakeInputDevice> device = std::make_shared<CFakeInputDevice>();
  CVelmoraInput input{device};
  // Members are built in declaration order, so input exists before config stores its address.
  CVelmoraKeyConfig config{&input};
  int64_t now = kT0;
};

TEST_F(KeyConfigTest, DefaultBindings) {
  // The union of all default keys; all_but_advance is the same set without 1 and 13, the two keys
  // bound to role 0.
  const std::set<int32_t> all = {1,  2,   13,  16,  17,  27,  32,  38, 40,
                                 65, 139, 140, 143, 151, 152, 153, 154};
  const std::set<int32_t> all_but_advance = {2,   16,  17,  27,  32,  38,  40, 65,
                                             139, 140, 143, 151, 152, 153, 154};
  struct TRole {
    int32_t role;
    std::set<int32_t> keys;
    bool wheel_up;
    bool wheel_down;
  };
  // Roles 4, 10 and 13 respond to every default key and both wheel directions, while roles 15 to
  // 17 start unbound.
  const TRole roles[] = {
      {0, {1, 13}, false, true},
      {1, {2, 27, 139}, false, false},
      {2, {2, 27, 139}, false, false},
      {3, {32, 154}, false, false},
      {4, all, true, true},
      {5, {38, 151}, true, false},
      {6, {2, 27, 139}, false, false},
      {7, {38, 151}, true, false},
      {8, {40, 153}, false, true},
      {9, {65, 143}, false, false},
      {10, all, true, true},
      {11, all_but_advance, true, false},
      {12, {16, 152}, false, false},
      {13, all, true, true},
      {14, {17, 140}, false, false},
      {15, {}, false, false},
      {16, {}, false, false},
      {17, {}, false, false},
  };
  for (const TRole& r : roles) {
    SCOPED_TRACE(r.role);
    EXPECT_EQ(config.GetKeys(r.role), r.keys);
    EXPECT_EQ(config.HasWheelUp(r.role), r.wheel_up);
    EXPECT_EQ(config.HasWheelDown(r.role), r.wheel_down);
  }
}

TEST_F(KeyConfigTest, RolesAreTriggeredByDecideAndHeldByDown) {
  Frame({kKeyControl});
  EXPECT_TRUE(config.IsRoleTriggered(kRoleCommandSkipOff));
  EXPECT_TRUE(config.IsHeld(kRoleControlSkip));
  Frame({kKeyControl});
  // The second frame with Control still down is no longer an edge, so only IsHeld stays true.
  EXPECT_FALSE(config.IsTriggered(kRoleControlSkip));
  EXPECT_TRUE(config.IsHeld(kRoleControlSkip));
  Frame({});
  EXPECT_FALSE(config.IsHeld(kRoleControlSkip));
  Frame({kKeyLeftButton});
  EXPECT_TRUE(config.IsRoleTriggered(kRoleAdvance));
  EXPECT_FALSE(config.IsRoleTriggered(kRoleHide));
}

TEST_F(KeyConfigTest, WheelStepTriggersTheFirstRoleThatTestsIt) {
  Frame({});
  // A negative delta is a downward step; advance is bound to wheel down by default, so it consumes
  // the step before the backlog role asks.
  input.OnWheel(-120);
  EXPECT_TRUE(config.IsRoleTriggered(kRoleAdvance));
  EXPECT_FALSE(config.IsRoleTriggered(kRoleBacklogNext));  // consumed above
  input.OnWheel(120);
  EXPECT_FALSE(config.IsRoleTriggered(kRoleAdvance));  // not bound to wheel up
  EXPECT_TRUE(config.IsRoleTriggered(kRoleBacklog));
}

TEST_F(KeyConfigTest, KeyConfigToEnterOnlyRemovesMouseAndWheelFromAdvancing) {
  // An empty string means success. The key list replaces both the key set and the wheel flags, so
  // "13" alone drops key 1 and the wheel-down flag.
  EXPECT_EQ(config.ApplyKeyConfig(0, "13", false), "");
  EXPECT_EQ(config.GetKeys(0), (std::set<int32_t>{13}));
  EXPECT_FALSE(config.HasWheelDown(0));

  Frame({kKeyLeftButton});
  EXPECT_FALSE(config.IsRoleTriggered(kRoleAdvance));
  input.OnWheel(-120);
  EXPECT_FALSE(config.IsRoleTriggered(kRoleAdvance));
  // A step that no role consumed stays visible as a push of kKeyWheelDown.
  EXPECT_TRUE(input.isPush(kKeyWheelDown));  // the step is left for others
  Frame({kKeyEnter});
  EXPECT_TRUE(config.IsRoleTriggered(kRoleAdvance));
}

TEST_F(KeyConfigTest, KeyConfigParsesTheKeyList) {
  struct TCase {
    const char* keys;
    std::set<int32_t> set;
    bool wheel_up;
    bool wheel_down;
  };
  // In a key list, 136 sets the wheel-up flag and 137 the wheel-down flag instead of entering the
  // set. Every other item, including 0 and negatives, is stored as parsed.
  const TCase cases[] = {
      {"", {}, false, false},
      {"65", {65}, false, false},
      {" 1, 2 ,,137", {1, 2}, false, true},  // blanks as atoi takes them, empty item skipped
      {"136,40,", {40}, true, false},
      {"+7,-3,12abc", {7, -3, 12}, false, false},
      {"x", {0}, false, false},  // no digits reads as 0
      {"99999999999", {2147483647}, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // Each case rebinds role 20 from scratch, so keys and flags from the previous case do not
    // carry over.
    EXPECT_EQ(config.ApplyKeyConfig(20, c.keys, false), "");
    EXPECT_EQ(config.GetKeys(20), c.set);
    EXPECT_EQ(config.HasWheelUp(20), c.wheel_up);
    EXPECT_EQ(config.HasWheelDown(20), c.wheel_down);
  }
}

TEST_F(KeyConfigTest, ShiftJisKeyListStepsOverTwoByteCharacters) {
  // "13,<two-byte character>,40" and a lead byte cut off at the end.
  EXPECT_EQ(config.ApplyKeyConfig(20, "13,\x82\xa0,40", true), "");
  // With the two-byte flag set, the lead and trail bytes are stepped over together, so the comma
  // after them still splits items. The item holding only that character has no digits and reads as
  // 0.
  EXPECT_EQ(config.GetKeys(20), (std::set<int32_t>{0, 13, 40}));
  // A lone lead byte at the end still forms an item, which reads as 0.
  EXPECT_EQ(config.ApplyKeyConfig(20, "13,\x82", true), "");
  EXPECT_EQ(config.GetKeys(20), (std::set<int32_t>{0, 13}));
}

TEST_F(KeyConfigTest, KeyConfigWithoutRoleReportsAndChangesNothing) {
  // Without a role the call returns the error text, and role 0 keeps its default keys and wheel
  // flag.
  EXPECT_EQ(config.ApplyKeyConfig(std::nullopt, "13", false), "roleパラメータが必要です。");
  EXPECT_EQ(config.GetKeys(0), (std::set<int32_t>{1, 13}));
  EXPECT_TRUE(config.HasWheelDown(0));
}

TEST_F(KeyConfigTest, AltEnterDoesNotAdvance) {
  Frame({kKeyAlt, kKeyEnter});
  // IsRoleTriggered refuses a decide from Enter while Alt is down, whereas IsTriggered applies
  // only the plain edge test.
  EXPECT_FALSE(config.IsRoleTriggered(kRoleAdvance));
  EXPECT_TRUE(config.IsTriggered(kRoleAdvance));  // the plain test would
  // The empty frame releases Enter so that the next frame is a fresh edge.
  Frame({});
  Frame({kKeyEnter});
  EXPECT_TRUE(config.IsRoleTriggered(kRoleAdvance));
  // Alt held with a click: Enter does not decide, so the click advances.
  Frame({kKeyAlt});
  // Alt was already held on the previous frame, so only the click is a new edge here.
  Frame({kKeyAlt, kKeyLeftButton});
  EXPECT_TRUE(config.IsRoleTriggered(kRoleAdvance));
  // A role without Enter is not affected.
  Frame({kKeyAlt, kKeyEnter, kKeyControl});
  EXPECT_TRUE(config.IsRoleTriggered(kRoleControlSkip));
}

TEST_F(KeyConfigTest, SerializationRoundTripsRolesAndWheelFlags) {
  config.ApplyKeyConfig(0, "13", false);
  config.ApplyKeyConfig(8, "137", false);
  // Role 30 lies past the default roles and mixes a key, the wheel-up marker and a negative code,
  // so the round trip also covers extra roles and signed values.
  config.ApplyKeyConfig(30, "5,136,-1", false);
  CSerializer writer;
  writer.WriteObject(7, config);
  CSerializer reader;
  // The tests require Attach to return false before anything is read.
  ASSERT_FALSE(reader.Attach(writer.Finish()));
  CVelmoraKeyConfig loaded(&input);
  ASSERT_TRUE(reader.ReadObject(7, loaded));
  // Roles 0 to 31 are compared, including unbound ones, so roles absent before saving must load as
  // absent.
  for (int32_t role = 0; role <= 31; ++role) {
    SCOPED_TRACE(role);
    EXPECT_EQ(loaded.GetKeys(role), config.GetKeys(role));
    EXPECT_EQ(loaded.HasWheelUp(role), config.HasWheelUp(role));
    EXPECT_EQ(loaded.HasWheelDown(role), config.HasWheelDown(role));
  }
  EXPECT_FALSE(loaded.HasWheelDown(0));
  // Role 8 keeps only its wheel-down flag, which is stored apart from its empty key set.
  EXPECT_EQ(loaded.GetKeys(8), (std::set<int32_t>{}));
}

TEST_F(KeyConfigTest, DataWithoutFieldsOrCutShortKeepsTheCurrentBindings) {
  config.ApplyKeyConfig(0, "13", false);
  {
    CSerializer writer;
    writer.BeginObject(1);
    writer.EndObject();
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(writer.Finish()));
    // An object with no fields reads successfully and changes no role.
    ASSERT_TRUE(reader.ReadObject(1, config));
    EXPECT_EQ(config.GetKeys(0), (std::set<int32_t>{13}));
    EXPECT_EQ(config.GetKeys(3), (std::set<int32_t>{32, 154}));
  }
  {
    // Claims two roles but holds one; the wheel lists are missing.
    CSerializer writer;
    writer.BeginObject(1);
    // The data claims 2 roles, but only one role's entries follow.
    writer.WriteCount(1, 2);
    writer.WriteInt32(0, 0);
    writer.WriteCount(0, 1);
    writer.WriteInt32(0, 65);
    writer.EndObject();
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(writer.Finish()));
    ASSERT_TRUE(reader.ReadObject(1, config));
    // Role 0 keeps 13 rather than the 65 in the data, so a short load applies nothing at all.
    EXPECT_EQ(config.GetKeys(0), (std::set<int32_t>{13}));
    EXPECT_TRUE(config.HasWheelUp(4));
  }
}

TEST(KeyConfigInput, WithoutAnInputNoRoleIsTriggered) {
  // A null input makes every query return false rather than needing a device.
  CVelmoraKeyConfig config(nullptr);
  EXPECT_FALSE(config.IsTriggered(kRoleAdvance));
  EXPECT_FALSE(config.IsRoleTriggered(kRoleAdvance));
  EXPECT_FALSE(config.IsHeld(kRoleControlSkip));
}

TEST(KeyConfigInput, DefaultConstructionUsesTheCurrentInput) {
  auto device = std::make_shared<CFakeInputDevice>();
  CVelmoraInput input(device);
  // Built with no argument, the config is expected to attach to the CVelmoraInput alive in this
  // scope.
  CVelmoraKeyConfig config;
  EXPECT_EQ(config.GetInput(), &input);
  // Enter is written into the device before the first Update, so that single update sees it as a
  // new press.
  device->keys[kKeyEnter] = true;
  input.Update(kT0);
  EXPECT_TRUE(config.IsRoleTriggered(kRoleAdvance));
}

TEST(ParseDecimalInt, ReadsAsTheCLibraryDoes) {
  struct TCase {
    const char* text;
    int32_t value;
  };
  const TCase cases[] = {
      {"", 0},
      {"42", 42},
      {"  \t-17x", -17},
      {"+5", 5},
      {"- 5", 0},
      {"abc", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999", -2147483647 - 1},
  };
  // Values beyond the 32-bit range saturate at INT32_MAX or INT32_MIN instead of wrapping.
  for (const TCase& c : cases) EXPECT_EQ(ParseDecimalInt(c.text), c.value) << c.text;
}

TEST(RightClickSettings, AllowAndFile) {
  struct TCase {
    std::optional<std::string_view> allow;
    std::optional<std::string_view> file;
    bool enabled;
    std::string result_file;
  };
  // Only the exact text "0" disables right click; an absent value, "" and "00" all enable it. An
  // absent file keeps "rclick.iet".
  const TCase cases[] = {
      {std::nullopt, std::nullopt, true, "rclick.iet"}, {"0", std::nullopt, false, "rclick.iet"},
      {"", std::nullopt, true, "rclick.iet"},           {"00", "menu.iet", true, "menu.iet"},
      {"0", "other.iet", false, "other.iet"},
  };
  for (const TCase& c : cases) {
    TRightClickSettings settings;
    // A fresh TRightClickSettings starts disabled, so Apply alone decides the enabled state.
    EXPECT_FALSE(settings.enabled);
    settings.Apply(c.allow, c.file);
    EXPECT_EQ(settings.enabled, c.enabled);
    EXPECT_EQ(settings.file, c.result_file);
  }
}

}  // namespace
}  // namespace velmora
