// Layer properties from their text forms, the animation timeline and the
// pixel operations.

#include "layers/layer_properties.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_layers.h"
#include "layers/animation_layer.h"
#include "layers/pixel_operations.h"
#include "layers/velmora_layer.h"

namespace velmora {
namespace {

// Each case sends one name and text through the check and then the apply step on a fresh object,
// so no case depends on another. The texts show the units: alpha 128 becomes 128/255, xscale and
// yscale are percents (50 gives 0.5, 250 gives 2.5), rotate 370 wraps to 10, "12px" reads its
// leading 12, a clip needs all four numbers or stays empty, and an unknown layermode such as
// lighten falls back to normal.
TEST(LayerPropertiesTest, EveryPropertyConvertsItsText) {
  struct Case {
    std::string name;
    std::string value;
    std::function<bool(const IDisplayObject&)> check;
  };
  const std::vector<Case> cases = {
      {"left", "12.5", [](auto& o) { return o.GetLeft() == 12.5f; }},
      {"left", "12px", [](auto& o) { return o.GetLeft() == 12; }},
      {"top", "-3", [](auto& o) { return o.GetTop() == -3; }},
      {"alpha", "128", [](auto& o) { return o.GetAlpha() == 128.0f / 255; }},
      {"anchorx", "20", [](auto& o) { return o.GetAnchorX() == 20; }},
      {"anchory", "7", [](auto& o) { return o.GetAnchorY() == 7; }},
      {"xscale", "50", [](auto& o) { return o.GetXScale() == 0.5f; }},
      {"yscale", "250", [](auto& o) { return o.GetYScale() == 2.5f; }},
      {"rotate", "370", [](auto& o) { return o.GetRotate() == 10; }},
      {"reversex", "abc", [](auto& o) { return o.GetReverseX(); }},
      {"reversey", "0", [](auto& o) { return !o.GetReverseY(); }},
      {"clip", "1,2,30,40", [](auto& o) { return o.GetClip() == TRectF(1, 2, 30, 40); }},
      {"clip", "1,2,30", [](auto& o) { return o.GetClip() == TRectF(); }},
      {"layermode", "add", [](auto& o) { return o.GetLayerMode() == kLayerModeAdd; }},
      {"layermode", "screen", [](auto& o) { return o.GetLayerMode() == kLayerModeScreen; }},
      {"layermode", "multiply", [](auto& o) { return o.GetLayerMode() == kLayerModeMultiply; }},
      {"layermode", "lighten", [](auto& o) { return o.GetLayerMode() == kLayerModeNormal; }},
      {"negative", "1", [](auto& o) { return o.GetNegative(); }},
      {"grayscale", "2", [](auto& o) { return o.GetGrayscale(); }},
      {"colormultiply", "FF8000", [](auto& o) { return o.GetColorMultiply() == 0xFF8000u; }},
      {"colormultiply", "0x00ff00", [](auto& o) { return o.GetColorMultiply() == 0x00FF00u; }},
      {"visible", "0", [](auto& o) { return !o.GetVisible(); }},
  };
  for (const Case& c : cases) {
    CDisplayObject o;
    CParameterMap parameters{{c.name, c.value}};
    // An empty string from the check means this text drew no warning. The name=value pair labels
    // any failure.
    EXPECT_EQ(CheckLayerProperties(parameters), "") << c.name << "=" << c.value;
    ApplyLayerProperties(parameters, o);
    EXPECT_TRUE(c.check(o)) << c.name << "=" << c.value;
  }
}

// Each case has at least one value with no usable number. That value draws a warning and reads as
// 0, and the other values in the same map are still applied. Overflowing or infinite texts count
// too, as "1e40" for xscale and "inf" for rotate show. Inside a clip only the bad component turns
// to 0, so "1,2,x,4" gives 1, 2, 0, 4.
TEST(LayerPropertiesTest, ValuesWithoutDigitsReadAsZeroWithAWarning) {
  struct Case {
    CParameterMap parameters;
    std::function<bool(const IDisplayObject&)> check;
  };
  const std::vector<Case> cases = {
      {{{"left", "abc"}, {"top", "50"}},
       [](auto& o) { return o.GetLeft() == 0 && o.GetTop() == 50; }},
      {{{"alpha", ""}}, [](auto& o) { return o.GetAlpha() == 0; }},
      {{{"rotate", "inf"}}, [](auto& o) { return o.GetRotate() == 0; }},
      {{{"xscale", "1e40"}}, [](auto& o) { return o.GetXScale() == 0; }},
      {{{"clip", "1,2,x,4"}}, [](auto& o) { return o.GetClip() == TRectF(1, 2, 0, 4); }},
      {{{"colormultiply", "zz"}, {"alpha", "128"}},
       [](auto& o) { return o.GetColorMultiply() == 0 && o.GetAlpha() == 128.0f / 255; }},
  };
  for (const Case& c : cases) {
    CDisplayObject o;
    // Left 5, rotate 5 and xscale 2 are set first, so a result of 0 shows the text was read as
    // zero and not just left at a default.
    o.SetLeft(5);
    o.SetRotate(5);
    o.SetXScale(2);
    // The first key of the map only labels a failure. Every case must get a non-empty warning from
    // the check.
    EXPECT_NE(CheckLayerProperties(c.parameters), "") << c.parameters.begin()->first;
    ApplyLayerProperties(c.parameters, o);
    EXPECT_TRUE(c.check(o)) << c.parameters.begin()->first;
  }
  // Texts that are not numbers where none is read give no warning.
  EXPECT_EQ(CheckLayerProperties({{"clip", "a,b"}, {"layermode", "x"}, {"id", "q"}}), "");
}

// Six hex digits, with or without 0x, get a full alpha and count as opaque. Eight digits are read
// as the whole ARGB value and do not count as opaque. A short text such as "ff" is read as the
// plain value 0xFF, with alpha 0 and not opaque.
TEST(LayerPropertiesTest, ColoursAreRgbOrFullArgb) {
  struct Case {
    std::string text;
    uint32_t argb;
    bool opaque;
  };
  for (const Case& c : std::vector<Case>{{"FF0000", 0xFFFF0000, true},
                                         {"0x00ff00", 0xFF00FF00, true},
                                         {"80FF0000", 0x80FF0000, false},
                                         {"0x80FF0000", 0x80FF0000, false},
                                         {"ff", 0xFF, false}}) {
    uint32_t argb = 0;
    bool opaque = false;
    // ASSERT ends the test at the first text that fails to parse, since argb and opaque would then
    // hold nothing to compare.
    ASSERT_TRUE(ParseLayerColor(c.text, argb, opaque)) << c.text;
    EXPECT_EQ(argb, c.argb) << c.text;
    EXPECT_EQ(opaque, c.opaque) << c.text;
  }
  uint32_t argb = 0;
  bool opaque = false;
  // A colour given by name is refused.
  EXPECT_FALSE(ParseLayerColor("red", argb, opaque));
}

// The clock lambda reads now by reference, so each assignment to now moves the animation's time.
// Frames start at 0 and 100, with a null at 200, and the steps show a cycle of 200: 1200 shows
// frame1 again, and 1350, which is 150 into the second pass, shows frame2. With SetLoops(1) the
// second pass is the last, so from 1400 on frame2 stays and HasNextFrame turns false.
TEST(AnimationLayerTest, FramesFollowTheClockAndLoop) {
  uint32_t now = 1000;
  auto frame1 = std::make_shared<CDisplayObject>();
  auto frame2 = std::make_shared<CDisplayObject>();
  CAnimationLayer animation([&] { return now; });
  animation.ResetFrames(frame1);
  animation.SetFrame(100, frame2);
  animation.SetFrame(200, nullptr);
  animation.SetLoops(1);
  EXPECT_TRUE(animation.HasNextFrame());
  struct Step {
    uint32_t at;
    DisplayObjectPtr shown;
  };
  for (const Step& step : std::vector<Step>{{1000, frame1},
                                           {1099, frame1},
                                           {1100, frame2},
                                           {1199, frame2},
                                           {1200, frame1},
                                           {1350, frame2},
                                           {1400, frame2},
                                           {5000, frame2}}) {
    now = step.at;
    // Times count from 1000, where the clock stood when the frames were set and at the first
    // Advance. So 1100 is offset 100, the first time frame2 shows.
    animation.Advance();
    EXPECT_EQ(animation.GetCurrentFrame(), step.shown) << step.at;
  }
  EXPECT_FALSE(animation.HasNextFrame());

  // Endless loops survive a long pause without walking forever.
  animation.ResetFrames(frame1);
  animation.SetFrame(100, frame2);
  animation.SetFrame(200, nullptr);
  // No loop count is set after this ResetFrames. The clock jumps from 0 to 4000000150, which is
  // 20000000 full cycles of 200 plus 150, so frame2 is the expected frame.
  now = 0;
  animation.Advance();
  now = 4000000150u;
  animation.Advance();
  EXPECT_EQ(animation.GetCurrentFrame(), frame2);
}

// Bytes run blue, green, red, alpha. In the add case below, the colour's red 0x10 lands in the
// third byte.
std::vector<uint8_t> Pixel(uint8_t b, uint8_t g, uint8_t r, uint8_t a) { return {b, g, r, a}; }

// Negative takes 255 minus each colour byte and keeps alpha. Gray turns pure red into 76 in each
// channel. Add clamps per byte: blue 250 + 0x30 gives 255, green 10 + 0x20 gives 42, and alpha 0 +
// 0xFF gives 255. Multiply by white turns 255 into 254, so the product is scaled by 256, not 255,
// and multiply keeps alpha (1 stays 1). An unknown mode name changes nothing.
TEST(PixelOperationTest, PerPixelModes) {
  struct Case {
    std::string mode;
    uint32_t color;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
  };
  const std::vector<Case> cases = {
      {"negative", 0, Pixel(0, 100, 255, 7), Pixel(255, 155, 0, 7)},
      {"gray", 0, Pixel(0, 0, 255, 9), Pixel(76, 76, 76, 9)},
      {"sepia", 0, Pixel(255, 255, 255, 255), Pixel(144, 199, 239, 255)},
      {"add", 0xFF102030, Pixel(250, 10, 0, 0), Pixel(255, 42, 16, 255)},
      {"multiply", 0xFFFFFFFF, Pixel(255, 255, 255, 100), Pixel(254, 254, 254, 100)},
      {"multiply", 0xFF800000, Pixel(200, 200, 200, 1), Pixel(0, 0, 100, 1)},
      {"unknown", 0, Pixel(1, 2, 3, 4), Pixel(1, 2, 3, 4)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels = c.in;
    // The view holds one pixel: data, width 1, height 1, 4 bytes per row, and the format.
    CPixelView view{pixels.data(), 1, 1, 4, kFormatAlpha};
    ApplyPixelOperation(ParsePixelOperation(c.mode), c.color, view);
    EXPECT_EQ(pixels, c.out) << c.mode;
  }
  std::vector<uint8_t> grey{9};
  CPixelView view{grey.data(), 1, 1, 1, kFormatGrey};
  ApplyPixelOperation(EPixelOperation::kNegative, 0, view);
  EXPECT_EQ(grey[0], 9) << "one-byte images are left alone";
}

// Alpha onto opaque mixes by the source alpha 128: blue and green each come out at 127, red 100
// stays 100, and the target keeps alpha 255. Opaque sources are copied as they are. Onto an alpha
// target, an opaque source's alpha byte becomes 255 even when it was 0. Onto a fully transparent
// target, an alpha source is copied with its own alpha.
TEST(PixelOperationTest, BlendByFormatsAndClipped) {
  struct Case {
    std::string name;
    int32_t image_format;
    int32_t target_format;
    std::vector<uint8_t> image;
    std::vector<uint8_t> target;
    std::vector<uint8_t> out;
  };
  const std::vector<Case> cases = {
      {"opaque onto opaque", kFormatOpaque, kFormatOpaque, Pixel(1, 2, 3, 4),
       Pixel(9, 9, 9, 255), Pixel(1, 2, 3, 4)},
      {"alpha onto opaque", kFormatAlpha, kFormatOpaque, Pixel(255, 0, 100, 128),
       Pixel(0, 255, 100, 255), Pixel(127, 127, 100, 255)},
      {"transparent onto opaque", kFormatAlpha, kFormatOpaque, Pixel(255, 0, 0, 0),
       Pixel(5, 5, 5, 255), Pixel(5, 5, 5, 255)},
      {"opaque onto alpha", kFormatOpaque, kFormatAlpha, Pixel(1, 2, 3, 0), Pixel(9, 9, 9, 0),
       Pixel(1, 2, 3, 255)},
      {"alpha onto transparent", kFormatAlpha, kFormatAlpha, Pixel(200, 100, 50, 128),
       Pixel(9, 9, 9, 0), Pixel(200, 100, 50, 128)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = c.image;
    std::vector<uint8_t> target = c.target;
    CPixelView image_view{image.data(), 1, 1, 4, c.image_format};
    CPixelView target_view{target.data(), 1, 1, 4, c.target_format};
    BlendPixels(image_view, 0, 0, target_view);
    EXPECT_EQ(target, c.out) << c.name;
  }
  // Clipped to the target on every side.
  std::vector<uint8_t> image(3 * 3 * 4, 7);
  std::vector<uint8_t> target(2 * 2 * 4, 0);
  // Rows are 12 bytes for 3 pixels and 8 bytes for 2. Placed at (1, -2), the 3 by 3 image covers x
  // 1 to 3 and y -2 to 0. So only target pixel (1, 0), bytes 4 to 7, is written, and all four
  // bytes become 7 because opaque onto opaque copies.
  CPixelView image_view{image.data(), 3, 3, 12, kFormatOpaque};
  CPixelView target_view{target.data(), 2, 2, 8, kFormatOpaque};
  BlendPixels(image_view, 1, -2, target_view);
  EXPECT_EQ(target, (std::vector<uint8_t>{0, 0, 0, 0, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Nothing overlaps here, and the test only needs the call to return.
  BlendPixels(image_view, -100, 100000, target_view);  // wholly outside
}

// Wraps a fake picture holding the given surface in a layer. It uses the fixture's factory and
// image store, so a test can preload images by name and read their bind counts.
class EditPixelsTest : public ::testing::Test {
 protected:
  VelmoraLayerPtr PictureOf(SurfacePtr surface) {
    auto picture = std::make_shared<CFakePicture>();
    picture->SetSurface(std::move(surface));
    return std::make_shared<CVelmoraLayer>(m_factory, m_images, picture, true);
  }
  std::shared_ptr<CFakeFactory> m_factory = std::make_shared<CFakeFactory>();
  std::shared_ptr<CFakeImages> m_images = std::make_shared<CFakeImages>();
};

// Both layers start on the same cached surface from Bind. The gray edit gives a a new surface, so
// b still reads red; 0x4C is 76, the gray of pure red seen above. A surface the layer already owns
// is edited where it lies, so the pointer stays the same.
TEST_F(EditPixelsTest, CachedImagesAreCopiedBeforeTheEdit) {
  m_images->images["bg"] = MakeSurface(2, 2, kFormatOpaque, 0xFFFF0000);
  SurfacePtr cached = m_images->Bind("bg");
  VelmoraLayerPtr a = PictureOf(cached);
  VelmoraLayerPtr b = PictureOf(cached);
  EXPECT_EQ(a->EditPixels({{"mode", "gray"}}), "");
  EXPECT_NE(a->GetSurface(), cached);
  EXPECT_EQ(PixelAt(a->GetSurface(), 0, 0), 0xFF4C4C4Cu);
  EXPECT_EQ(PixelAt(b->GetSurface(), 0, 0), 0xFFFF0000u) << "the other layer is unchanged";
  // A private image is edited in place.
  SurfacePtr mine = a->GetSurface();
  EXPECT_EQ(a->EditPixels({{"mode", "negative"}}), "");
  EXPECT_EQ(a->GetSurface(), mine);
}

// Each failure returns its message instead of an empty string. The blend stamp is a 1 by 1 blue
// image put at left 1, so only pixel (1, 0) changes, and its bind count goes back to 0 after the
// edit. An unreadable stamp gives a message containing "economize".
TEST_F(EditPixelsTest, Errors) {
  VelmoraLayerPtr empty = PictureOf(nullptr);
  EXPECT_EQ(empty->EditPixels({{"mode", "gray"}}), "このレイヤーにはサーフェイスがありません。");
  auto locked = std::make_shared<CUnreadableSurface>();
  locked->Create(1, 1, kFormatOpaque, 0);
  EXPECT_EQ(PictureOf(locked)->EditPixels({{"mode", "gray"}}),
            "このレイヤーはピクセル操作できません。");
  VelmoraLayerPtr layer = PictureOf(MakeSurface(2, 2, kFormatOpaque, 0xFF000000));
  EXPECT_EQ(layer->EditPixels({{"mode", "blend"}, {"file", "none"}}),
            "指定されたファイルは見つからないか、非対応形式です。");
  m_images->images["stamp"] = MakeSurface(1, 1, kFormatOpaque, 0xFF0000FF);
  EXPECT_EQ(layer->EditPixels({{"mode", "blend"}, {"file", "stamp"}, {"left", "1"}}), "");
  EXPECT_EQ(PixelAt(layer->GetSurface(), 1, 0), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(layer->GetSurface(), 0, 0), 0xFF000000u);
  EXPECT_EQ(m_images->binds["stamp"], 0) << "bound and released";
  auto unreadable = std::make_shared<CUnreadableSurface>();
  unreadable->Create(1, 1, kFormatOpaque, 0);
  m_images->images["stamp"] = unreadable;
  EXPECT_NE(layer->EditPixels({{"mode", "blend"}, {"file", "stamp"}}).find("economize"),
            std::string::npos);

  // Animations check every frame.
  auto animation = std::make_shared<CAnimationLayer>(nullptr);
  auto good = std::make_shared<CFakePicture>();
  good->SetSurface(MakeSurface(1, 1, kFormatOpaque, 0xFF000000));
  // The first frame has a surface and the frame at 100 has none. The negative runs on frame one,
  // turning 0xFF000000 into 0xFFFFFFFF with alpha kept, and then stops with the frame message. A
  // wrapper built with no layer gives the no-surface message.
  animation->ResetFrames(good);
  animation->SetFrame(100, std::make_shared<CFakePicture>());
  CVelmoraLayer wrapper(m_factory, m_images, animation, false);
  EXPECT_EQ(wrapper.EditPixels({{"mode", "negative"}}),
            "このアニメーションレイヤーにはサーフェイスが含まれていないフレームがあります。");
  EXPECT_EQ(PixelAt(good->GetSurface(), 0, 0), 0xFFFFFFFFu) << "earlier frames keep changes";
  CVelmoraLayer container(m_factory, m_images);
  EXPECT_EQ(container.EditPixels({{"mode", "gray"}}), "このレイヤーにはサーフェイスがありません。");
}

}  // namespace
}  // namespace velmora
