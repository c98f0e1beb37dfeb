#include "app/command_line.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Map = CDynamicVariables::Map;

TEST(CommandLine, Grammar) {
  const struct {
    const char* line;
    Map expected;
  } cases[] = {
      {"-fsr /p 1234 'a b'", {{"fsr", ""}, {"p", "1234"}, {"0", "a b"}}},
      {"", {}},
      {"     ", {}},
      {"/s", {{"s", ""}}},
      // An option's value is empty when the next token is again an option.
      {"/c -x /y", {{"c", ""}, {"x", ""}, {"y", ""}}},
      {"/a -5", {{"a", ""}, {"5", ""}}},
      // Positional values are numbered in order, options do not count.
      {"one /o v two three", {{"0", "one"}, {"o", "v"}, {"1", "two"}, {"2", "three"}}},
      // Quoted values end at the same mark; the other mark is kept.
      {"\"it's here\" 'say \"hi\"'", {{"0", "it's here"}, {"1", "say \"hi\""}}},
      {"/t \"two  words\"", {{"t", "two  words"}}},
      {"\"\"", {{"0", ""}}},
      // An unclosed quotation runs to the end.
      {"/t 'open ended", {{"t", "open ended"}}},
      // Text right after a closing mark starts the next token.
      {"'a'b", {{"0", "a"}, {"1", "b"}}},
      // A repeated key keeps the last value.
      {"/p 1 /p 2", {{"p", "2"}}},
      // The name runs to the next space: "=" is part of it.
      {"--size=3 -", {{"-size=3", ""}, {"", ""}}},
      {"  lead  and  trail  ", {{"0", "lead"}, {"1", "and"}, {"2", "trail"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.line), c.expected) << c.line;
}

TEST(CommandLine, JoinedArgumentsReadBackAsGiven) {
  const struct {
    std::vector<std::string> arguments;
    std::string line;
    Map expected;
  } cases[] = {
      {{"-fsr", "/p", "1234"}, "-fsr /p 1234", {{"fsr", ""}, {"p", "1234"}}},
      {{"a b", "c"}, "\"a b\" c", {{"0", "a b"}, {"1", "c"}}},
      {{"say \"hi\" now"}, "'say \"hi\" now'", {{"0", "say \"hi\" now"}}},
      {{"/t", ""}, "/t \"\"", {{"t", ""}}},
      {{"'quoted"}, "\"'quoted\"", {{"0", "'quoted"}}},
      {{}, "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinCommandLine(c.arguments), c.line);
    EXPECT_EQ(ParseCommandLine(JoinCommandLine(c.arguments)), c.expected) << c.line;
  }
}

}  // namespace
}  // namespace velmora
