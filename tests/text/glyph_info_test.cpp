/*
 * Checks how CGlyphInfo takes a glyph tag: "layer" and "rplayer" switch the ordinary and page
 * glyph on and a missing one switches it off while its path stays, and "layer" alone also sets the
 * page glyph to the same path and position. Positions change only for the coordinates given, and
 * homing is on for any value but "0" and unchanged when absent. The saved forms of CGlyphInfo and
 * CIconInfo must read back equal, and an object holding only keys 2 and 4 leaves every other field
 * at its default.
 */
#include "text/glyph_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/serializer.h"
#include "script/script_block.h"

namespace velmora {
namespace {

CScriptBlock Glyph(CParameterMap parameters) { return CScriptBlock("glyph", std::move(parameters), 1); }

TEST(GlyphInfo, LayerAloneSetsThePageGlyphToTheSameLayerAndPosition) {
  CGlyphInfo info;
  info.Apply(Glyph({{"layer", "icon"}, {"left", "12"}, {"top", "-3"}}));
  EXPECT_TRUE(info.layer_on);
  EXPECT_EQ(info.layer, "icon");
  EXPECT_EQ(info.position, (TPoint<int>(12, -3)));
  EXPECT_TRUE(info.page_layer_on);
  EXPECT_EQ(info.page_layer, "icon");
  EXPECT_EQ(info.page_position, (TPoint<int>(12, -3)));
  EXPECT_FALSE(info.homing);
}

TEST(GlyphInfo, WithoutLayerTheGlyphIsOffButItsPathStays) {
  CGlyphInfo info;
  info.Apply(Glyph({{"layer", "icon"}}));
  // rpleft 5 without rptop leaves y at 0, the page position copied from the first Apply.
  info.Apply(Glyph({{"rplayer", "pageicon"}, {"rpleft", "5"}}));
  EXPECT_FALSE(info.layer_on);
  EXPECT_EQ(info.layer, "icon");
  EXPECT_TRUE(info.page_layer_on);
  EXPECT_EQ(info.page_layer, "pageicon");
  EXPECT_EQ(info.page_position, (TPoint<int>(5, 0)));

  // Neither: both off, both paths remembered.
  info.Apply(Glyph({}));
  EXPECT_FALSE(info.layer_on);
  EXPECT_FALSE(info.page_layer_on);
  EXPECT_EQ(info.page_layer, "icon");
}

TEST(GlyphInfo, PositionsChangeOnlyWhenGiven) {
  CGlyphInfo info;
  info.Apply(Glyph({{"layer", "a"}, {"left", "7"}, {"top", "8"}, {"rplayer", "b"},
                    {"rpleft", "9"}, {"rptop", "10"}}));
  // Only top and rptop are given, so x stays 7 and 9.
  info.Apply(Glyph({{"layer", "a"}, {"top", "1"}, {"rplayer", "b"}, {"rptop", "2"}}));
  EXPECT_EQ(info.position, (TPoint<int>(7, 1)));
  EXPECT_EQ(info.page_position, (TPoint<int>(9, 2)));
}

TEST(GlyphInfo, HomingFlag) {
  struct Case {
    const char* value;  // nullptr: absent
    bool before;
    bool after;
  };
  const std::vector<Case> cases = {
      {"1", false, true}, {"0", true, false}, {"", false, true},
      {"abc", false, true}, {nullptr, true, true}, {nullptr, false, false},
  };
  for (const Case& c : cases) {
    CGlyphInfo info;
    info.homing = c.before;
    CParameterMap parameters{{"layer", "x"}};
    if (c.value) parameters.insert_or_assign("homing", c.value);
    info.Apply(Glyph(parameters));
    EXPECT_EQ(info.homing, c.after) << (c.value ? c.value : "(absent)") << " from " << c.before;
  }
}

// Writes under key 1 and reads into a default-built T; it uses EXPECT rather than ASSERT because
// the function returns a value.
template <class T>
T RoundTrip(const T& written) {
  CSerializer out;
  out.WriteObject(1, written);
  CSerializer in;
  EXPECT_FALSE(in.Attach(out.Finish()));
  T read;
  EXPECT_TRUE(in.ReadObject(1, read));
  return read;
}

TEST(GlyphInfo, SerializedFormRoundTrips) {
  CGlyphInfo info;
  info.homing = true;
  info.layer_on = true;
  info.layer = "msg.icon";
  info.page_layer = "msg.page";
  info.position = {-4, 30};
  // A y near the top of the int32 range, so a narrower stored width would show up.
  info.page_position = {100, 2000000000};
  EXPECT_EQ(RoundTrip(info), info);

  CIconInfo icon;
  icon.on = true;
  icon.layer = "\x83\x8C\x83\x43\x83\x84";  // Shift_JIS bytes stay as they are
  EXPECT_EQ(RoundTrip(icon), icon);
}

TEST(GlyphInfo, MissingKeysKeepTheDefaults) {
  // An older writer that knew only the ordinary glyph.
  CSerializer out;
  out.BeginObject(1);
  // Key 2 comes back as layer_on and key 4 as layer, as the checks below show.
  out.WriteBool(2, true);
  out.WriteString(4, "icon");
  out.EndObject();
  CSerializer in;
  ASSERT_FALSE(in.Attach(out.Finish()));
  CGlyphInfo info;
  ASSERT_TRUE(in.ReadObject(1, info));
  EXPECT_TRUE(info.layer_on);
  EXPECT_EQ(info.layer, "icon");
  EXPECT_FALSE(info.page_layer_on);
  EXPECT_EQ(info.page_layer, "");
  EXPECT_EQ(info.page_position, (TPoint<int>(0, 0)));
}

}  // namespace
}  // namespace velmora
