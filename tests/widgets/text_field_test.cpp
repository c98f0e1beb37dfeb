// The ime field on its own: what reaches its variable while the player
// types, and when Return ends it.
#include "widgets/text_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/key_codes.h"

namespace velmora {
namespace {

constexpr uint32_t kMade = 5000;

class TextFieldTest : public ::testing::Test {
 protected:
  TextFieldTest() : m_field(nullptr, [this](SurfacePtr picture, int32_t x, int32_t y) {
    m_shown = picture != nullptr;
    m_x = x;
    m_y = y;
  }, kMade) {
    m_field.SetChangeHandler([this](const std::string& text) { m_changes.push_back(text); });
    m_field.SetFinishHandler([this] { ++m_finished; });
  }

  CTextField m_field;
  std::vector<std::string> m_changes;
  int32_t m_finished = 0;
  bool m_shown = false;
  int32_t m_x = 0;
  int32_t m_y = 0;
};

// Every edit is in the variable at once, not one character late.
TEST_F(TextFieldTest, TheVariableFollowsEveryEdit) {
  m_field.Place({100, 50, 300, 24}, "名");
  EXPECT_TRUE(m_shown);
  EXPECT_EQ(m_x, 100);
  EXPECT_EQ(m_y, 50);
  m_field.OnText("a");
  m_field.OnComposition("か");
  m_field.OnText("b");
  m_field.OnKey(kKeyBackSpace, kMade);
  m_field.OnKey(kKeyHome, kMade);
  m_field.OnKey(kKeyDelete, kMade);
  EXPECT_EQ(m_changes, (std::vector<std::string>{"名a", "名ab", "名a", "名a", "a"}));
}

TEST_F(TextFieldTest, ReturnEndsItAfterTheGuard) {
  m_field.Place({0, 0, 100, 20}, "");
  m_field.OnText("x");
  m_field.OnKey(kKeyEnter, kMade + 200);
  m_field.OnKey(kKeyEnter, kMade + CTextField::kFinishGuard);
  EXPECT_EQ(m_finished, 0);
  EXPECT_FALSE(m_field.IsFinished());
  m_field.OnKey(kKeyEnter, kMade + CTextField::kFinishGuard + 1);
  EXPECT_EQ(m_finished, 1);
  EXPECT_EQ(m_changes.back(), "x");
  // A finished field takes nothing more.
  m_field.OnText("y");
  m_field.OnKey(kKeyEnter, kMade + 5000);
  EXPECT_EQ(m_finished, 1);
  EXPECT_EQ(m_field.GetText(), "x");
}

// A later Place moves the field and keeps its text unless it brings one.
TEST_F(TextFieldTest, PlacingAgainKeepsTheText) {
  m_field.Place({0, 0, 100, 20}, "abc");
  m_field.Place({10, 20, 200, 40}, "");
  EXPECT_EQ(m_field.GetText(), "abc");
  EXPECT_EQ(m_x, 10);
  // An empty rectangle shows nothing.
  m_field.Place({10, 20, 0, 40}, "");
  EXPECT_FALSE(m_shown);
}

}  // namespace
}  // namespace velmora
