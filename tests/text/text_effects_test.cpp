// Per-character appear and clear effects through the tween registry.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmora
