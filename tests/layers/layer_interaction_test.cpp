// The interaction step of picture layers with a scripted pointer: dragging
// with and without a drag area, drags started by the script, and the
// handlers held until the update pass has walked the tree.
#include "layers/layer_interaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_layers.h"

namespace velmora {
namespace {

class LayerInteractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_interaction.SetSampler([this]() { return m_pointer; });
    m_layer.SetSurface(MakeSurface(20, 20, kFormatAlpha, 0xFF000000));
    const char* names[] = {"click", "rollover", "rollout", "dragin", "drag", "dragout"};
    for (int32_t kind = 0; kind < kLayerEventCount; ++kind) {
      m_layer.SetHandler(kind,
                         [this, name = std::string(names[kind])]() { m_fired.push_back(name); });
    }
  }

  // One frame: the pointer at (x, y) in game coordinates, the left button
  // held or not (a press in this frame when it was up before), the layer hit
  // or not.
  void Frame(float x, float y, bool down, bool hit) {
    m_pointer.game = TPointF(x, y);
    m_pointer.hit = TPointF(x + 0.5f, y + 0.5f);
    m_pointer.down_edge = down && !m_pointer.down;
    m_pointer.decide = m_pointer.down_edge;
    m_pointer.down = down;
    m_interaction.BeginPass();
    m_state.Step(m_layer, m_interaction, hit);
    m_interaction.EndPass();
  }

  CPointerSample m_pointer;
  CLayerInteraction m_interaction;
  CFakePicture m_layer;
  CLayerPointerState m_state;
  std::vector<std::string> m_fired;
};

TEST_F(LayerInteractionTest, PressOnADraggableLayerDragsInsteadOfClicking) {
  m_layer.SetDraggable(true);
  m_layer.SetLeft(50);
  m_layer.SetTop(40);
  Frame(55, 45, true, true);  // press: dragin (and rollover, the pointer came in)
  Frame(60, 47, true, true);  // held and moved: drag
  Frame(70, 50, true, true);
  Frame(72, 50, false, true);  // released: the last move, then dragout
  Frame(72, 50, false, true);  // idle again
  EXPECT_EQ(m_fired, (std::vector<std::string>{"rollover", "dragin", "drag", "drag", "dragout"}));
  EXPECT_FALSE(m_state.IsDragging());
  EXPECT_EQ(m_layer.GetLeft(), 67);
  EXPECT_EQ(m_layer.GetTop(), 45);
}

TEST_F(LayerInteractionTest, DragAreaBoundsTheLayersCorner) {
  struct Case {
    const char* what;
    float x1, y1, x2, y2;  // the corners as lyprop's dragarea gives them
    float to_x, to_y;      // where the pointer goes from (60, 60)
    float left, top;       // where the layer (from (50, 50)) ends
  };
  const Case cases[] = {
      {"four zeros: no bounds", 0, 0, 0, 0, -40, 400, -50, 390},
      {"past the right and the top", 100, 100, 300, 200, 900, -50, 300, 100},
      {"past the left and the bottom", 100, 100, 300, 200, 0, 900, 100, 200},
      {"inside the area", 0, 0, 300, 200, 110, 70, 100, 60},
      {"an area of one point pins the layer", 150, 150, 150, 150, 0, 0, 150, 150},
      {"swapped corners pin it to the second", 300, 200, 100, 100, 900, 900, 100, 100},
  };
  for (const Case& c : cases) {
    CFakePicture layer;
    CLayerPointerState state;
    layer.SetDraggable(true);
    layer.SetLeft(50);
    layer.SetTop(50);
    layer.SetDragArea(TRectF::FromCorners(c.x1, c.y1, c.x2, c.y2));
    m_pointer = CPointerSample();
    m_pointer.game = TPointF(60, 60);
    m_pointer.down = true;
    m_pointer.down_edge = true;
    m_interaction.BeginPass();
    state.Step(layer, m_interaction, true);
    m_interaction.EndPass();
    ASSERT_TRUE(state.IsDragging()) << c.what;
    m_pointer.down_edge = false;
    m_pointer.game = TPointF(c.to_x, c.to_y);
    m_interaction.BeginPass();
    state.Step(layer, m_interaction, true);
    m_interaction.EndPass();
    EXPECT_EQ(layer.GetLeft(), c.left) << c.what;
    EXPECT_EQ(layer.GetTop(), c.top) << c.what;
  }
}

TEST_F(LayerInteractionTest, ScriptDragWithTheButtonUpEndsOnTheNextFrame) {
  m_layer.SetDraggable(true);
  m_pointer.hit = m_pointer.game = TPointF(5, 5);
  // Outside the update pass the handler runs at once.
  m_state.BeginDrag(m_layer, m_interaction);
  EXPECT_EQ(m_fired, std::vector<std::string>{"dragin"});
  EXPECT_TRUE(m_state.IsDragging());
  // The next frame reads the pointer afresh: it moved by (10, 20).
  Frame(15, 25, false, false);
  EXPECT_EQ(m_fired, (std::vector<std::string>{"dragin", "dragout"}));
  EXPECT_FALSE(m_state.IsDragging());
  EXPECT_EQ(m_layer.GetLeft(), 10);
  EXPECT_EQ(m_layer.GetTop(), 20);

  // A layer that is not draggable (or locked) starts nothing.
  m_fired.clear();
  m_layer.SetDraggable(false);
  m_state.BeginDrag(m_layer, m_interaction);
  Frame(5, 5, true, true);
  EXPECT_EQ(m_fired, (std::vector<std::string>{"click", "rollover"}));
}

TEST_F(LayerInteractionTest, HandlersFiredInThePassRunAfterItAndMarksLastOneFrame) {
  std::vector<std::string> log;
  m_interaction.BeginPass();
  m_interaction.Fire([&]() { log.push_back("upper"); });
  m_interaction.Fire([&]() { log.push_back("lower"); });
  m_interaction.Fire(nullptr);
  EXPECT_TRUE(log.empty());
  // Only the first non-penetrating click and rollover of a frame count.
  EXPECT_TRUE(m_interaction.Claim(kLayerEventClick));
  EXPECT_FALSE(m_interaction.Claim(kLayerEventClick));
  EXPECT_TRUE(m_interaction.Claim(kLayerEventRollover));
  EXPECT_TRUE(m_interaction.Claim(kLayerEventDrag));
  m_interaction.EndPass();
  EXPECT_EQ(log, (std::vector<std::string>{"upper", "lower"}));
  EXPECT_TRUE(m_interaction.Claim(kLayerEventClick));
  EXPECT_TRUE(m_interaction.Claim(kLayerEventRollover));
}

}  // namespace
}  // namespace velmora
