// Splitting parameter texts into words and starting programs.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Quotes join text into one word, and backslashes escape outside single quotes only. Dollar signs,
// tildes, globs, backticks and shell separators stay literal, and an unterminated quote runs to
// the end.
TEST(ProcessTest, SplitsWordsLikeAShellWithoutExpanding) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"  a  b\tc\n", {"a", "b", "c"}},
      {"'a b' \"c d\"", {"a b", "c d"}},
      {"x'y z'w", {"xy zw"}},
      {"$HOME ~ *.txt `ls` $(id)", {"$HOME", "~", "*.txt", "`ls`", "$(id)"}},
      {"a\\ b c\\\\d", {"a b", "c\\d"}},
      {"\"q\\\"uote\\$ \\n\"", {"q\"uote$ \\n"}},
      {"'single \\' x", {"single \\", "x"}},
      {"\"unterminated rest", {"unterminated rest"}},
      {"''", {""}},
      {"a;b|c", {"a;b|c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitShellWords(c.text), c.words) << c.text;
  }
}

TEST(ProcessTest, StartsProgramsAndAnswersTheirExitCode) {
  // With the third argument true, the call waits and answers the program's exit code.
  EXPECT_EQ(StartProcess("/bin/sh", "-c 'exit 3'", true), 3);
  // A program killed by signal 9 answers 128 + 9, as a shell reports it.
  EXPECT_EQ(StartProcess("sh", "-c 'kill -9 $$'", true), 128 + 9);
  EXPECT_EQ(StartProcess("sh", "-c 'sleep 1'", false), kProcessStillActive);
  // An empty program name answers 0.
  EXPECT_EQ(StartProcess("", "", true), 0);
}

TEST(ProcessTest, SystemMillisecondsAreThirtyOneBits) {
  const int32_t first = GetSystemMilliseconds();
  EXPECT_GE(first, 0);
  // Successive readings never go backwards.
  EXPECT_GE(GetSystemMilliseconds() - first, 0);
}

}  // namespace
}  // namespace velmora
