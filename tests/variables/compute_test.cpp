#include "variables/compute.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "storage/encoding.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

class ComputeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_store.AddQuoteCharacter('\'');
    m_store.SetCharacterSet(kEncodingShiftJis);
    m_store.SetString("text5", "5");
    m_store.SetString("text05", "05");
    m_store.SetInt("num5", 5);
    m_store.SetInt("i", 2);
    m_store.SetInt("arr3.x", 42);
    m_store.SetString("ref", "num5");
  }

  // The text of the result, or nullopt when the expression is invalid.
  std::optional<std::string> Eval(std::string_view text) {
    const CVariant* result = m_store.Evaluate(text);
    if (result == nullptr) return std::nullopt;
    return result->GetString();
  }

  CVelmoraVariables m_store;
};

TEST_F(ComputeTest, ExpressionTable) {
  struct Case {
    const char* text;
    std::optional<std::string> result;
  };
  const std::nullopt_t invalid = std::nullopt;
  const Case cases[] = {
      // Arithmetic: C division and remainder, left to right within a level.
      {"1 + 2", "3"},
      {"7 / 2", "3"},
      {"-7 / 2", "-3"},
      {"7 % -3", "1"},
      {"-7 % 3", "-1"},
      {"10 - 4 - 3", "3"},
      {"100 / 10 / 5", "2"},
      {"1+2*3-4", "3"},
      // Precedence.
      {"2 + 3 * 4", "14"},
      {"(2 + 3) * 4", "20"},
      {"1 < 2 == 1", "1"},
      {"0 || 1 && 0", "0"},
      {"1 - 1 == 0", "1"},
      {"2 > 1 && 3 >= 3 && 1 <= 0 || 4 < 5", "1"},
      {"3 != 3", "0"},
      // "+" looks at the content, "==" at the kind.
      {"'ab' + 'cd'", "abcd"},
      {"'ab' + 1", "ab1"},
      {"text5 + 1", "6"},
      {"'5' + '6'", "11"},
      {"'' + ''", ""},
      {"'a' == 'a'", "1"},
      {"'a' != 'b'", "1"},
      {"text05 == 5", "0"},
      {"text5 == 5", "1"},
      {"num5 == 5", "1"},
      {"'b' > 'a'", "0"},
      {"text05 - 1", "4"},
      // Signs belong to number literals only.
      {"3 * -2", "-6"},
      {"3 - -2", "5"},
      {"+5", "5"},
      {"-5", "-5"},
      {"(-2) * 3", "-6"},
      {"0 - num5", "-5"},
      {"-num5", invalid},
      {"-(1)", invalid},
      {"--5", invalid},
      {"3 * * 2", invalid},
      {"* 2", invalid},
      {"1 - * 2", invalid},
      // Literals.
      {"0x1f + 1", "32"},
      {"0X1F", "31"},
      {"09", "9"},
      {"0x", "0"},
      {"'it\\'s'", "it's"},
      {"'a\\\\b'", "a\\b"},
      {"'two words'", "two words"},
      // Structure errors.
      {"", invalid},
      {" \t\r\n", invalid},
      {"()", invalid},
      {"1 2", invalid},
      {"1 (2)", invalid},
      {"num5 num5", invalid},
      {"1 'a'", invalid},
      {"1 +", invalid},
      {"12abc", invalid},
      {"a'b'", invalid},
      {"'abc", invalid},
      {"'abc' + 'd", invalid},
      {"1 / 0", invalid},
      {"1 % 0", invalid},
      {"(1 / 0) + 1", invalid},
      {"1 +=2", invalid},
      // Parentheses: an unmatched ")" ends the text, a missing one is tolerated.
      {"1 + 2 ) + 5", "3"},
      {"(1 + 2", "3"},
      {"((4)", "4"},
      {"(((1)))", "1"},
      // Names: computed parts, and operator bytes that form no operator.
      {"arr(i + 1).x", "42"},
      {"arr(i+1).x * 2", "84"},
      {"a+=b", "0"},
      {"x&y", "0"},
      {"num5-1", "4"},
      {"ref", "num5"},
      // Wrapping 32-bit arithmetic and clamped literals.
      {"2147483647 + 1", "-2147483648"},
      {"-2147483648 - 1", "2147483647"},
      {"65536 * 65536", "0"},
      {"-2147483648 / -1", "-2147483648"},
      {"-2147483648 % -1", "0"},
      {"99999999999", "2147483647"},
      {"-99999999999", "-2147483648"},
      {"0xFFFFFFFF", "2147483647"},
      {"0 - 2147483647 - 2", "2147483647"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(c.text), c.result) << "expression: " << c.text;
  }
}

TEST_F(ComputeTest, SingleVariableIsItsOwnCell) {
  EXPECT_EQ(m_store.Evaluate("num5"), m_store.Find("num5"));
  EXPECT_EQ(m_store.Evaluate(" ( num5 ) "), m_store.Find("num5"));
  EXPECT_NE(m_store.Evaluate("num5 + 0"), m_store.Find("num5"));
}

TEST_F(ComputeTest, MissingVariablesAreCreatedAsZero) {
  EXPECT_EQ(m_store.EvaluateToText("never + 1"), "1");
  ASSERT_NE(m_store.Find("never"), nullptr);
  EXPECT_FALSE(m_store.Find("never")->IsString());
  // With only the apostrophe quoting, a double quote is a name byte.
  EXPECT_EQ(m_store.EvaluateToText("\"word\""), "0");
  EXPECT_NE(m_store.Find("\"word\""), nullptr);
  // A "g." name created this way counts as a change of the globals.
  m_store.SetGlobalsChanged(false);
  EXPECT_EQ(m_store.EvaluateToText("g.fresh"), "0");
  EXPECT_TRUE(m_store.IsGlobalsChanged());
}

TEST_F(ComputeTest, EvaluationReadsTheTopFrame) {
  m_store.PushFrame().SetString("num5", "7");
  EXPECT_EQ(m_store.EvaluateToText("num5 * 2"), "14");
  EXPECT_EQ(m_store.EvaluateToText("local + 1"), "1");
  // The missing name was created in the store, not in the frame.
  EXPECT_EQ(m_store.GetTopFrame()->Find("local"), nullptr);
  m_store.PopFrame();
  EXPECT_EQ(m_store.EvaluateToText("num5 * 2"), "10");
  EXPECT_NE(m_store.Find("local"), nullptr);
}

TEST_F(ComputeTest, PrepareParameterEvaluatesOncePerDollar) {
  EXPECT_EQ(m_store.PrepareParameter("plain 1+1"), "plain 1+1");
  EXPECT_EQ(m_store.PrepareParameter("$1 + 2"), "3");
  EXPECT_EQ(m_store.PrepareParameter("$ref"), "num5");
  EXPECT_EQ(m_store.PrepareParameter("$$ref"), "5");
  EXPECT_EQ(m_store.PrepareParameter("$1 / 0"), "");
  EXPECT_EQ(m_store.PrepareParameter("$"), "");
  EXPECT_EQ(m_store.PrepareParameter(""), "");
}

TEST_F(ComputeTest, TrailBytesAreNeverQuotesEscapesOrOperators) {
  // Shift_JIS: 0x95 0x5C has a backslash as trail byte, 0x81 0x7C a bar.
  EXPECT_EQ(Eval("'\x95\x5C'"), "\x95\x5C");
  m_store.SetInt("v\x81\x7C", 0);
  EXPECT_EQ(Eval("v\x81\x7C|| 1"), "1");
  // In UTF-8 the same bytes are single bytes: the backslash escapes the
  // closing quote and the literal never ends.
  m_store.SetCharacterSet(kEncodingUtf8);
  EXPECT_EQ(Eval("'\x95\x5C'"), std::nullopt);
  // A UTF-8 character inside a literal and a name.
  EXPECT_EQ(Eval("'\xE3\x81\x82' + 1"),
            "\xE3\x81\x82"
            "1");
  m_store.SetInt("\xE5\xA4\x89\xE6\x95\xB0", 3);
  EXPECT_EQ(Eval("\xE5\xA4\x89\xE6\x95\xB0 * 3"), "9");
}

TEST_F(ComputeTest, QuoteCharactersAreConfigurable) {
  CVelmoraVariables bare;
  EXPECT_EQ(bare.EvaluateToText("'a'"), "0");  // no quotes yet: a name
  bare.AddQuoteCharacter('"');
  bare.AddQuoteCharacter('\'');
  // A literal runs to the next byte that is any quote character.
  EXPECT_EQ(bare.EvaluateToText("\"a'"), "a");
  EXPECT_EQ(bare.EvaluateToText("\"x\" + 'y'"), "xy");
  EXPECT_EQ(bare.GetQuoteCharacters(), (std::set<uint8_t>{'"', '\''}));
}

TEST_F(ComputeTest, NestingDeeperThanTheCapIsInvalid) {
  const int cap = CCompute::kMaxNestingDepth;
  EXPECT_EQ(Eval(std::string(cap, '(') + "1" + std::string(cap, ')')), "1");
  EXPECT_EQ(Eval(std::string(cap + 1, '(') + "1"), std::nullopt);
  // A million parentheses, in expressions and in computed names, neither
  // overflow the stack nor take long.
  EXPECT_EQ(Eval(std::string(1000000, '(') + "1"), std::nullopt);
  std::string names;
  for (int i = 0; i < 200000; ++i) names += "a(";
  EXPECT_EQ(Eval(names), std::nullopt);
  // Within the cap, computed names nest.
  m_store.SetInt("b2", 2);
  m_store.SetInt("c2", 9);
  EXPECT_EQ(Eval("c(b(i))"), "9");
}

TEST_F(ComputeTest, LongFlatExpressionsEvaluateInLinearTime) {
  std::string text = "1";
  for (int i = 0; i < 200000; ++i) text += i % 2 ? "+1" : "*1";
  EXPECT_EQ(Eval(text), "100001");
  EXPECT_EQ(m_store.EvaluateToText("2+2"), "4");  // the pools recover afterwards
}

}  // namespace
}  // namespace velmora
