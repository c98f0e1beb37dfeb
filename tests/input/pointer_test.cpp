/*
 * Tests how CVelmoraInput converts the device's client pointer into logical game coordinates and
 * back, and how it drives the pointer and cursor. Each Update samples the device pointer once and
 * converts it with the scale and offset set in the fixture. An injected click fixes the pointer at
 * a reported position until the injection ends. The inverse conversion floors its result, gives no
 * value for zero scale or an oversized result, and feeds pointer moves and the absolute-coordinate
 * formula. The mouse tag path moves the pointer, hides the cursor and runs an auto-hide timer that
 * movement restarts, unless the script has hidden the cursor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>

#include "input/input_device.h"
#include "input/key_codes.h"
#include "input/velmora_input.h"

namespace velmora {
namespace {

constexpr int64_t kT0 = 100000;

// The game picture drawn at half size with a 100x50 border: logical = (client
// - offset) * 2.
class PointerTest : public ::testing::Test {
 protected:
  PointerTest() {
    input.SetScale(2.0f);
    input.SetOffset(100.0f, 50.0f);
  }
  std::shared_ptr<CFakeInputDevice> device = std::make_shared<CFakeInputDevice>();
  CVelmoraInput input{device};
};

TEST_F(PointerTest, ClientPointerIsConvertedWithScaleAndOffset) {
  device->pointer = {300, 250};
  input.Update(kT0);
  EXPECT_EQ(input.GetClientPointer(), (TInputPoint<int32_t>{300, 250}));
  // Worked: (300 - 100) * 2 = 400 and (250 - 50) * 2 = 400.
  EXPECT_EQ(input.GetPointer(), (TInputPoint<float>{400, 400}));
  device->pointer = {90, 40};  // over the border: negative logical coordinates
  input.Update(kT0 + 16);
  // Worked: (90 - 100) * 2 and (40 - 50) * 2 both give -20, with no clamping to the picture.
  EXPECT_EQ(input.GetPointer(), (TInputPoint<float>{-20, -20}));
}

TEST_F(PointerTest, PointerIsSampledOncePerFrame) {
  device->pointer = {300, 250};
  input.Update(kT0);
  EXPECT_EQ(input.GetPointer(), (TInputPoint<float>{400, 400}));
  device->pointer = {110, 60};
  // Changing the device between updates has no effect until the next Update samples it.
  EXPECT_EQ(input.GetPointer(), (TInputPoint<float>{400, 400}));
  input.Update(kT0 + 16);
  // Worked: (110 - 100) * 2 = 20 and (60 - 50) * 2 = 20.
  EXPECT_EQ(input.GetPointer(), (TInputPoint<float>{20, 20}));
}

TEST_F(PointerTest, TouchPointerStaysWhileInjectionDrivesAKey) {
  device->pointer = {300, 250};
  input.InjectClick(kKeyLeftButton);
  input.Update(kT0);
  // SetPointer takes client coordinates: (150 - 100) * 2 and (100 - 50) * 2 give logical (100,
  // 100), which overrides the device's (300, 250).
  input.SetPointer({150, 100});  // what the touch input reports
  EXPECT_TRUE(input.IsPointerFixed());
  EXPECT_EQ(input.GetPointer(), (TInputPoint<float>{100, 100}));
  input.Update(kT0 + 16);  // release frame: still injected
  EXPECT_EQ(input.GetPointer(), (TInputPoint<float>{100, 100}));
  input.Update(kT0 + 33);
  // The fixed pointer lasts through the injection's frames; once it ends, the device's (300, 250)
  // is sampled again as (400, 400).
  input.Update(kT0 + 50);  // injection over: the device again
  EXPECT_FALSE(input.IsPointerFixed());
  EXPECT_EQ(input.GetPointer(), (TInputPoint<float>{400, 400}));
}

TEST_F(PointerTest, PointerInRectIncludesTheEdges) {
  device->pointer = {150, 100};  // logical (100, 100)
  input.Update(kT0);
  struct TCase {
    TInputRect rect;
    bool inside;
  };
  // Rects are left, top, right, bottom. Both edges count as inside, so the zero-size rect at (100,
  // 100) holds the point, while half a unit off any edge does not.
  const TCase cases[] = {
      {{0, 0, 200, 200}, true},       {{100, 100, 100, 100}, true}, {{0, 0, 100, 100}, true},
      {{100.5f, 0, 200, 200}, false}, {{0, 0, 99.5f, 200}, false},  {{0, 101, 200, 200}, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(input.IsPointerInRect(c.rect), c.inside)
        << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
  }
}

TEST_F(PointerTest, LogicalToClientFloorsTheInverseConversion) {
  struct TCase {
    float left, top;
    TInputPoint<int32_t> client;
  };
  // Inverse: client = logical / 2 + offset, floored; for example (400 / 2 + 100, 400 / 2 + 50) =
  // (300, 250).
  const TCase cases[] = {
      {0, 0, {100, 50}},      {400, 400, {300, 250}}, {401, 401, {300, 250}},  // 300.5 floors down
      {-1, -3, {99, 48}},      // 99.5 and 48.5: floor, not truncation toward 0
      {-201, -101, {-1, -1}},  // -0.5 floors to -1
  };
  for (const TCase& c : cases) {
    const auto client = input.LogicalToClient(c.left, c.top);
    ASSERT_TRUE(client.has_value()) << c.left;
    EXPECT_EQ(*client, c.client) << c.left << "," << c.top;
  }
}

TEST_F(PointerTest, ZeroScaleOrHugeResultMovesNothing) {
  // A client coordinate too large for int32 gives no value.
  EXPECT_FALSE(input.LogicalToClient(1e30f, 0).has_value());
  // MovePointerTo still returns true when no client point exists, but nothing is sent to the
  // device.
  EXPECT_TRUE(input.MovePointerTo(1e30f, 0));
  input.SetScale(0.0f);
  EXPECT_FALSE(input.LogicalToClient(10, 10).has_value());
  EXPECT_TRUE(input.MovePointerTo(10, 10));
  // No move reaches the device in either case.
  EXPECT_TRUE(device->moves.empty());
}

TEST(PointerMove, AbsoluteCoordinateFollowsTheIntegerFormula) {
  struct TCase {
    int32_t position, extent, expected;
  };
  // The formula is (16777216 / extent) * position >> 8 in integers. For -10 that gives -87380 >> 8
  // = -342, because the shift rounds toward negative infinity. A zero or negative extent gives 0.
  const TCase cases[] = {
      {0, 1920, 0},        {1919, 1920, 65500},  // (16777216 / 1920 = 8738) * 1919 >> 8
      {1920, 1920, 65535}, {640, 1366, 30705},   // 16777216 / 1366 = 12282
      {-10, 1920, -342},   {5, 0, 0},
      {5, -4, 0},          {2000000000, 1, 2147483647},  // clamped instead of wrapping
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(AbsolutePointerCoordinate(c.position, c.extent), c.expected)
        << c.position << " of " << c.extent;
  }
}

TEST_F(PointerTest, MouseTagMovesThePointerOnlyWithBothCoordinates) {
  // With only one coordinate the tag moves nothing.
  input.ApplyMouse(101, std::nullopt, std::nullopt, std::nullopt, kT0);
  EXPECT_TRUE(device->moves.empty());
  // Worked: logical (101, 21) maps to 101 / 2 + 100 = 150.5 and 21 / 2 + 50 = 60.5.
  input.ApplyMouse(101, 21, std::nullopt, std::nullopt, kT0);
  ASSERT_EQ(device->moves.size(), 1u);
  EXPECT_EQ(device->moves[0], (TInputPoint<int32_t>{150, 60}));  // 150.5, 60.5 floored
  // Moving the pointer leaves cursor visibility untouched.
  EXPECT_TRUE(device->cursor_calls.empty());
}

TEST_F(PointerTest, MouseTagHidesAndShowsTheCursor) {
  input.ApplyMouse(std::nullopt, std::nullopt, std::string_view("1"), std::nullopt, kT0);
  EXPECT_FALSE(device->cursor_visible);
  EXPECT_TRUE(input.IsCursorHiddenByScript());
  input.ApplyMouse(std::nullopt, std::nullopt, std::string_view(""), std::nullopt, kT0);
  EXPECT_FALSE(device->cursor_visible);  // any value but "0" hides
  input.ApplyMouse(std::nullopt, std::nullopt, std::string_view("0"), std::nullopt, kT0);
  EXPECT_TRUE(device->cursor_visible);
  // Showing the cursor again also clears the script-hidden flag.
  EXPECT_FALSE(input.IsCursorHiddenByScript());
}

TEST_F(PointerTest, AutoHideHidesAfterTheDelayAndMovementShowsAgain) {
  input.ApplyMouse(std::nullopt, std::nullopt, std::nullopt, 3000, kT0);
  // The delay counts from the ApplyMouse time, so the cursor hides at exactly kT0 + 3000 and not
  // one millisecond before.
  input.UpdateCursorAutoHide(kT0 + 2999);
  EXPECT_TRUE(device->cursor_visible);
  input.UpdateCursorAutoHide(kT0 + 3000);
  EXPECT_FALSE(device->cursor_visible);
  // Movement shows the cursor and restarts the timer, so the next hide falls at 4000 + 3000 =
  // 7000.
  input.OnPointerMoved(kT0 + 4000);
  EXPECT_TRUE(device->cursor_visible);
  input.UpdateCursorAutoHide(kT0 + 6999);
  EXPECT_TRUE(device->cursor_visible);
  input.UpdateCursorAutoHide(kT0 + 7000);
  EXPECT_FALSE(device->cursor_visible);

  // Delay 0 shows the cursor and turns auto-hide off.
  input.ApplyMouse(std::nullopt, std::nullopt, std::nullopt, 0, kT0 + 8000);
  EXPECT_TRUE(device->cursor_visible);
  input.OnPointerMoved(kT0 + 8100);
  input.UpdateCursorAutoHide(kT0 + 100000);
  // After a delay of 0, no later time hides the cursor.
  EXPECT_TRUE(device->cursor_visible);
}

TEST_F(PointerTest, MovementDoesNotShowACursorTheScriptHid) {
  input.ApplyMouse(std::nullopt, std::nullopt, std::string_view("1"), 1000, kT0);
  // Movement within the auto-hide delay does not show a cursor that the script hid; script hiding
  // wins over movement.
  input.OnPointerMoved(kT0 + 500);
  EXPECT_FALSE(device->cursor_visible);
  EXPECT_TRUE(input.IsCursorHiddenByScript());
}

}  // namespace
}  // namespace velmora
