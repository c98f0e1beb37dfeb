#include "app/system_ini.h"

#include <gtest/gtest.h>

#include "storage/encoding.h"

namespace velmora {
namespace {

CDynamicVariables Read(std::string_view text) {
  CDynamicVariables variables;
  ReadSystemIni(text, variables);
  return variables;
}

TEST(SystemIni, WithoutAFileTheDefaultsApply) {
  const CDynamicVariables v = Read("");
  EXPECT_EQ(v.GetInt("ini.Width"), 800);
  EXPECT_EQ(v.GetInt("ini.Height"), 600);
  EXPECT_EQ(v.GetString("ini.Boot"), "main.iet");
  EXPECT_EQ(v.GetString("ini.Charset"), "SHIFT_JIS");
  EXPECT_EQ(SelectNameEncoding(v.GetString("ini.Charset")), kEncodingShiftJis);
  EXPECT_EQ(v.GetInt("ini.SavePathCSIDL"), -1);
  EXPECT_FALSE(v.GetBool("ini.NoSave"));
  EXPECT_EQ(v.GetString("ini.PreventMultipleProcess"), "");
  // The font cache size is stored only when the file gives it.
  EXPECT_FALSE(v.Contains("ini.FontCacheSize"));
  EXPECT_TRUE(v.Contains("ini.ScreenSaverTitle"));
}

TEST(SystemIni, EveryKeySetsItsVariableWithItsType) {
  const CDynamicVariables v = Read(
      "[WINDOWS]\n"
      "WIDTH=1280\nHEIGHT=720\nSIDECUT=1\nSIDE_PICTURE=side.png\nSURFACE_CACHE_SIZE=64\n"
      "FONT_CACHE_SIZE=32\nPOWER_SAVING=1\nBOOT=start.iet\nCHARSET=UTF-8\nNO_SAVE=1\n"
      "DEBUG_MODE=1\nDEBUG_LEVEL=3\nSCREEN_SAVER=1\nSCREEN_SAVER_TITLE=Saver\n"
      "SAVEPATH=save\nSAVEPATH_CSIDL=26\nFRAMELESS=1\nRESIZABLE=1\nFIXED_ASPECT_RATIO=1\n"
      "FORCE_SOFTWARE_RENDER=1\nPREVENT_MULTIPLE_PROCESS=MyGame\n");
  EXPECT_EQ(v.GetInt("ini.Width"), 1280);
  EXPECT_EQ(v.GetInt("ini.Height"), 720);
  EXPECT_TRUE(v.GetBool("ini.SideCut"));
  EXPECT_EQ(v.GetString("ini.SidePicture"), "side.png");
  EXPECT_EQ(v.GetInt("ini.SurfaceCacheSize"), 64);
  EXPECT_EQ(v.GetInt("ini.FontCacheSize"), 32);
  EXPECT_EQ(v.GetInt("ini.PowerSaving"), 1);
  EXPECT_EQ(v.GetString("ini.Boot"), "start.iet");
  EXPECT_EQ(v.GetString("ini.Charset"), "UTF-8");
  EXPECT_TRUE(v.GetBool("ini.NoSave"));
  EXPECT_EQ(v.GetInt("ini.DebugMode"), 1);
  EXPECT_EQ(v.GetInt("ini.DebugLevel"), 3);
  EXPECT_TRUE(v.GetBool("ini.ScreenSaver"));
  EXPECT_EQ(v.GetString("ini.ScreenSaverTitle"), "Saver");
  EXPECT_EQ(v.GetString("ini.SavePath"), "save");
  EXPECT_EQ(v.GetInt("ini.SavePathCSIDL"), 26);
  EXPECT_TRUE(v.GetBool("ini.Frameless"));
  EXPECT_TRUE(v.GetBool("ini.Resizable"));
  EXPECT_TRUE(v.GetBool("ini.FixedAspectRatio"));
  EXPECT_TRUE(v.GetBool("ini.ForceSoftwareRender"));
  EXPECT_EQ(v.GetString("ini.PreventMultipleProcess"), "MyGame");
}

TEST(SystemIni, ReadingRules) {
  // Empty values: strings become empty, numbers and flags keep their default.
  CDynamicVariables v = Read("[WINDOWS]\nBOOT=\nWIDTH=\nSAVEPATH_CSIDL=\nNO_SAVE=\n");
  EXPECT_EQ(v.GetString("ini.Boot"), "");
  EXPECT_EQ(v.GetInt("ini.Width"), 800);
  EXPECT_EQ(v.GetInt("ini.SavePathCSIDL"), -1);
  EXPECT_FALSE(v.GetBool("ini.NoSave"));

  // Only section WINDOWS, only exact key names.
  v = Read("WIDTH=1\n[OTHER]\nHEIGHT=2\n[windows]\nBOOT=x.iet\n[WINDOWS]\nwidth=3\n");
  EXPECT_EQ(v.GetInt("ini.Width"), 800);
  EXPECT_EQ(v.GetInt("ini.Height"), 600);
  EXPECT_EQ(v.GetString("ini.Boot"), "main.iet");

  // A semicolon inside a value is kept; spaces around it are trimmed.
  v = Read("[WINDOWS]\r\n  BOOT =   start.iet ; x   \r\n; BOOT=comment.iet\r\n");
  EXPECT_EQ(v.GetString("ini.Boot"), "start.iet ; x");

  // Numbers: leading digits as the C library reads them; none gives 0.
  v = Read("[WINDOWS]\nWIDTH=1024px\nHEIGHT=wide\nNO_SAVE=abc\nSIDECUT=2\nDEBUG_LEVEL=-2");
  EXPECT_EQ(v.GetInt("ini.Width"), 1024);
  EXPECT_EQ(v.GetInt("ini.Height"), 0);
  EXPECT_FALSE(v.GetBool("ini.NoSave"));
  EXPECT_TRUE(v.GetBool("ini.SideCut"));
  EXPECT_EQ(v.GetInt("ini.DebugLevel"), -2);

  // A later repeated key wins; the last line needs no line feed.
  v = Read("[WINDOWS]\nWIDTH=640\nWIDTH=320");
  EXPECT_EQ(v.GetInt("ini.Width"), 320);
}

TEST(SystemIni, OnlyExactUtf8SelectsUtf8Names) {
  const struct {
    const char* charset;
    int32_t encoding;
  } cases[] = {
      {"UTF-8", kEncodingUtf8},      {"utf-8", kEncodingShiftJis},     {"UTF8", kEncodingShiftJis},
      {"UTF-8 ", kEncodingShiftJis}, {"SHIFT_JIS", kEncodingShiftJis}, {"", kEncodingShiftJis},
      {"EUC-JP", kEncodingShiftJis},
  };
  for (const auto& c : cases) EXPECT_EQ(SelectNameEncoding(c.charset), c.encoding) << c.charset;
  // Trimming happens when the file is read, so a padded value still counts.
  EXPECT_EQ(SelectNameEncoding(Read("[WINDOWS]\nCHARSET= UTF-8 \n").GetString("ini.Charset")),
            kEncodingUtf8);
}

TEST(SystemIni, TwoByteCharactersStayWhole) {
  // UTF-8 title with bytes that are no separators.
  const CDynamicVariables v = Read("[WINDOWS]\nSCREEN_SAVER_TITLE=夜の=物語\n");
  EXPECT_EQ(v.GetString("ini.ScreenSaverTitle"), "夜の=物語");
}

}  // namespace
}  // namespace velmora
