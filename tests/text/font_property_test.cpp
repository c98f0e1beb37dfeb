// The text property set: tag parameters, the text form and the saved form.
#include "text/font_property.h"

#include <gtest/gtest.h>

#include "storage/serializer.h"
#include "storage/memory.h"
#include "storage/encoding.h"
#include "variables/text_list.h"

namespace velmora {
namespace {

// alpha 51 is read on a 0 to 255 scale (51 / 255 = 0.2), entirexscale 150 as a percentage (1.5),
// color as hex without a prefix, "12px" as 12, and left keeps its fraction; "screen" maps to
// layermode 4.
TEST(FontProperty, TagParametersUseTheirScriptUnits) {
  CFontProperty p;
  p.SetFromParameters({{"alpha", "51"},
                       {"entirexscale", "150"},
                       {"color", "ff8000"},
                       {"layermode", "screen"},
                       {"align", "right"},
                       {"size", "12px"},
                       {"vertical", "1"},
                       {"hung", "0"},
                       {"left", "2.5"}});
  EXPECT_FLOAT_EQ(p.alpha, 0.2f);
  EXPECT_FLOAT_EQ(p.entirexscale, 1.5f);
  EXPECT_EQ(p.color, 0xFF8000u);
  EXPECT_EQ(p.layermode, 4);
  EXPECT_EQ(p.align, kAlignRight);
  EXPECT_EQ(p.size, 12);
  EXPECT_TRUE(p.vertical);
  EXPECT_FALSE(p.hung);
  EXPECT_FLOAT_EQ(p.left, 2.5f);
  // Unknown words keep the previous values.
  p.SetFromParameters({{"layermode", "overlay"}, {"align", "middle"}});
  EXPECT_EQ(p.layermode, 4);
  EXPECT_EQ(p.align, kAlignRight);
}

// Each case starts from bold with every shadow and outline at 3; the style list replaces the bit
// set completely, and only a decoration word changes the decorations, each setting the main and
// the ruby value alike.
TEST(FontProperty, StyleWordsSetBitsAndDecorations) {
  struct CStyleCase {
    const char* style;
    uint32_t bits;
    int32_t shadow;
    int32_t outline;
  };
  const CStyleCase cases[] = {
      {"bold,italic", kTextStyleBold | kTextStyleItalic, 3, 3},  // decorations untouched
      {"underline,shadow", kTextStyleUnderline, 1, 0},
      {"outline", 0, 0, 1},
      {"strikeout,outline_shadow", kTextStyleStrikeout, 1, 1},
      {"single", 0, 0, 0},
  };
  for (const CStyleCase& c : cases) {
    SCOPED_TRACE(c.style);
    CFontProperty p;
    p.style = kTextStyleBold;
    p.shadow = p.rubyshadow = p.outline = p.rubyoutline = 3;
    p.SetFromParameters({{"style", c.style}});
    EXPECT_EQ(p.style, c.bits);
    EXPECT_EQ(p.shadow, c.shadow);
    EXPECT_EQ(p.rubyshadow, c.shadow);
    EXPECT_EQ(p.outline, c.outline);
    EXPECT_EQ(p.rubyoutline, c.outline);
  }
}

TEST(FontProperty, TextFormReadsBackAsTheSameProperty) {
  CFontProperty p(kEncodingUtf8);
  p.SetFromParameters({{"alpha", "128"},
                       {"yscale", "50"},
                       {"color", "123456"},
                       {"style", "bold,strikeout"},
                       {"align", "equalize"},
                       {"layermode", "add"},
                       {"face", "box"},
                       {"anchorcenter", "0"}});
  // The text form is a comma list of a tag name followed by name, value pairs, with commas inside
  // a value escaped by a backslash.
  const std::string text = p.ToText();
  // rfind at position 0 is a prefix test; the prefix shows the default geometry (0, 0, 640 by 480)
  // and entirealpha 255.
  EXPECT_EQ(text.rfind("font,left,0,top,0,width,640,height,480,entirealpha,255,", 0), 0u) << text;
  EXPECT_NE(text.find(",color,123456,"), std::string::npos);
  EXPECT_NE(text.find(",layermode,add,align,equalize,style,bold\\,strikeout"), std::string::npos);
  const std::vector<std::string> items = SplitList(text, kEncodingUtf8);
  // The tag name plus pairs always gives an odd count; the loop starts at 1 to skip the name and
  // steps by pairs.
  ASSERT_EQ(items.size() % 2, 1u);
  CParameterMap parameters;
  for (size_t i = 1; i + 1 < items.size(); i += 2) parameters.insert_or_assign(items[i], items[i + 1]);
  CFontProperty back(kEncodingUtf8);
  back.SetFromParameters(parameters);
  // Parsing the split pairs again must reproduce the exact same text, which also checks the
  // escaping.
  EXPECT_EQ(back.ToText(), text);
}

TEST(FontProperty, DefaultFaceIsInTheEngineCharset) {
  // The default face is stored in the encoding passed to the constructor, so the two charsets give
  // different bytes.
  EXPECT_EQ(CFontProperty(kEncodingUtf8).face, "ＭＳ ゴシック");
  EXPECT_EQ(CFontProperty(kEncodingShiftJis).face, Utf8ToShiftJis("ＭＳ ゴシック"));
}

TEST(FontProperty, SavedFormReadsBackAndRefusesDamage) {
  CFontProperty p(kEncodingUtf8);
  p.SetFromParameters({{"left", "7"}, {"rubyface", "r"}, {"overflow", "1"}, {"hung", "0"}});
  CSerializer writer(true);
  p.Serialize(writer);
  MemoryPtr body = writer.Finish();
  ASSERT_TRUE(body);
  {
    CSerializer reader(true);
    ASSERT_FALSE(reader.Attach(body));
    CFontProperty back;
    back.Deserialize(reader);
    // operator== compares the whole property, so every field read back must match the one written.
    EXPECT_EQ(back, p);
  }
  // Cut short (also right after the version): the property stays as it was.
  for (int32_t keep : {body->GetLength() - 3, 4}) {
    auto cut = std::make_shared<CMemory>(body->GetData(), keep);
    CSerializer reader(true);
    ASSERT_FALSE(reader.Attach(cut));
    CFontProperty back;
    back.Deserialize(reader);
    EXPECT_EQ(back, CFontProperty());
  }
}

}  // namespace
}  // namespace velmora
