// Drawing only on change (POWER_SAVING=1) through the engine with the
// display, animation and text subsystems: a still screen is not composed
// again, hidden layers of every kind count as still, a hidden layer shows
// its pending changes when it comes back, and the click-wait glyph's
// animation is composed in the frames where its picture changes and in no
// others. Presents are counted at the headless window. UTF-8 and Shift_JIS
// games.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "../engine/engine_fixture.h"
#include "animation/subsystem/animation_subsystem.h"
#include "graphics/display_subsystem.h"
#include "graphics/png.h"
#include "layers/layers_subsystem.h"
#include "platform/headless/headless_window.h"
#include "storage/encoding.h"
#include "text/text_subsystem.h"
#include "text_fixture.h"

namespace velmora {
namespace {

constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 60;

constexpr uint32_t kFrameColors[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

// `Charset` gives the parameter's charset: true for UTF-8.
class DrawOnChangeFixture : public EngineTest {
 protected:
  virtual bool Charset() const = 0;

  void SetUp() override {
    EngineTest::SetUp();
    m_utf8 = Charset();
    CWindowPlacement placement;
    placement.clientWidth = kWidth;
    placement.clientHeight = kHeight;
    ASSERT_FALSE(m_window.Create(placement, "power"));
    m_device->client_size = {kWidth, kHeight};
    CStageSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.power_saving = 1;
    m_display = std::make_shared<CDisplaySubsystem>(&m_window, settings, 0, "");
    auto display = m_display;
    m_subsystems.push_back(display);
    m_subsystems.push_back(std::make_shared<CAnimationSubsystem>(
        CAnimationSubsystem::LayersProvider([display] { return display->GetLayers(); })));
    m_subsystems.push_back(std::make_shared<CTextSubsystem>(
        [display]() -> std::shared_ptr<CLayerTree> {
          return display->GetLayers() ? display->GetLayers()->GetTree() : nullptr;
        },
        [] { return MakeBoxRenderer(); }));
    // Four 4 x 4 frames of an animation, each of its own colour.
    for (int i = 0; i < 4; ++i) WriteSquare("f" + std::to_string(i) + ".png", kFrameColors[i]);
  }
  void TearDown() override {
    CGlyphCache::Get().Clear();
    EngineTest::TearDown();
  }

  void WriteSquare(const std::string& name, uint32_t rgb) {
    CSurface square;
    ASSERT_FALSE(square.Create(4, 4, kFormatOpaque, 0));
    square.Fill(0xFF000000u | rgb);
    std::vector<uint8_t> bytes;
    ASSERT_FALSE(CPng::Save(square, bytes));
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }

  // The scenario is written in UTF-8 and stored in the game's charset.
  void Play(const std::string& utf8) { Start(m_utf8 ? utf8 : Utf8ToShiftJis(utf8)); }

  // Runs `count` frames with the picture drawn after each, as the window
  // does; answers in which of them (0 = the first) a picture was presented.
  std::vector<int> Step(int count) {
    std::vector<int> presented;
    for (int i = 0; i < count; ++i) {
      const int32_t before = m_window.GetPresentCount();
      RunFrames(1);
      m_display->GetStage()->RenderFrame();
      if (m_window.GetPresentCount() != before) presented.push_back(i);
    }
    return presented;
  }
  uint32_t Pixel(int32_t x, int32_t y) const {
    return static_cast<uint32_t>(m_display->GetStage()->GetFrame().GetPixel(x, y)) & 0xFFFFFF;
  }
  // The first colour of the animation's frames found on screen, or 0.
  uint32_t ShownFrameColor() const {
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        for (uint32_t color : kFrameColors) {
          if (Pixel(x, y) == color) return color;
        }
      }
    }
    return 0;
  }

  CHeadlessWindow m_window{640, 480};
  std::shared_ptr<CDisplaySubsystem> m_display;
};

class DrawOnChangeTest : public DrawOnChangeFixture, public ::testing::WithParamInterface<bool> {
 protected:
  bool Charset() const override { return GetParam(); }
};

// An animation of the four frames, 100 ms each, looping.
std::string Animation(const std::string& id) {
  return "[anime id=\"" + id + "\" mode=\"init\" file=\"f0.png\"]\n"
         "[anime id=\"" + id + "\" mode=\"add\" file=\"f1.png\" time=\"100\"]\n"
         "[anime id=\"" + id + "\" mode=\"add\" file=\"f2.png\" time=\"200\"]\n"
         "[anime id=\"" + id + "\" mode=\"add\" file=\"f3.png\" time=\"300\"]\n"
         "[anime id=\"" + id + "\" mode=\"end\" time=\"400\"]\n";
}

const std::string kBackground = "[lyc id=\"a\" width=\"120\" height=\"60\" color=\"0x404040\"]\n";
const std::string kMessageLayer =
    "[chgmsg id=\"msg\" layered=\"1\"]\n"
    "[font face=\"box\" rubyface=\"box\" size=\"10\" rubysize=\"5\" left=\"5\" top=\"5\" "
    "width=\"110\" height=\"50\"]\n";

struct CStillCase {
  const char* name;
  std::string script;  // runs in the first frame and stops
};

const std::vector<CStillCase>& StillCases() {
  static const std::vector<CStillCase> cases = {
      {"NothingHidden", kBackground + "[flip][stop]\n"},
      {"HiddenPicture",
       kBackground + "[lyc id=\"h\" width=\"8\" height=\"8\" color=\"0xff0000\"]\n"
                     "[lyprop id=\"h\" visible=\"0\"][flip][stop]\n"},
      {"HiddenAnimation",
       kBackground + Animation("h") + "[lyprop id=\"h\" visible=\"0\"][flip][stop]\n"},
      {"AnimationInAHiddenSet",
       kBackground + Animation("s.h") + "[lyprop id=\"s\" visible=\"0\"][flip][stop]\n"},
      {"HiddenMessageLayerWithText",
       kBackground + kMessageLayer + "[lyprop id=\"msg\" visible=\"0\"][flip]\n"
                                     "隠れた文章[stop]\n"},
      {"UncommittedLayers",
       kBackground + "[flip]\n"
                     "[lyc id=\"h\" width=\"8\" height=\"8\" color=\"0xff0000\"]\n"
                     "[lyprop id=\"h\" visible=\"0\"]\n"
                     "[lyc id=\"n\" width=\"8\" height=\"8\" color=\"0x00ff00\"][stop]\n"},
      {"HiddenGlyphAnimation",
       kBackground + kMessageLayer + Animation("zglyph") +
           "[lyprop id=\"zglyph\" visible=\"0\"]\n"
           "[glyph layer=\"zglyph\" homing=\"1\"][flip][stop]\n"},
  };
  return cases;
}

class StillScreenTest : public DrawOnChangeFixture,
                        public ::testing::WithParamInterface<std::tuple<bool, size_t>> {
 protected:
  bool Charset() const override { return std::get<0>(GetParam()); }
};

// After the two cleared frames at start nothing is composed, whatever hidden
// layers the screen holds.
TEST_P(StillScreenTest, IsComposedOnlyAtStart) {
  Play(StillCases()[std::get<1>(GetParam())].script);
  // Frame 0 runs the script and draws the flip; frame 1 is the second
  // cleared frame; then 60 frames (a second) of a still screen.
  EXPECT_EQ(Step(2), (std::vector<int>{0, 1}));
  EXPECT_EQ(Step(60), std::vector<int>{});
  EXPECT_EQ(Pixel(0, 0), 0x404040u);
}

// A hidden picture, moved and made half transparent while hidden, is shown
// where and as it was last made.
TEST_P(DrawOnChangeTest, AHiddenLayerShowsItsPendingChangesWhenShown) {
  Play(kBackground +
       "[lyc id=\"h\" width=\"8\" height=\"8\" color=\"0xff0000\"]\n"
       "[lyprop id=\"h\" visible=\"0\"][flip]\n"
       "[wait time=\"100\"]\n"
       "[lyprop id=\"h\" left=\"20\" top=\"10\" alpha=\"128\"][flip]\n"
       "[wait time=\"100\"]\n"
       "[lyprop id=\"h\" visible=\"1\"][flip][stop]\n");
  // Hidden, first in place and then moved.
  Step(4);
  EXPECT_EQ(Pixel(0, 0), 0x404040u);
  Step(5);
  EXPECT_EQ(Pixel(0, 0), 0x404040u);
  EXPECT_EQ(Pixel(20, 10), 0x404040u);
  // Shown: 8 x 8 at (20, 10), at half opacity over the grey.
  Step(10);
  EXPECT_EQ(Pixel(0, 0), 0x404040u);
  EXPECT_EQ(Pixel(20, 10), 0x9F2020u);
  EXPECT_EQ(Pixel(27, 17), 0x9F2020u);
  EXPECT_EQ(Pixel(28, 10), 0x404040u);
  EXPECT_EQ(Pixel(20, 18), 0x404040u);
  EXPECT_EQ(Step(30), std::vector<int>{});
}

// A hidden animation does not run on while hidden; shown again it is
// composed each time its frame changes, and only then.
TEST_P(DrawOnChangeTest, AnAnimationIsComposedWhenItsFrameChanges) {
  Play(kBackground + Animation("h") + "[flip][stop]\n");
  // 100 ms is six frames: a frame change every sixth frame.
  const std::vector<int> presented = Step(50);
  EXPECT_EQ(presented, (std::vector<int>{0, 1, 6, 12, 18, 24, 30, 36, 42, 48}));
}

// The homing click-wait glyph after a message: composed when the text has
// appeared and then at each change of its picture, which moves through the
// animation's frames.
TEST_P(DrawOnChangeTest, TheClickWaitGlyphIsComposedOnlyWhenItsPictureChanges) {
  Play(kBackground + kMessageLayer + Animation("zglyph") +
       "[lyprop id=\"zglyph\" visible=\"0\"]\n"
       "[glyph layer=\"zglyph\" homing=\"1\"][flip]\n"
       "あ[@]\n"
       "[stop]\n");
  Step(30);
  ASSERT_TRUE(m_engine->GetWaitReason() == 1);
  std::vector<uint32_t> seen;
  std::vector<int> presented;
  for (int i = 0; i < 48; ++i) {
    if (!Step(1).empty()) {
      presented.push_back(i);
      seen.push_back(ShownFrameColor());
    }
  }
  // Eight frame changes in 800 ms (48 frames), each one composed once, the
  // glyph's colour different each time.
  ASSERT_GE(presented.size(), 7u);
  ASSERT_LE(presented.size(), 9u);
  for (size_t i = 1; i < presented.size(); ++i) {
    EXPECT_GE(presented[i] - presented[i - 1], 5) << i;
    EXPECT_NE(seen[i], seen[i - 1]) << i;
  }
  for (uint32_t color : seen) EXPECT_NE(color, 0u);
}

INSTANTIATE_TEST_SUITE_P(Charsets, DrawOnChangeTest, ::testing::Bool(),
                         [](const auto& test_info) { return test_info.param ? "Utf8" : "ShiftJis"; });
INSTANTIATE_TEST_SUITE_P(
    Cases, StillScreenTest,
    ::testing::Combine(::testing::Bool(), ::testing::Range<size_t>(0, StillCases().size())),
    [](const auto& test_info) {
      return std::string(StillCases()[std::get<1>(test_info.param)].name) +
             (std::get<0>(test_info.param) ? "Utf8" : "ShiftJis");
    });

}  // namespace
}  // namespace velmora
