// Shift_JIS games: scripts, names and every log line in the game's charset.
#include "engine_fixture.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

class ShiftJisEngineTest : public EngineTest {
 protected:
  ShiftJisEngineTest() { m_utf8 = false; }
  // A UTF-8 source text as the Shift_JIS bytes a game holds.
  static std::string Sjis(std::string_view utf8) { return Utf8ToShiftJis(utf8); }
};

TEST_F(ShiftJisEngineTest, EngineMessagesReachTheLogInTheGameCharset) {
  // Each message below is an engine text passed beside script text; the
  // console shows the line converted from Shift_JIS, so a text that was
  // not converted would come out garbled.
  Start(
      Sjis("[jump label=どこにもない]\n"
           "[tag data=lyc,id]\n"
           "[keyconfig keys=13]\n"
           "[var name=a system=substr source=あいう position=-1 length=1]\n"
           "[var name=b system=convert_encoding source=x]\n"
           "[未定義のタグ]\n"));
  RunFrames(1);
  const struct {
    int line;
    const char* message;
  } expected[] = {
      {1, "指定された場所は見つかりません。"},
      {2, "パラメータが不正です。"},
      {3, "roleパラメータが必要です。"},
      {4, "positionパラメータまたはlengthパラメータに負の値が設定されています。"},
      {5, "変換先文字コード(to)の指定がありません。"},
      {6, "未知のタグ、または未定義のマクロです。"},
  };
  for (const auto& [line, message] : expected) {
    EXPECT_TRUE(Logged("main.iet(" + std::to_string(line) + "): ")) << line;
    EXPECT_TRUE(Logged(message)) << message;
  }
  EXPECT_TRUE(Logged("[jump label=\"どこにもない\"]"));
}

TEST_F(ShiftJisEngineTest, ScriptsRunWithShiftJisNamesAndText) {
  WriteFile(Sjis("サブ.iet"), Sjis("*入口\n[debugprint data=サブ][return]"));
  Start(
      Sjis("[var name=名前 data=値][call file=サブ.iet label=入口]"
           "[debugprint data=$名前][if estimate=\"$名前 == '値'\"][debugprint data=真][/if]"));
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("サブ", "値", "真"));
  EXPECT_EQ(Var(Sjis("名前")), Sjis("値"));
}

}  // namespace
}  // namespace velmora
