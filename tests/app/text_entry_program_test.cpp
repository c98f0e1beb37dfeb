// The ime tag in real games: a field over the game screen and an entry in
// the message layer, typed into by the scripted input's text, compositions
// and keys. The variable follows the typing; Return ends the wait. Every
// game runs in UTF-8 and in Shift_JIS and looks the same in both.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "golden.h"
#include "program_fixture.h"

namespace velmora {
namespace {

constexpr const char* kField =
    "[ime type=field left=40 top=100 width=240 height=24 default=\"名無し\" varname=f.name]\n";
constexpr const char* kLayerEntry =
    "[lyc id=\"bg\" width=\"320\" height=\"240\" color=\"0x203040\"]\n"
    "[fontdefault size=\"20\" width=\"300\" height=\"60\" left=\"10\" top=\"10\" "
    "color=\"ffffff\"]\n"
    "[chgmsg id=\"msg\" layered=\"1\"]\n"
    "[flip]\n"
    "[ime default=\"名前：\" varname=f.name]\n";

class TextEntryProgramTest : public CProgramTest {
 protected:
  TextEntryProgramTest() : CProgramTest("entry") {}

  std::map<std::string, std::string> Run(const std::string& entry, const std::string& input,
                                         const std::string& screenshot = {}) {
    return RunScripted(entry, input, 100, screenshot);
  }
};

TEST_P(TextEntryProgramTest, TypingFillsTheVariable) {
  struct Case {
    const char* what;
    const char* entry;
    const char* input;
    const char* name;  // UTF-8
    bool ended;        // Return ended the wait
  } cases[] = {
      {"field: typed and confirmed", kField, "40 text 太郎\n70 key Return\n", "名無し太郎", true},
      // The variable is written as the player types; Return within the
      // first second is ignored.
      {"field: an early Return", kField, "10 text a\n20 key Return\n", "名無しa", false},
      {"field: composition then typed, BackSpace", kField,
       "30 compose たろう\n35 compose\n36 text 太郎\n40 key BackSpace\n70 key Return\n",
       "名無し太", true},
      {"field: a composition alone is not text", kField, "30 compose たろう\n70 key Return\n",
       "名無し", true},
      {"entry: a, b, BackSpace, c", kLayerEntry,
       "20 text a\n21 text b\n22 key BackSpace\n23 text c\n30 key Return\n", "名前：ac", true},
      {"entry: BackSpace removes a whole character", kLayerEntry,
       "20 text 日本\n21 key BackSpace\n30 key Return\n", "名前：日", true},
      {"entry: a composition is not text", kLayerEntry,
       "20 text 太\n21 compose ろう\n30 key Return\n", "名前：太", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto vars = Run(c.entry, c.input);
    EXPECT_EQ(vars.count("f.name") ? vars.at("f.name") : "(none)", Script(c.name)) << m_log;
    EXPECT_EQ(vars.count("f.after"), c.ended ? 1u : 0u) << m_log;
  }
}

// After Return the entry is gone: typing reaches nothing and a later
// dialog-less frame keeps the variable.
TEST_P(TextEntryProgramTest, TextAfterTheEntryIsDropped) {
  const auto vars = Run(kLayerEntry, "20 text a\n30 key Return\n40 text b\n41 key BackSpace\n");
  EXPECT_EQ(vars.at("f.name"), Script("名前：a")) << m_log;
  EXPECT_EQ(vars.count("f.after"), 1u) << m_log;
}

// A composition on screen: underlined at the caret in the field, after
// the typed text in the message layer with "_" as the caret.
TEST_P(TextEntryProgramTest, CompositionsAreShown) {
  const std::string field = (m_root / "field.png").string();
  Run(kField, "20 text 太郎\n21 key Left\n25 compose じろう\n", "30:" + field);
  ExpectGolden(*ReadPng(field), "ime_field_composing");
  const std::string entry = (m_root / "entry.png").string();
  Run(kLayerEntry, "20 text 太郎\n25 compose じろう\n", "30:" + entry);
  ExpectGolden(*ReadPng(entry), "ime_entry_composing");
}

INSTANTIATE_TEST_SUITE_P(Charsets, TextEntryProgramTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
