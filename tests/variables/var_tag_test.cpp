// The var tag: dispatch, variables, arrays, random numbers and the string
// functions.
#include <climits>
#include <set>

#include "var_tag_fixture.h"

namespace velmora {
namespace {

// Shift_JIS "あいう" (three two-byte characters) and "ソ", whose trail byte
// is a backslash.
const std::string kSjisAiu = "\x82\xA0\x82\xA2\x82\xA4";
// The trail byte equals '\\', so a scan that ignores lead bytes would see an escape here. length
// and explode use this string to check that scanning follows characters.
const std::string kSjisSo = "\x83\x5C";

// data is stored as text even when it looks numeric. Any data, even empty, takes precedence over
// system, so y ends up "" rather than the os answer.
TEST_F(VarTagTest, DataAssignsTextAndWinsOverSystem) {
  Run({{"name", "x"}, {"data", "12"}});
  EXPECT_EQ(Get("x"), "12");
  EXPECT_TRUE(m_host.m_variables.Find("x")->IsString());
  Run({{"name", "y"}, {"data", ""}, {"system", "os"}});
  EXPECT_EQ(Get("y"), "");
}

// An unknown operation and a tag with no system both write nothing and report nothing. IsOperation
// matches exactly and is case-sensitive.
TEST_F(VarTagTest, UnknownOrMissingSystemWritesNothing) {
  Run({{"name", "x"}, {"system", "no_such_operation"}});
  Run({{"name", "x"}});
  EXPECT_EQ(Get("x"), std::nullopt);
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_TRUE(CVarTag::IsOperation("file_exist"));
  EXPECT_FALSE(CVarTag::IsOperation("File_exists"));
}

// The result skips the frame: the frame's x keeps "local" while the global map receives "global".
TEST_F(VarTagTest, ResultsGoToTheGlobalMapWhileAFrameIsActive) {
  m_host.m_variables.PushFrame().SetString("x", "local");
  Run({{"name", "x"}, {"data", "global"}});
  EXPECT_EQ(m_host.m_variables.GetTopFrame()->GetString("x"), "local");
  EXPECT_EQ(Get("x"), "global");
}

// From the cases, local="1" limits the lookup to the top frame, so with no frame, or with a frame
// lacking the name, the result is "0". Without local, or with local "0", a name found in the top
// frame or the global map gives "1".
TEST_F(VarTagTest, VarExist) {
  m_host.m_variables.SetInt("g.global", 1);
  struct Case {
    const char* target;
    const char* local;  // null: absent
    bool with_frame;
    const char* expected;
  };
  const Case cases[] = {
      {"g.global", nullptr, false, "1"}, {"missing", nullptr, false, "0"},
      {"g.global", "0", false, "1"},     {"g.global", "1", false, "0"},  // no frame
      {"g.global", "1", true, "0"},      {"in_frame", "1", true, "1"},
      {"in_frame", nullptr, true, "1"},  {"in_frame", "yes", true, "1"},
      {"g.global", nullptr, true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " local=" + (c.local ? c.local : "-"));
    // Each case pushes its own frame and pops it after the check, so no frame leaks into later
    // cases.
    if (c.with_frame) m_host.m_variables.PushFrame().SetInt("in_frame", 1);
    if (c.local != nullptr) {
      Run({{"name", "r"}, {"system", "var_exist"}, {"target", c.target}, {"local", c.local}});
    } else {
      Run({{"name", "r"}, {"system", "var_exist"}, {"target", c.target}});
    }
    EXPECT_EQ(Get("r"), c.expected);
    if (c.with_frame) m_host.m_variables.PopFrame();
  }
}

// array only resets name.size to 0 and keeps the elements. delete removes the name's whole family,
// here a.0, a.1 and a.size. An empty name clears game but keeps s.keep, matching the store's empty
// Delete in the store tests.
TEST_F(VarTagTest, DeleteAndArray) {
  auto& variables = m_host.m_variables;
  variables.SetString("a.0", "x");
  variables.SetString("a.1", "y");
  variables.SetInt("a.size", 2);
  Run({{"name", "a"}, {"system", "array"}});
  EXPECT_EQ(Get("a.size"), "0");
  EXPECT_EQ(Get("a.1"), "y");  // elements stay
  Run({{"name", "a"}, {"system", "delete"}});
  EXPECT_EQ(Get("a.0"), std::nullopt);
  EXPECT_EQ(Get("a.size"), std::nullopt);
  variables.SetInt("s.keep", 1);
  variables.SetInt("game", 1);
  Run({{"name", ""}, {"system", "delete"}});
  EXPECT_EQ(Get("game"), std::nullopt);
  EXPECT_EQ(Get("s.keep"), "1");
}

// With no bounds the result is the host's draw modulo 65536, e.g. a draw of 70000 gives 4464. The
// fake host seeds its generator with kSeed, so an mt19937 with the same seed predicts each value.
TEST_F(VarTagTest, RandomWithoutBoundsIsTheDrawReducedTo16Bits) {
  std::mt19937 reference(CFakeVarTagHost::kSeed);
  for (int i = 0; i < 50; ++i) {
    Run({{"name", "r"}, {"system", "random"}});
    EXPECT_EQ(Get("r"), std::to_string(reference() % 65536));
  }
}

// Both bounds are inclusive and a missing bound counts as 0, so max=3 alone spans 0..3 and min=-2
// alone spans -2..0. The last range is wider than 65536, yet the result must stay within
// INT_MIN..INT_MIN+65535 without the arithmetic overflowing.
TEST_F(VarTagTest, RandomRanges) {
  struct Case {
    std::vector<Parameter> bounds;
    int64_t low;
    int64_t high;
  };
  const Case cases[] = {
      {{{"min", "1"}, {"max", "6"}}, 1, 6},
      {{{"min", "-3"}, {"max", "-1"}}, -3, -1},
      {{{"min", "5"}, {"max", "5"}}, 5, 5},
      {{{"max", "3"}}, 0, 3},  // the missing bound is 0
      {{{"min", "-2"}}, -2, 0},
      {{{"min", "-2147483648"}, {"max", "2147483647"}}, INT_MIN, INT_MIN + 65535},  // no overflow
  };
  for (const Case& c : cases) {
    std::set<int64_t> seen;
    for (int i = 0; i < 400; ++i) {
      CScriptBlock::Parameters map{{"name", "r"}, {"system", "random"}};
      for (const Parameter& bound : c.bounds) map.insert(bound);
      m_tag.Execute(CScriptBlock("var", map, 1));
      const int64_t value = std::stoll(*Get("r"));
      ASSERT_GE(value, c.low);
      ASSERT_LE(value, c.high);
      seen.insert(value);
    }
    // After 400 draws, a range of fewer than ten values must have produced each value at least
    // once. Wider ranges are only bounds-checked.
    if (c.high - c.low < 10) {
      EXPECT_EQ(seen.size(), static_cast<size_t>(c.high - c.low + 1));
    }
  }
}

// A minimum above the maximum writes nothing, so r is never created.
TEST_F(VarTagTest, RandomWithAnEmptyRangeWritesNothing) {
  Run({{"name", "r"}, {"system", "random"}, {"min", "5"}, {"max", "4"}});
  Run({{"name", "r"}, {"system", "random"}, {"min", "5"}, {"max", "1"}});
  EXPECT_EQ(Get("r"), std::nullopt);
}

// An absent mode or mode 0 counts bytes, mode 1 counts characters in the current encoding, and any
// other mode writes nothing. kSjisAiu is 6 bytes but 3 characters. "a" + kSjisSo + "b" is 3
// characters despite the backslash trail byte, and a lone lead byte at the end counts as one
// character.
TEST_F(VarTagTest, Length) {
  struct Case {
    int32_t encoding;
    std::string source;
    const char* mode;  // null: absent
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {kEncodingShiftJis, kSjisAiu, nullptr, "6"},
      {kEncodingShiftJis, kSjisAiu, "0", "6"},
      {kEncodingShiftJis, kSjisAiu, "1", "3"},
      {kEncodingShiftJis, "a" + kSjisSo + "b", "1", "3"},
      {kEncodingShiftJis, "a\x82", "1", "2"},  // a cut-off character counts once
      {kEncodingUtf8, "a\xE3\x81\x82\xC3\xA9", "1", "3"},
      {kEncodingUtf8, "a\xE3\x81\x82\xC3\xA9", nullptr, "6"},
      {kEncodingUtf8, "", "1", "0"},
      {kEncodingUtf8, "abc", "2", std::nullopt},
  };
  for (const Case& c : cases) {
    m_host.m_encoding = c.encoding;
    // n is deleted each round so that the nullopt case really checks that nothing was written.
    m_host.m_variables.Delete("n");
    if (c.mode != nullptr) {
      Run({{"name", "n"}, {"system", "length"}, {"source", c.source}, {"mode", c.mode}});
    } else {
      Run({{"name", "n"}, {"system", "length"}, {"source", c.source}});
    }
    EXPECT_EQ(Get("n"), c.expected) << c.source;
  }
}

// find writes the byte index of the first match, or -1 when there is none. An empty needle matches
// at 0, even in an empty source, and "ca" in "abcabc" gives 2.
TEST_F(VarTagTest, Find) {
  struct Case {
    const char* source;
    const char* string;
    const char* expected;
  };
  const Case cases[] = {
      {"hello world", "o", "4"}, {"hello", "xyz", "-1"}, {"hello", "", "0"}, {"", "", "0"},
      {"", "a", "-1"},           {"abcabc", "ca", "2"},
  };
  for (const Case& c : cases) {
    Run({{"name", "f"}, {"system", "find"}, {"source", c.source}, {"string", c.string}});
    EXPECT_EQ(Get("f"), c.expected) << c.source << " / " << c.string;
  }
}

// In mode 1, position and length count characters when the text is picked, but the range check
// compares position + length with the byte length. For kSjisAiu (6 bytes), 2+2 passes but only one
// character remains, while 4+3=7 fails as beyond. Negatives are checked first. 2147483647 twice
// must still fail as beyond. Mode 2 writes and reports nothing.
TEST_F(VarTagTest, Substr) {
  const std::string negative =
      "positionパラメータまたはlengthパラメータに負の値が設定されています。";
  const std::string beyond =
      "positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。";
  struct Case {
    std::string source;
    const char* position;
    const char* length;
    const char* mode;  // null: absent
    std::optional<std::string> expected;
    std::string message;  // empty: none
  };
  const Case cases[] = {
      {"abcde", "2", "3", nullptr, "cde", ""},
      {"abcde", "0", "0", nullptr, "", ""},
      {"abcde", "5", "0", "0", "", ""},
      {"abcde", "2", "4", nullptr, std::nullopt, beyond},
      {"abcde", "2", "-1", nullptr, std::nullopt, negative},
      {"abcde", "-1", "9", nullptr, std::nullopt, negative},  // before the sum check
      {"abcde", "2147483647", "2147483647", nullptr, std::nullopt, beyond},
      {kSjisAiu, "1", "2", "1", "\x82\xA2\x82\xA4", ""},
      {kSjisAiu, "2", "2", "1", "\x82\xA4", ""},        // characters run out first
      {kSjisAiu, "4", "3", "1", std::nullopt, beyond},  // the sum counts bytes
      {"abcde", "1", "1", "2", std::nullopt, ""},
  };
  // The encoding is Shift_JIS for every case; the ASCII sources read the same either way.
  m_host.m_encoding = kEncodingShiftJis;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + c.position + " " + c.length);
    m_host.m_variables.Delete("s");
    CScriptBlock::Parameters map{{"name", "s"},
                                 {"system", "substr"},
                                 {"source", c.source},
                                 {"position", c.position},
                                 {"length", c.length}};
    if (c.mode != nullptr) map.emplace("mode", c.mode);
    m_tag.Execute(CScriptBlock("var", map, 1));
    EXPECT_EQ(Get("s"), c.expected);
    // TakeReports also expects level 1 for each report and clears them, so every case sees only
    // its own messages.
    const std::vector<std::string> reports = TakeReports();
    if (c.message.empty()) {
      EXPECT_TRUE(reports.empty());
    } else {
      EXPECT_EQ(reports, std::vector<std::string>{c.message});
    }
  }
}

// implode joins name.0 to name.(size-1) with the delimiter, "," by default, and a missing element
// adds "". So three gives "a,,c". A size stored as text ("2") is still read as a number, elements
// from the size on (two.2) are ignored, and a negative or absent size gives "".
TEST_F(VarTagTest, Implode) {
  auto& variables = m_host.m_variables;
  variables.SetString("three.0", "a");
  variables.SetString("three.2", "c");
  variables.SetInt("three.size", 3);
  variables.SetInt("empty.size", 0);
  variables.SetString("two.0", "x");
  variables.SetString("two.1", "y");
  variables.SetString("two.2", "beyond");
  variables.SetString("two.size", "2");
  variables.SetInt("negative.size", -4);
  variables.SetInt("huge.size", INT_MAX);
  struct Case {
    const char* source;
    const char* delimiter;  // null: absent
    std::string expected;
  };
  const Case cases[] = {
      {"three", nullptr, "a,,c"}, {"three", "", "ac"},     {"three", "--", "a----c"},
      {"empty", nullptr, ""},     {"two", nullptr, "x,y"}, {"negative", nullptr, ""},
      {"nothing", nullptr, ""},
  };
  for (const Case& c : cases) {
    if (c.delimiter != nullptr) {
      Run({{"name", "j"}, {"system", "implode"}, {"source", c.source}, {"delimiter", c.delimiter}});
    } else {
      Run({{"name", "j"}, {"system", "implode"}, {"source", c.source}});
    }
    EXPECT_EQ(Get("j"), c.expected) << c.source;
  }
  // A claimed size is read only up to the limit.
  Run({{"name", "j"}, {"system", "implode"}, {"source", "huge"}, {"delimiter", ""}});
  // INT_MAX missing elements joined with an empty delimiter must still end, and give "".
  EXPECT_EQ(Get("j"), "");
  // Elements are read through the top frame.
  variables.PushFrame().SetString("three.1", "local");
  // The frame's three.1 fills the gap between the global three.0 and three.2.
  Run({{"name", "j"}, {"system", "implode"}, {"source", "three"}});
  EXPECT_EQ(Get("j"), "a,local,c");
  variables.PopFrame();
  // Without a source nothing is written.
  variables.Delete("j");
  // j was deleted just before, so the absence shows that implode without a source writes nothing.
  Run({{"name", "j"}, {"system", "implode"}});
  EXPECT_EQ(Get("j"), std::nullopt);
}

// explode splits at each delimiter, "," by default. A backslash makes the next character literal,
// "\\\\" yields one backslash and a trailing backslash is dropped. Before a line-feed delimiter
// the backslash is dropped and the line feed still splits. escape="" turns escaping off, and "#!"
// makes both characters escapes. Under Shift_JIS, 0x83 takes the next byte as its trail, so
// "\x83," stays whole; UTF-8 splits it.
TEST_F(VarTagTest, Explode) {
  struct Case {
    int32_t encoding;
    std::string source;
    const char* delimiter;  // null: absent
    const char* escape;     // null: absent
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {kEncodingUtf8, "a,b,,c", nullptr, nullptr, {"a", "b", "", "c"}},
      {kEncodingUtf8, "a\\,b,c", nullptr, nullptr, {"a,b", "c"}},
      {kEncodingUtf8, "", nullptr, nullptr, {""}},
      {kEncodingUtf8, "a,", nullptr, nullptr, {"a", ""}},
      {kEncodingUtf8, ",", nullptr, nullptr, {"", ""}},
      {kEncodingUtf8, "a<>b<><>c", "<>", nullptr, {"a", "b", "", "c"}},
      {kEncodingUtf8, "a\\\\b", nullptr, nullptr, {"a\\b"}},
      {kEncodingUtf8, "a\\\nb", "\n", nullptr, {"a", "b"}},  // a line feed stays a delimiter
      {kEncodingUtf8, "a\\", nullptr, nullptr, {"a"}},
      {kEncodingUtf8, "a\\,b", nullptr, "", {"a\\", "b"}},
      {kEncodingUtf8, "a#,b!,c,d", nullptr, "#!", {"a,b,c", "d"}},
      {kEncodingShiftJis, kSjisSo + ",x", nullptr, nullptr, {kSjisSo, "x"}},
      {kEncodingShiftJis,
       "\x83"
       ","
       "x",
       nullptr,
       nullptr,
       {"\x83,x"}},  // a trail byte
      {kEncodingUtf8,
       "\x83"
       ","
       "x",
       nullptr,
       nullptr,
       {"\x83", "x"}},
  };
  // The encoding is set per case because it decides whether 0x83 starts a two-byte character.
  for (const Case& c : cases) {
    m_host.m_encoding = c.encoding;
    CScriptBlock::Parameters map{{"name", "e"}, {"system", "explode"}, {"source", c.source}};
    if (c.delimiter != nullptr) map.emplace("delimiter", c.delimiter);
    if (c.escape != nullptr) map.emplace("escape", c.escape);
    m_tag.Execute(CScriptBlock("var", map, 1));
    EXPECT_EQ(GetArray("e"), c.expected) << c.source;
  }
}

// explode writes only indices 0..size-1 and the size, so the earlier e.5 survives. An empty
// delimiter or a missing source writes nothing.
TEST_F(VarTagTest, ExplodeLeavesOlderElementsAndRefusesAnEmptyDelimiter) {
  m_host.m_variables.SetString("e.5", "old");
  Run({{"name", "e"}, {"system", "explode"}, {"source", "a,b"}});
  EXPECT_EQ(Get("e.size"), "2");
  EXPECT_EQ(Get("e.5"), "old");
  Run({{"name", "f"}, {"system", "explode"}, {"source", "a,b"}, {"delimiter", ""}});
  Run({{"name", "f"}, {"system", "explode"}});
  EXPECT_EQ(Get("f.size"), std::nullopt);
  EXPECT_EQ(Get("f.0"), std::nullopt);
}

// Both sides default to "," and explode keeps empty fields, the trailing one too. So the five
// elements "1", "", "two", "3", "" join back to the source.
TEST_F(VarTagTest, ExplodeThenImplodeGivesTheTextBack) {
  Run({{"name", "e"}, {"system", "explode"}, {"source", "1,,two,3,"}});
  Run({{"name", "j"}, {"system", "implode"}, {"source", "e"}});
  EXPECT_EQ(Get("j"), "1,,two,3,");
}

}  // namespace
}  // namespace velmora
