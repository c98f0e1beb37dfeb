// Picture layers of the software renderer in a running engine: the pointer
// reaches them in game coordinates through the stage's fit, and handlers
// may delete their own layer, or lose it while their event is held back.
#include <gtest/gtest.h>

#include <string>

#include "../engine/engine_fixture.h"
#include "graphics/display_subsystem.h"
#include "input/key_codes.h"
#include "input/velmora_input.h"
#include "services/stage_service.h"

namespace velmora {
namespace {

class LayerEventsEngineTest : public EngineTest {
 protected:
  void Run(const std::string& script) {
    CStageSettings settings;
    settings.width = 320;
    settings.height = 240;
    m_subsystems.push_back(std::make_shared<CDisplaySubsystem>(nullptr, settings, 0, ""));
    Start(script);
    RunFrames(2);
  }
  // Moves the pointer (window pixels) and clicks there.
  void ClickAt(int32_t x, int32_t y) {
    m_device->pointer = {x, y};
    Click();
  }
};

constexpr const char* kButton =
    "[lyc id=b width=40 height=20 color=FF0000][lyprop id=b left=10 top=10][flip]\n";

TEST_F(LayerEventsEngineTest, PointerReachesLayersInGameCoordinatesThroughTheFit) {
  Run(std::string(kButton) +
      "[setonclick id=b label=clicked][stop]\n"
      "*clicked\n[var name=f.clicks data=\"$f.clicks + 1\"][stop]\n");
  // A window twice the game's size with a bar of 100 pixels on the left.
  m_engine->GetInput().SetScale(0.5f);
  m_engine->GetInput().SetOffset(100, 0);
  ClickAt(100 + 2 * 60, 2 * 15);  // game (60, 15): beside the button
  EXPECT_EQ(Var("f.clicks"), "");
  ClickAt(100 + 2 * 49, 2 * 15);  // game (49, 15): its last column
  EXPECT_EQ(Var("f.clicks"), "1");
  ClickAt(20, 30);  // game (20, 15) unscaled, but in the bar here
  EXPECT_EQ(Var("f.clicks"), "1");
}

TEST_F(LayerEventsEngineTest, HandlerMayDeleteItsOwnLayer) {
  Run(std::string(kButton) +
      "[setonclick id=b label=clicked][stop]\n"
      "*clicked\n[lydel id=b][flip][var name=f.clicks data=\"$f.clicks + 1\"][stop]\n");
  ClickAt(20, 15);
  ClickAt(20, 15);
  RunFrames(2);
  EXPECT_EQ(Var("f.clicks"), "1");
  EXPECT_EQ(m_engine->GetServices().stage->FindLayer("b"), std::nullopt);
}

TEST_F(LayerEventsEngineTest, EventHeldBackWhileHiddenRunsEvenIfItsLayerIsGone) {
  Run(std::string(kButton) +
      "[hide][setonrollover id=b label=over]\n[@]\n[stop]\n"
      "*over\n[var name=f.over data=1][stop]\n");
  m_device->pointer = {300, 200};
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick);
  Press(kKeySpace);  // hide
  m_device->pointer = {20, 15};
  RunFrames(2);
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitHide);
  // The layer goes while its rollover waits; the event is the script's and
  // still runs when the hide ends.
  m_engine->GetServices().stage->ResetLayerTree();
  Press(kKeySpace);
  EXPECT_EQ(Var("f.over"), "1");
}

}  // namespace
}  // namespace velmora
