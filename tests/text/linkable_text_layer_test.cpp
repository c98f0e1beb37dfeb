/*
 * Tests links in a message layer: which characters a link holds, when links open and close, what a
 * click does, and how hovered links pulse or change colour. Helpers walk the layer's lines and
 * blocks to collect characters and read a link's character indices. They also place the test
 * pointer on a character's screen centre and run one fixture frame. A click lasts only that frame,
 * because Frame resets the pointer's click flag. Clock times are set by hand, so the pulse alpha
 * can be checked at fixed moments.
 */
#include "text/linkable_text_layer.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "link_fixture.h"

namespace velmora {
namespace {

using CLinkChar = CLinkableTextLayer::CLinkableOneChar;

// Every character of the layer in reading order.
std::vector<std::shared_ptr<CLinkChar>> Chars(const CLinkableTextLayer& layer) {
  std::vector<std::shared_ptr<CLinkChar>> out;
  for (const auto& line : layer.GetLines()) {
    for (const auto& block : line->GetBlocks()) {
      // Within each block the ruby characters are collected before the base characters.
      for (const auto& c : block->GetRubyChars()) {
        out.push_back(std::dynamic_pointer_cast<CLinkChar>(c));
      }
      for (const auto& c : block->GetBaseChars()) {
        out.push_back(std::dynamic_pointer_cast<CLinkChar>(c));
      }
    }
  }
  return out;
}

std::vector<int32_t> LinkIndices(const CLinkableTextLayer::COneLink& link) {
  std::vector<int32_t> out;
  for (const auto& weak : link.GetChars()) {
    // Characters that have already been released are skipped, so only live characters give an
    // index.
    if (auto c = weak.lock()) out.push_back(c->GetIndex());
  }
  return out;
}

// The centre of a character on the screen (after an update pass).
TPointF CentreOf(const CLinkChar& c) {
  // Maps the point half the advance across and half the height down, in the character's own
  // coordinates, through its world matrix.
  return c.GetWorldMatrix().Apply(c.GetAdvance() / 2, c.GetHeight() / 2);
}

class LinkTest : public LinkLayerTest {
 protected:
  void SetUp() override { m_layer = MakeLayer(); }
  // The action keeps a reference to the counter, so it must only run while the test's local
  // variable is alive.
  CLinkableTextLayer::Action Count(int& counter) {
    return [&counter] { ++counter; };
  }
  // Places the pointer over character `index`, clicking when asked, and
  // runs one frame.
  void PointAt(int32_t index, bool click, uint32_t now) {
    // If no character has this index, the pointer stays where it was before.
    for (const auto& c : Chars(*m_layer)) {
      if (c->GetIndex() == index) m_pointer->position = CentreOf(*c);
    }
    m_pointer->clicked = click;
    Frame(*m_layer, now);
  }
  void PointAway(uint32_t now) {
    // A point above and to the left of every character, so nothing is hovered.
    m_pointer->position = TPointF(-100, -100);
    Frame(*m_layer, now);
  }

  std::shared_ptr<CLinkableTextLayer> m_layer;
};

// "ab" takes indices 0 and 1, the link's "cd" takes 2 and 3, and "ef" takes 4 and 5.
TEST_F(LinkTest, ALinkHoldsTheCharactersPlacedWhileItIsOpen) {
  int clicks = 0;
  m_layer->AddText("ab");
  m_layer->BeginLink(Count(clicks));
  m_layer->AddText("cd");
  m_layer->EndLink();
  m_layer->AddText("ef");
  ASSERT_EQ(m_layer->GetLinks().size(), 1u);
  // Only the linked characters get an overlay and are enabled, which makes them clickable.
  EXPECT_EQ(LinkIndices(*m_layer->GetLinks()[0]), (std::vector<int32_t>{2, 3}));
  for (const auto& c : Chars(*m_layer)) {
    const bool linked = c->GetIndex() == 2 || c->GetIndex() == 3;
    EXPECT_EQ(c->GetOverlay() != nullptr, linked) << c->GetIndex();
    EXPECT_EQ(c->IsEnabled(), linked) << c->GetIndex();
  }
}

TEST_F(LinkTest, ALinkThatWrapsKeepsEachCharacterOnce) {
  int clicks = 0;
  m_layer->AddText("123456");
  m_layer->BeginLink(Count(clicks));
  // Ten characters fit a line: this link runs onto the second line, and the
  // closing bracket pulls its neighbour down with it.
  m_layer->AddText("7890(12)");
  m_layer->EndLink();
  ASSERT_GE(m_layer->GetLines().size(), 2u);
  const std::vector<int32_t> indices = LinkIndices(*m_layer->GetLinks()[0]);

  // A duplicate index would make the set smaller than the list. A character that a line break
  // moves down must still be recorded only once.
  EXPECT_EQ(std::set<int32_t>(indices.begin(), indices.end()).size(), indices.size());
  EXPECT_EQ(std::set<int32_t>(indices.begin(), indices.end()),
            (std::set<int32_t>{6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST_F(LinkTest, LayoutClosesAnOpenLinkAndBeginLinkEndsThePreviousOne) {
  int first = 0;
  int second = 0;
  m_layer->BeginLink(Count(first));
  m_layer->AddText("ab");
  m_layer->BeginLink(Count(second));  // ends the first
  m_layer->AddText("cd");
  // Layout closes the second link, so the "ef" added afterwards (indices 4 and 5) belongs to no
  // link.
  m_layer->Layout();
  EXPECT_FALSE(m_layer->IsLinkOpen());
  m_layer->AddText("ef");  // plain
  ASSERT_EQ(m_layer->GetLinks().size(), 2u);
  EXPECT_EQ(LinkIndices(*m_layer->GetLinks()[0]), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(LinkIndices(*m_layer->GetLinks()[1]), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(Chars(*m_layer).back()->GetOverlay(), nullptr);
}

TEST_F(LinkTest, ClearingTheTextDropsTheLinks) {
  int clicks = 0;
  m_layer->BeginLink(Count(clicks));
  m_layer->AddText("ab");
  // An empty tween list clears the text without effects, and the open link is closed as well.
  m_layer->ClearText(TextTweenList{});
  EXPECT_TRUE(m_layer->GetLinks().empty());
  EXPECT_FALSE(m_layer->IsLinkOpen());
  m_layer->AddText("cd");
  EXPECT_EQ(Chars(*m_layer)[0]->GetOverlay(), nullptr);
}

TEST_F(LinkTest, AClickRunsTheActionOnceAndDisablesEveryLinkUntilEnabled) {
  int first = 0;
  int second = 0;
  m_layer->BeginLink(Count(first));
  m_layer->AddText("ab");
  m_layer->EndLink();
  m_layer->AddText("--");
  m_layer->BeginLink(Count(second));
  m_layer->AddText("cd");
  m_layer->EndLink();
  m_layer->ShowText({}, false);
  Frame(*m_layer, 0);

  // The layout is "ab" at 0–1, "--" at 2–3 and "cd" at 4–5, with each click landing in its own
  // frame.
  PointAt(4, false, 16);  // hovering alone does not click
  EXPECT_EQ(second, 0);
  PointAt(2, true, 32);  // a click on plain text does nothing
  EXPECT_EQ(first + second, 0);
  PointAt(5, true, 48);
  EXPECT_EQ(second, 1);
  // A click on the second link disables the first link's characters too.
  for (const auto& c : Chars(*m_layer)) EXPECT_FALSE(c->IsEnabled()) << c->GetIndex();

  PointAt(0, true, 64);
  PointAt(5, true, 80);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  // Only this call makes the links respond to clicks again.
  m_layer->EnableLinks();
  PointAt(0, true, 96);
  EXPECT_EQ(first, 1);
}

TEST_F(LinkTest, AnActionMayClearTheLayer) {
  // The action clears the layer during the update pass that handles the click. The frame at 32
  // then checks that updating the cleared layer still works.
  m_layer->BeginLink([this] { m_layer->ClearText(); });
  m_layer->AddText("ab");
  m_layer->ShowText({}, false);
  Frame(*m_layer, 0);
  PointAt(1, true, 16);
  EXPECT_TRUE(m_layer->GetLinks().empty());
  Frame(*m_layer, 32);
}

TEST_F(LinkTest, APulseRisesWhileHoveredAndSettlesAtZeroAfterwards) {
  int clicks = 0;
  m_layer->BeginLink(Count(clicks));
  m_layer->AddText("ab");
  m_layer->ShowText({}, false);
  Frame(*m_layer, 0);
  const auto chars = Chars(*m_layer);
  // Hovering one character of the link starts a pulse tween for each of the link's characters.
  PointAt(0, false, 990);
  // Every character of the link pulses, not only the one under the pointer.
  for (const auto& c : chars) EXPECT_NE(c->GetHoverState(), 0);
  Frame(*m_layer, 1000);  // a tween starts with the frame after it was made
  Frame(*m_layer, 1250);
  for (const auto& c : chars) EXPECT_NEAR(c->GetOverlay()->GetAlpha(), 0.25f, 0.02f);
  Frame(*m_layer, 1750);  // on the way back down
  EXPECT_NEAR(chars[0]->GetOverlay()->GetAlpha(), 0.25f, 0.02f);
  Frame(*m_layer, 2100);  // rising again
  EXPECT_NEAR(chars[0]->GetOverlay()->GetAlpha(), 0.1f, 0.02f);

  // The pointer leaves while the pulse is still rising, so the pulse completes one fall to zero
  // before its tween is removed. The frames up to 3200 give it time to do so.
  PointAway(2200);  // rising: one more run back down
  for (uint32_t t = 2300; t <= 3200; t += 100) Frame(*m_layer, t);
  for (const auto& c : chars) {
    EXPECT_EQ(c->GetOverlay()->GetAlpha(), 0.0f);
    // For a pulsing link the hover state is the key under which the registry holds the tween, and
    // that key is gone once the pulse settles.
    EXPECT_FALSE(m_animation->GetTweens().Contains(c->GetHoverState()));
  }
}

TEST_F(LinkTest, AColourLinkShowsItsColoursWhileHoveredAndKeepsThemOnceClicked) {
  int clicks = 0;
  m_layer->BeginLink(Count(clicks), {0xFF0000});
  // One given colour is padded with zeros to three entries.
  EXPECT_EQ(m_layer->GetLinkColours(), (std::vector<uint32_t>{0xFF0000, 0, 0}));
  m_layer->AddText("ab");
  m_layer->ShowText({}, false);
  Frame(*m_layer, 0);
  const auto chars = Chars(*m_layer);
  ASSERT_NE(chars[0]->GetOverlay(), nullptr);
  // For a colour link the hover state is 0 when idle and 1 when hovered.
  EXPECT_EQ(chars[0]->GetHoverState(), 0);
  PointAt(1, false, 16);
  EXPECT_EQ(chars[0]->GetHoverState(), 1);
  PointAway(32);
  EXPECT_EQ(chars[0]->GetHoverState(), 0);
  PointAt(1, false, 48);
  PointAt(1, true, 64);
  EXPECT_EQ(clicks, 1);
  PointAway(80);
  // After a click the hovered colours stay on even when the pointer leaves.
  EXPECT_EQ(chars[0]->GetHoverState(), 1);
}

}  // namespace
}  // namespace velmora
