/*
 * Checks how the engine input object turns a device's raw key, button, wheel and joystick readings
 * into per-frame key states and the five tests isPush, isDown, isDownEdge, isUpEdge and isDecide.
 * Each test changes a scripted fake device, or injects or overrides keys, and then calls Update
 * with a timestamp; only after that call are the answers checked. The key state runs 0 up, 1
 * pressed, 2 held, 3 repeating and 4 released, as the constants below spell out. Injected events
 * are queued and played out one step per Update, and while they play out they take priority over
 * the device. Foreground, client-area and range checks can hide a key even when it is tracked as
 * down.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "input/input_device.h"
#include "input/key_codes.h"
#include "input/velmora_input.h"
#include "input/virtual_keyboard.h"

namespace velmora {
namespace {

// Every frame time is an offset from this base, in milliseconds, which is the unit the 500 ms
// repeat delay is checked in.
constexpr int64_t kT0 = 100000;

// An engine input object on a scriptable device.
class InputTest : public ::testing::Test {
 protected:
  // The test fixture and the input object share this device, so a field set between updates is
  // what the next Update reads.
  std::shared_ptr<CFakeInputDevice> device = std::make_shared<CFakeInputDevice>();
  CVelmoraInput input{device};
};

// What the five tests answer for one key.
struct TAnswers {
  // The value GetKeyState gives, from 0 to 4 as in kUp through kReleased below.
  int state;
  bool push;
  bool down;
  bool down_edge;
  bool up_edge;
  bool decide;
};

void ExpectAnswers(CInputBase& input, int32_t key, const TAnswers& want, size_t frame) {
  SCOPED_TRACE(testing::Message() << "frame " << frame);
  EXPECT_EQ(input.GetKeyState(key), want.state);
  EXPECT_EQ(input.isPush(key), want.push);
  EXPECT_EQ(input.isDown(key), want.down);
  EXPECT_EQ(input.isDownEdge(key), want.down_edge);
  EXPECT_EQ(input.isUpEdge(key), want.up_edge);
  EXPECT_EQ(input.isDecide(key), want.decide);
}

// One frame: something happens before the update at `now`, then the key
// answers as listed.
struct TFrame {
  int64_t now;
  // Runs before that frame's Update and may be null, in which case the device keeps its previous
  // readings.
  std::function<void(CVelmoraInput&, CFakeInputDevice&)> before;
  TAnswers answers;
};

// Each frame runs the hook, then Update, then the checks, so an answer always reflects what the
// hook changed in that same frame.
void RunFrames(CVelmoraInput& input, int32_t key, const std::vector<TFrame>& frames,
               CFakeInputDevice& device) {
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].before) frames[i].before(input, device);
    input.Update(frames[i].now);
    ExpectAnswers(input, key, frames[i].answers, i);
  }
}

auto Press(int32_t key) {
  // The key stays down on the device in every later frame until a Release hook clears it; the key
  // code is used as an index, so it must not be negative.
  return [key](CVelmoraInput&, CFakeInputDevice& d) { d.keys[static_cast<size_t>(key)] = true; };
}
auto Release(int32_t key) {
  return [key](CVelmoraInput&, CFakeInputDevice& d) { d.keys[static_cast<size_t>(key)] = false; };
}

//                     state push  down   dedge  uedge  decide
constexpr TAnswers kUp{0, false, false, false, false, false};
// Only the first frame of a physical press has a down edge and decides.
constexpr TAnswers kPressed{1, true, true, true, false, true};
constexpr TAnswers kHeld{2, false, true, false, false, false};
// A repeat pushes again in every frame but has no edge and never decides.
constexpr TAnswers kRepeat{3, true, true, false, false, false};
// The up edge lasts one frame, and the key reads as kUp on the next Update.
constexpr TAnswers kReleased{4, false, false, false, true, false};

// The repeat starts only when the time since the press is more than 500: at +500 the key is still
// held and at +501 it repeats. The new press at +566 is measured from itself, so +1066 is exactly
// 500 later (held) and +1067 is 501 later (repeat).
TEST_F(InputTest, PhysicalKeyGoesThroughPressHoldRepeatRelease) {
  RunFrames(input, kKeyA,
            {
                {kT0, Press(kKeyA), kPressed},
                {kT0 + 16, nullptr, kHeld},
                {kT0 + 500, nullptr, kHeld},    // the delay must be exceeded
                {kT0 + 501, nullptr, kRepeat},  // ... strictly
                {kT0 + 517, nullptr, kRepeat},
                {kT0 + 533, Release(kKeyA), kReleased},
                {kT0 + 550, nullptr, kUp},
                {kT0 + 566, Press(kKeyA), kPressed},  // a new press restarts the delay
                {kT0 + 1066, nullptr, kHeld},
                {kT0 + 1067, nullptr, kRepeat},
            },
            *device);
}

TEST_F(InputTest, HoldOf600msPushesFirstFrameAndEveryFrameAfterTheDelay) {
  device->keys[kKeySpace] = true;
  for (int k = 0; k <= 36; ++k) {
    // Whole milliseconds at 60 frames a second: frame 30 gives 500, which does not yet repeat, and
    // frame 31 gives 516, which does.
    const int64_t elapsed = k * 1000 / 60;
    input.Update(kT0 + elapsed);
    EXPECT_EQ(input.isPush(kKeySpace), k == 0 || elapsed > 500) << "frame " << k;
    EXPECT_EQ(input.isDownEdge(kKeySpace), k == 0) << "frame " << k;
  }
}

TEST_F(InputTest, RepeatDelayIsAdjustable) {
  input.SetRepeatDelay(100);
  EXPECT_EQ(input.GetRepeatDelay(), 100);
  // With a delay of 100 the second frame at +101 is already past it, so that frame repeats without
  // going through a held frame.
  RunFrames(input, kKeyEnter, {{kT0, Press(kKeyEnter), kPressed}, {kT0 + 101, nullptr, kRepeat}},
            *device);
}

// An injected click is a press in one Update and a release in the next. It decides on the release
// frame, whereas a physical click decides on the press frame, as the last two frames here show.
TEST_F(InputTest, InjectedTapDecidesOnReleaseButPhysicalClickOnPress) {
  // The touch input gives the pointer with every injected event.
  auto tap = [](CVelmoraInput& in, CFakeInputDevice&) {
    in.InjectClick(kKeyLeftButton);
    // Without a pointer an injected mouse button is not reported at all, as the next test but one
    // shows.
    in.SetPointer({10, 10});
  };
  //                                 state push  down  dedge  uedge decide
  constexpr TAnswers kTapPressed{1, true, true, true, false, false};
  constexpr TAnswers kTapReleased{4, false, false, false, true, true};
  RunFrames(input, kKeyLeftButton,
            {
                {kT0, tap, kTapPressed},
                {kT0 + 16, nullptr, kTapReleased},
                {kT0 + 33, nullptr, kUp},
                {kT0 + 50, Press(kKeyLeftButton), kPressed},
                {kT0 + 66, Release(kKeyLeftButton), kReleased},
            },
            *device);
}

// An injected press holds the key until an injected release, whatever the device reads. Injecting
// another press while held adds nothing to the queue, and the injected release both gives the up
// edge and decides.
TEST_F(InputTest, InjectedHoldIgnoresTheDeviceUntilReleased) {
  auto inject = [](bool down) {
    return [down](CVelmoraInput& in, CFakeInputDevice&) {
      in.InjectKey(kKeyLeftButton, down);
      in.SetPointer({10, 10});
    };
  };
  constexpr TAnswers kInjectedPress{1, true, true, true, false, false};
  constexpr TAnswers kInjectedRelease{4, false, false, false, true, true};
  RunFrames(input, kKeyLeftButton,
            {
                {kT0, inject(true), kInjectedPress},
                {kT0 + 16, nullptr, kHeld},
                // The device says up, but the injected hold keeps the key held
                // and never reaches the repeat state.
                {kT0 + 1000, nullptr, kHeld},
                {kT0 + 1016, inject(true), kHeld},  // already held: nothing queued
                {kT0 + 1033, inject(false), kInjectedRelease},
                {kT0 + 1050, nullptr, kUp},
                {kT0 + 1066, Press(kKeyLeftButton), kPressed},  // the device again
            },
            *device);
}

TEST_F(InputTest, InjectedMouseButtonNeedsTheTouchPointerInTheClientArea) {
  input.InjectClick(kKeyLeftButton);
  input.Update(kT0);
  // No pointer given yet: the injected button is pressed but outside.
  EXPECT_EQ(input.GetClientPointer(), (TInputPoint<int32_t>{-1, -1}));
  EXPECT_FALSE(input.isDown(kKeyLeftButton));
  input.SetPointer({5, 5});
  // The injected button reads as down as soon as a pointer is set, without another Update.
  EXPECT_TRUE(input.isDown(kKeyLeftButton));
}

TEST_F(InputTest, PressAndReleaseInjectedInOneFrameBothTakeEffect) {
  input.InjectKey(kKeyLeftButton, true);
  input.InjectKey(kKeyLeftButton, false);
  // Both queued events play out, one step per Update: press (1), held (2), release (4), then up.
  const std::vector<int> states = {1, 2, 4, 0, 0};
  for (size_t i = 0; i < states.size(); ++i) {
    input.Update(kT0 + static_cast<int64_t>(i) * 16);
    EXPECT_EQ(input.GetKeyState(kKeyLeftButton), states[i]) << "frame " << i;
  }
}

TEST_F(InputTest, ClearInjectedDropsTheQueueAndTheHold) {
  input.InjectKey(kKeyLeftButton, true);
  input.Update(kT0);
  // Dropping the hold makes the next Update read up, and the device's own press afterwards counts
  // as a fresh press with state 1.
  input.ClearInjected(kKeyLeftButton);
  input.Update(kT0 + 16);
  EXPECT_EQ(input.GetKeyState(kKeyLeftButton), 0);
  device->keys[kKeyLeftButton] = true;
  input.Update(kT0 + 33);
  EXPECT_EQ(input.GetKeyState(kKeyLeftButton), 1);
}

// A device fed with key events, as the window's event device is: what a
// frame sees is what arrived since the previous one.
class CKeyEventDevice final : public IInputDevice {
 public:
  CVirtualKeyboard keyboard;
  bool IsKeyDown(int32_t code) const override { return keyboard.IsDown(code); }
  // A press taken here still counts for a frame even when the key was released again before the
  // Update, which is how "tap in one frame" reads 1 and then 4.
  bool TakePress(int32_t code) override { return keyboard.TakePress(code); }
  TInputPoint<int32_t> GetClientPointer() const override { return {10, 10}; }
  TInputPoint<int32_t> GetClientSize() const override { return {800, 600}; }
  bool IsForeground() const override { return true; }
  bool AreMouseButtonsSwapped() const override { return false; }
  bool PollJoystick(TJoystickState&) override { return false; }
  void MovePointer(TInputPoint<int32_t>) override {}
  void ShowCursor(bool) override {}
};

TEST(InputKeyEvents, EveryPressArrivingBetweenFramesIsSeen) {
  // Events per frame: +k down, -k up, 0 focus lost.
  struct TCase {
    const char* name;
    int32_t key;
    std::vector<std::vector<int32_t>> events;
    std::vector<int> states;
  };
  constexpr int32_t kL = kKeyLeftButton;
  // Some cases to note: a release followed by a press in one frame starts a new press (state 1), a
  // double tap in one frame is seen as a single press, a left shift shows on the generic shift
  // code, and a focus loss before the Update drops a tap that has not been taken.
  const std::vector<TCase> cases = {
      {"tap in one frame", kL, {{kL, -kL}, {}, {}}, {1, 4, 0}},
      {"slow click", kL, {{kL}, {}, {-kL}, {}}, {1, 2, 4, 0}},
      {"release and press again while held", kKeyA,
       {{kKeyA}, {}, {-kKeyA, kKeyA}, {}}, {1, 2, 1, 2}},
      {"double tap in one frame", kL, {{kL, -kL, kL, -kL}, {}}, {1, 4}},
      {"repeated downs of a held key", kKeyA, {{kKeyA}, {kKeyA}, {kKeyA}}, {1, 2, 2}},
      {"tap of a sided modifier presses the generic code", kKeyShift,
       {{kKeyLeftShift, -kKeyLeftShift}, {}}, {1, 4}},
      {"focus lost drops a pending tap", kL, {{kL, -kL, 0}, {}}, {0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto device = std::make_shared<CKeyEventDevice>();
    CVelmoraInput input{device};
    for (size_t frame = 0; frame < c.events.size(); ++frame) {
      for (int32_t event : c.events[frame]) {
        if (event == 0) {
          device->keyboard.ReleaseAll();
        } else {
          // The sign of the event gives the direction, and its magnitude gives the key code.
          device->keyboard.SetKey(event > 0 ? event : -event, event > 0);
        }
      }
      input.Update(kT0 + static_cast<int64_t>(frame) * 16);
      EXPECT_EQ(input.GetKeyState(c.key), c.states[frame]) << "frame " << frame;
    }
  }
}

TEST_F(InputTest, TapOfAPhysicalButtonDecidesInItsPressFrame) {
  // A tap is a press the device reports for a key that is not currently down. It gives the pressed
  // answers, including decide, followed by a release on the next frame.
  auto tap = [](CVelmoraInput&, CFakeInputDevice& d) { d.taps[kKeyLeftButton] = true; };
  RunFrames(input, kKeyLeftButton,
            {{kT0, tap, kPressed}, {kT0 + 16, nullptr, kReleased}, {kT0 + 33, nullptr, kUp}},
            *device);
}

// A physical tap that arrives while an injected hold is active is thrown away. After the injected
// release the states play out as 2, 4, 0 and then stay 0; they never become 1.
TEST_F(InputTest, PressMadeWhileInjectedIsNotKeptForLater) {
  input.InjectKey(kKeyLeftButton, true);
  input.SetPointer({10, 10});
  device->taps[kKeyLeftButton] = true;  // a physical tap during the injected hold
  input.Update(kT0);
  input.InjectKey(kKeyLeftButton, false);
  // The injected states 2, 4, 0 play out; then the device is read again.
  const std::vector<int> states = {2, 4, 0, 0};
  for (size_t i = 0; i < states.size(); ++i) {
    input.Update(kT0 + 16 * static_cast<int64_t>(i + 1));
    EXPECT_EQ(input.GetKeyState(kKeyLeftButton), states[i]) << "frame " << i;
  }
}

TEST_F(InputTest, WheelStepIsSeenOnceAndOnlyForExactSteps) {
  input.OnWheel(-120);
  input.Update(kT0);
  // The step is not consumed by an Update, so it is still pending on the second update.
  input.Update(kT0 + 16);  // an untested step stays pressed across updates
  EXPECT_FALSE(input.isUpEdge(kKeyWheelDown));
  EXPECT_TRUE(input.isPush(kKeyWheelDown));
  // The first isPush consumed the step, so the second call sees nothing; isDown never reports a
  // wheel step.
  EXPECT_FALSE(input.isPush(kKeyWheelDown));
  EXPECT_FALSE(input.isDown(kKeyWheelDown));

  input.OnWheel(120);
  // A step is decided even without an Update, and only once.
  EXPECT_TRUE(input.isDecide(kKeyWheelUp));
  EXPECT_FALSE(input.isDecide(kKeyWheelUp));

  // Only a delta of exactly +120 or -120 presses a wheel key; double steps, partial steps and zero
  // press neither key.
  for (int32_t delta : {240, -240, 60, 0}) {
    input.OnWheel(delta);
    EXPECT_FALSE(input.isDown(kKeyWheelUp)) << delta;
    EXPECT_FALSE(input.isDown(kKeyWheelDown)) << delta;
  }
}

TEST_F(InputTest, OverrideAnswersEachTestByItsBitUntilTheNextUpdate) {
  struct TCase {
    int32_t status;
    TAnswers answers;  // state unused
  };
  // The bits are 0x01 push, 0x02 down, 0x04 down edge, 0x08 up edge and 0x10 decide; any other bit
  // leaves every answer false.
  const TCase cases[] = {
      {0x01, {0, true, false, false, false, false}},
      {0x02, {0, false, true, false, false, false}},
      {0x04, {0, false, false, true, false, false}},
      {0x08, {0, false, false, false, true, false}},
      {0x10, {0, false, false, false, false, true}},
      {0x20, {0, false, false, false, false, false}},  // no known bit: all false
  };
  device->keys[kKeyA] = true;  // the real key is pressed, the override wins
  for (const TCase& c : cases) {
    // Each Update clears the previous override, so every case starts from the real key.
    input.Update(kT0);
    input.OverrideKey(kKeyA, c.status);
    SCOPED_TRACE(c.status);
    EXPECT_EQ(input.isPush(kKeyA), c.answers.push);
    EXPECT_EQ(input.isDown(kKeyA), c.answers.down);
    EXPECT_EQ(input.isDownEdge(kKeyA), c.answers.down_edge);
    EXPECT_EQ(input.isUpEdge(kKeyA), c.answers.up_edge);
    EXPECT_EQ(input.isDecide(kKeyA), c.answers.decide);
  }
  input.OverrideKey(300, 0x02);  // joystick keys can be overridden too
  EXPECT_TRUE(input.isDown(300));
  input.Update(kT0 + 16);
  // After an Update the override is gone and the answers follow the device again.
  EXPECT_EQ(input.GetOverride(kKeyA), 0);
  EXPECT_FALSE(input.isDown(300));
  EXPECT_TRUE(input.isDown(kKeyA));
}

TEST_F(InputTest, KeysOutOfRangeAreNeverPressedAndNotInjected) {
  // Every device key reads as down, so a true answer below could only come from range handling
  // going wrong.
  device->keys.fill(true);
  input.OverrideKey(-1, 0x1F);
  input.OverrideKey(320, 0x1F);
  for (int32_t key : {-1, 256, 300, 319, 320, 100000}) {
    input.InjectKey(key, true);
    input.InjectClick(key);
    input.ClearInjected(key);
  }
  input.Update(kT0);
  // Keys below 0 or from 320 upward answer false and state 0, down to the most negative int32_t
  // value.
  for (int32_t key : {-1, 320, 100000, -2147483647 - 1}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(input.isPush(key));
    EXPECT_FALSE(input.isDown(key));
    EXPECT_FALSE(input.isDownEdge(key));
    EXPECT_FALSE(input.isUpEdge(key));
    EXPECT_FALSE(input.isDecide(key));
    EXPECT_EQ(input.GetKeyState(key), 0);
  }
  // Injection into a joystick key did nothing; no joystick, so it stays up.
  EXPECT_EQ(input.GetKeyState(256), 0);
  // None of the injections made the pointer fixed.
  EXPECT_FALSE(input.IsPointerFixed());
}

TEST_F(InputTest, BackgroundWindowPressesNothingAndHasNoPointer) {
  device->keys[kKeyEnter] = true;
  device->pointer = {10, 20};
  device->foreground = false;
  input.Update(kT0);
  // In the background the key state still advances to 1, but every test answers false and both
  // pointers read as -1,-1.
  EXPECT_EQ(input.GetKeyState(kKeyEnter), 1);  // tracked, but not reported
  EXPECT_FALSE(input.isDown(kKeyEnter));
  EXPECT_FALSE(input.isDecide(kKeyEnter));
  EXPECT_EQ(input.GetPointer(), (TInputPoint<float>{-1, -1}));
  EXPECT_EQ(input.GetClientPointer(), (TInputPoint<int32_t>{-1, -1}));

  device->foreground = true;
  input.Update(kT0 + 16);
  // Back in the foreground the held key reports again, and the float pointer gives the client
  // pointer's values.
  EXPECT_TRUE(input.isDown(kKeyEnter));
  EXPECT_EQ(input.GetPointer(), (TInputPoint<float>{10, 20}));
}

TEST_F(InputTest, MouseButtonsCountOnlyInsideTheClientArea) {
  struct TCase {
    TInputPoint<int32_t> pointer;
    bool inside;
  };
  // The client area includes both of its edges here, x = 800 and y = 600, and only points past
  // them or below zero fall outside it.
  const TCase cases[] = {
      {{0, 0}, true},      {{800, 600}, true}, {{400, 300}, true},
      {{801, 300}, false}, {{-1, 300}, false}, {{400, 601}, false},
  };
  device->keys[kKeyLeftButton] = true;
  device->keys[kKeyRightButton] = true;
  device->keys[kKeyEnter] = true;
  int64_t now = kT0;
  for (const TCase& c : cases) {
    device->pointer = c.pointer;
    input.Update(now += 16);
    SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y);
    EXPECT_EQ(input.IsPointerInClient(), c.inside);
    EXPECT_EQ(input.isDown(kKeyLeftButton), c.inside);
    EXPECT_EQ(input.isDown(kKeyRightButton), c.inside);
    // Keyboard keys ignore where the pointer is.
    EXPECT_TRUE(input.isDown(kKeyEnter));
  }
}

TEST_F(InputTest, SwappedButtonsReadTheOtherButton) {
  device->swapped = true;
  // With the buttons swapped, the physical right button reads as the left button, and the right
  // button reads as up.
  device->keys[kKeyRightButton] = true;
  input.Update(kT0);
  EXPECT_TRUE(input.isDownEdge(kKeyLeftButton));
  EXPECT_FALSE(input.isDown(kKeyRightButton));
}

TEST_F(InputTest, ResetPutsEveryKeyUp) {
  device->keys[kKeyA] = true;
  input.Update(kT0);
  input.Update(kT0 + 16);
  // Reset drops the tracked state even though the device still reads the key as down.
  input.Reset();
  EXPECT_EQ(input.GetKeyState(kKeyA), 0);
  input.Update(kT0 + 33);  // still down: a fresh press
  EXPECT_TRUE(input.isDownEdge(kKeyA));
}

// JoystickKeys maps the joystick state to keys counted from kKeyJoystickButton0 (256). Buttons 0
// to 31 map to 256 to 287 and count only with bit 0x80 set. Axes need a magnitude of at least 500
// and take 288 to 299 in the order shown. Sliders take 300 to 303. Each hat has four keys from 304
// in the order left, up, right, down.
TEST(InputJoystick, RecordMapsToButtonAxisAndHatKeys) {
  struct TCase {
    const char* what;
    std::function<void(TJoystickState&)> set;
    std::vector<int32_t> keys;  // keys 256-319 down
  };
  const std::vector<TCase> cases = {
      {"centred", [](TJoystickState&) {}, {}},
      {"buttons 0 and 31",
       [](TJoystickState& s) { s.buttons[0] = s.buttons[31] = 0x80; },
       {256, 287}},
      {"button byte without 0x80", [](TJoystickState& s) { s.buttons[3] = 0x7F; }, {}},
      {"x at -499 and +499",
       [](TJoystickState& s) {
         s.x = -499;
         s.y = 499;
       },
       {}},
      {"x-", [](TJoystickState& s) { s.x = -500; }, {288}},
      {"y-", [](TJoystickState& s) { s.y = -1000; }, {289}},
      {"x+", [](TJoystickState& s) { s.x = 500; }, {290}},
      {"y+", [](TJoystickState& s) { s.y = 1000; }, {291}},
      {"z- z+", [](TJoystickState& s) { s.z = -600; }, {292}},
      {"z+", [](TJoystickState& s) { s.z = 600; }, {293}},
      {"rx- ry-",
       [](TJoystickState& s) {
         s.rx = -600;
         s.ry = -600;
       },
       {294, 295}},
      {"rx+ ry+",
       [](TJoystickState& s) {
         s.rx = 600;
         s.ry = 600;
       },
       {296, 297}},
      {"rz- ", [](TJoystickState& s) { s.rz = -600; }, {298}},
      {"rz+", [](TJoystickState& s) { s.rz = 600; }, {299}},
      {"slider 0", [](TJoystickState& s) { s.sliders[0] = -600; }, {300}},
      {"slider 0 +", [](TJoystickState& s) { s.sliders[0] = 600; }, {301}},
      {"slider 1", [](TJoystickState& s) { s.sliders[1] = -600; }, {302}},
      {"slider 1 +", [](TJoystickState& s) { s.sliders[1] = 600; }, {303}},
      {"hat up", [](TJoystickState& s) { s.hats[0] = 0; }, {305}},
      {"hat up-right is right", [](TJoystickState& s) { s.hats[0] = 4500; }, {306}},
      {"hat just before 45", [](TJoystickState& s) { s.hats[0] = 4499; }, {305}},
      {"hat right", [](TJoystickState& s) { s.hats[0] = 9000; }, {306}},
      {"hat down from 135", [](TJoystickState& s) { s.hats[0] = 13500; }, {307}},
      {"hat down to 224.99", [](TJoystickState& s) { s.hats[0] = 22499; }, {307}},
      {"hat left from 225", [](TJoystickState& s) { s.hats[0] = 22500; }, {304}},
      {"hat up from 315", [](TJoystickState& s) { s.hats[0] = 31500; }, {305}},
      {"hat 3 left", [](TJoystickState& s) { s.hats[3] = 27000; }, {316}},
      {"centred by low word", [](TJoystickState& s) { s.hats[1] = 0x0000FFFF; }, {}},
  };
  for (const TCase& c : cases) {
    TJoystickState state;
    c.set(state);
    // Index i of the result is key kKeyJoystickButton0 + i.
    const auto down = CInput::JoystickKeys(state);
    std::vector<int32_t> got;
    for (size_t i = 0; i < down.size(); ++i) {
      if (down[i]) got.push_back(kKeyJoystickButton0 + static_cast<int32_t>(i));
    }
    EXPECT_EQ(got, c.keys) << c.what;
  }
}

TEST_F(InputTest, JoystickKeysFollowPollsAndReleaseWhenItIsGone) {
  device->has_joystick = true;
  device->joystick.buttons[2] = 0x80;
  input.Update(kT0);
  EXPECT_TRUE(input.isDecide(258));
  input.Update(kT0 + 16);
  EXPECT_TRUE(input.isDown(258));
  // When the joystick is gone, every one of its keys is released: the key gives an up edge on the
  // next frame and reads 0 on the frame after.
  device->has_joystick = false;  // unplugged while held
  input.Update(kT0 + 33);
  EXPECT_TRUE(input.isUpEdge(258));
  input.Update(kT0 + 50);
  EXPECT_EQ(input.GetKeyState(258), 0);
}

TEST(InputCurrent, MostRecentlyConstructedInputIsCurrentWhileItLives) {
  CInputBase first;
  // Constructing an input object makes it the current one.
  EXPECT_EQ(CInputBase::GetCurrent(), &first);
  {
    CInput second(nullptr);
    EXPECT_EQ(CInputBase::GetCurrent(), &second);
  }
  // Destroying the newer object leaves no current input; the older one does not become current
  // again.
  EXPECT_EQ(CInputBase::GetCurrent(), nullptr);
}

TEST(InputNullDevice, NothingIsPressedAndThereIsNoPointer) {
  // A null device reports no keys, so the pointer reads as -1,-1 and is outside the client area.
  CInput input(std::make_shared<CNullInputDevice>());
  input.Update(kT0);
  EXPECT_FALSE(input.isDown(kKeyEnter));
  EXPECT_EQ(input.GetPointer(), (TInputPoint<float>{-1, -1}));
  EXPECT_FALSE(input.IsPointerInClient());
}

}  // namespace
}  // namespace velmora
