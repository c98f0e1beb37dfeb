// Per-character appear and clear effects through the tween registry.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "text_fixture.h"

namespace velmora {
namespace {

std::vector<float> Alphas(const CTextLayer& layer, bool ruby = false) {
  std::vector<float> out;
  for (const auto& line : layer.GetLines()) {
    for (const auto& block : line->GetBlocks()) {
      for (const auto& c : ruby ? block->GetRubyChars() : block->GetBaseChars()) {
        out.push_back(c->GetAlpha());
      }
    }
  }
  return out;
}

CTextTween FadeIn(int32_t time, int32_t delay) {
  CTextTween tween;
  tween.target = kTextTweenAlpha;
  tween.diff = -1;
  tween.time = time;
  tween.delay = delay;
  return tween;
}

TEST_F(TextLayerTest, CharactersAppearOneStepApart) {
  auto layer = MakeLayer(200);
  ASSERT_GE(layer->AddText("あいう"), 0);
  layer->ShowText({FadeIn(100, 50)}, true);
  // The start values show at once.
  EXPECT_EQ(Alphas(*layer), (std::vector<float>{0, 0, 0}));
  EXPECT_FALSE(layer->IsAppearFinished());
  m_animation->AdvanceTweens(1000);
  m_animation->AdvanceTweens(1050);
  EXPECT_EQ(Alphas(*layer), (std::vector<float>{0.5f, 0, 0}));
  m_animation->AdvanceTweens(1150);
  EXPECT_EQ(Alphas(*layer), (std::vector<float>{1, 1, 0.5f}));
  m_animation->AdvanceTweens(1200);
  EXPECT_EQ(Alphas(*layer), (std::vector<float>{1, 1, 1}));
  EXPECT_TRUE(layer->IsAppearFinished());
}

TEST_F(TextLayerTest, OnlyNewTextAppearsAndFinishingCompletesIt) {
  auto layer = MakeLayer(200);
  ASSERT_GE(layer->AddText("あ"), 0);
  layer->ShowText({}, true);  // shown at once
  ASSERT_GE(layer->AddText("いう"), 0);
  layer->ShowText({FadeIn(100, 100)}, true);
  EXPECT_EQ(Alphas(*layer), (std::vector<float>{1, 0, 0}));
  layer->FinishAppearTweens();
  EXPECT_EQ(Alphas(*layer), (std::vector<float>{1, 1, 1}));
  EXPECT_TRUE(layer->IsAppearFinished());
}

TEST_F(TextLayerTest, RubyStepsSpreadOverTheirBaseCharacters) {
  auto layer = MakeLayer(200);
  ASSERT_GE(layer->AddBlock("漢字", "かんじ"), 0);
  layer->ShowText({FadeIn(1, 30)}, true);
  m_animation->AdvanceTweens(0);
  // Ruby steps 0, 2/3 and 4/3 start after 0, 20 and 40 ms.
  m_animation->AdvanceTweens(21);
  EXPECT_EQ(Alphas(*layer, true), (std::vector<float>{1, 1, 0}));
  EXPECT_EQ(Alphas(*layer), (std::vector<float>{1, 0}));
}

TEST_F(TextLayerTest, ClearWithEffectsKeepsTheOldLinesUntilTheyEnd) {
  auto layer = MakeLayer(200);
  ASSERT_GE(layer->AddText("あい"), 0);
  layer->ShowText({}, true);
  CTextTween out = FadeIn(100, 0);
  out.appear = false;
  layer->ClearText({out});
  EXPECT_EQ(layer->GetCharCount(), 0);
  ASSERT_EQ(layer->GetFadingLines().size(), 1u);
  EXPECT_FALSE(layer->IsClearFinished());
  m_animation->AdvanceTweens(0);
  m_animation->AdvanceTweens(100);
  EXPECT_TRUE(layer->IsClearFinished());
  layer->Update(CMatrix2D(), 1);
  EXPECT_TRUE(layer->GetFadingLines().empty());
  // A clear without effects drops everything at once.
  ASSERT_GE(layer->AddText("う"), 0);
  layer->ClearText();
  EXPECT_TRUE(layer->GetFadingLines().empty());
  EXPECT_EQ(Describe(*layer), "");
}

TEST_F(TextLayerTest, ClearStopsAppearingTextAndKeepsTheIndent) {
  auto layer = MakeLayer(200);
  layer->SetIndent({{"「", "」"}}, 0, false);
  ASSERT_GE(layer->AddText("「あ"), 0);
  layer->ShowText({FadeIn(100, 100)}, true);
  layer->ClearText();
  EXPECT_TRUE(layer->IsAppearFinished());
  EXPECT_EQ(m_animation->GetTweens().Size(), 0u);
  ASSERT_GE(layer->AddText("い"), 0);
  layer->Layout();
  EXPECT_EQ(Describe(*layer), "_@0 い@10");
}

// What a character or block shows, for comparing with how it was made.
struct CLook {
  float left, top, alpha, xscale, yscale, rotate;
  bool operator==(const CLook&) const = default;
};
void PrintTo(const CLook& l, std::ostream* os) {
  *os << "(" << l.left << ", " << l.top << ", " << l.alpha << ", " << l.xscale << ", " << l.yscale
      << ", " << l.rotate << ")";
}
CLook LookOf(const IDisplayObject& o) {
  return {o.GetLeft(), o.GetTop(), o.GetAlpha(), o.GetXScale(), o.GetYScale(), o.GetRotate()};
}
// Every block and character of the layer, ruby included, in order.
std::vector<CLook> Looks(const CTextLayer& layer) {
  std::vector<CLook> out;
  for (const auto& line : layer.GetLines()) {
    for (const auto& block : line->GetBlocks()) {
      out.push_back(LookOf(*block));
      for (const auto& c : block->GetBaseChars()) out.push_back(LookOf(*c));
      for (const auto& c : block->GetRubyChars()) out.push_back(LookOf(*c));
    }
  }
  return out;
}

// Hiding text (as sceout does) and showing it again (as scein does) gives
// back the text as it was made, whatever the effects moved, also when the
// hide or the show is cut short by the next one.
TEST_F(TextLayerTest, ShowingAfterHidingBringsTheTextBackAsItWasMade) {
  struct Case {
    const char* what;
    int32_t target;
    bool entire;
    float diff;
    uint32_t hide_ms;  // how long the hide runs before the show starts
    uint32_t show_ms;  // how long the show runs before it is checked
  };
  const Case cases[] = {
      {"alpha", kTextTweenAlpha, false, -1, 1000, 1000},
      {"alpha cut short", kTextTweenAlpha, false, -1, 50, 1000},
      {"left", kTextTweenLeft, false, 30, 1000, 1000},
      {"top", kTextTweenTop, false, -20, 1000, 1000},
      {"scale", kTextTweenXScale, false, 2, 1000, 1000},
      {"rotation", kTextTweenRotate, false, 90, 1000, 1000},
      {"whole text alpha", kTextTweenAlpha, true, -1, 1000, 1000},
      {"whole text left", kTextTweenLeft, true, 40, 1000, 1000},
      {"whole text scale", kTextTweenYScale, true, 0.5f, 1000, 1000},
  };
  uint32_t now = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto layer = MakeLayer(30);
    layer->GetProperty().alpha = 0.75f;
    layer->GetProperty().entirealpha = 0.5f;
    ASSERT_GE(layer->AddText("あい「う。"), 0);
    ASSERT_GE(layer->AddBlock("漢字", "かん"), 0);
    layer->Layout();
    const std::vector<CLook> made = Looks(*layer);
    CTextTween tween;
    tween.target = c.target;
    tween.entire = c.entire;
    tween.diff = c.diff;
    tween.time = 100;
    tween.delay = 10;
    CTextTween hide = tween;
    hide.appear = false;
    m_animation->AdvanceTweens(now);
    for (const TextTweenList& list : {TextTweenList{hide}, TextTweenList{tween}}) {
      layer->StopAppearTweensAndInvalidate();
      layer->ShowText(list, false);
      m_animation->AdvanceTweens(now);  // the effects start now
      now += list.front().appear ? c.show_ms : c.hide_ms;
      m_animation->AdvanceTweens(now);
      if (!list.front().appear && c.hide_ms >= 1000) {
        EXPECT_NE(Looks(*layer), made);
      }
    }
    EXPECT_TRUE(layer->IsAppearFinished());
    EXPECT_EQ(Looks(*layer), made);
  }
}

// A show started while the text still appears runs from the text as made,
// not from where the appear effect was stopped.
TEST_F(TextLayerTest, ShowingDuringTheAppearEffectEndsFullyShown) {
  auto layer = MakeLayer(200);
  ASSERT_GE(layer->AddText("あいう"), 0);
  layer->ShowText({FadeIn(100, 50)}, true);
  m_animation->AdvanceTweens(1000);
  m_animation->AdvanceTweens(1050);
  ASSERT_EQ(Alphas(*layer), (std::vector<float>{0.5f, 0, 0}));
  layer->StopAppearTweensAndInvalidate();
  layer->ShowText({FadeIn(100, 0)}, false);
  m_animation->AdvanceTweens(1100);
  m_animation->AdvanceTweens(1200);
  EXPECT_EQ(Alphas(*layer), (std::vector<float>{1, 1, 1}));
}

// Text added while earlier characters still appear does not make them jump
// to their end values.
TEST_F(TextLayerTest, AddingTextLeavesAppearingCharactersAlone) {
  auto layer = MakeLayer(200);
  ASSERT_GE(layer->AddText("あい"), 0);
  layer->ShowText({FadeIn(100, 0)}, true);
  m_animation->AdvanceTweens(1000);
  m_animation->AdvanceTweens(1050);
  ASSERT_GE(layer->AddText("う"), 0);
  layer->Layout();
  EXPECT_EQ(Alphas(*layer), (std::vector<float>{0.5f, 0.5f, 1}));
}

}  // namespace
}  // namespace velmora
