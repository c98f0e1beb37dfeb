// Splitting of the debug web server's request targets.
#include "net/debug_request.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// For each target it holds the decoded path, its pieces between slashes and the expected safe_path
// flag.
struct CSplitCase {
  const char* target;
  const char* path;
  std::vector<std::string> segments;
  bool safe;
};

// Decoding comes before the safety check, so %2e%2E becomes ".." and %2F a slash inside one
// segment, and both are unsafe. "//" gives an empty first segment and "C:" looks like a drive;
// both are refused as well.
TEST(DebugRequestTest, SplitsPathsAndRefusesWaysOutOfTheRoot) {
  const CSplitCase cases[] = {
      {"/", "/", {""}, true},
      {"/var", "/var", {"var"}, true},
      {"/var/", "/var/", {"var", ""}, true},
      {"/var/g.name", "/var/g.name", {"var", "g.name"}, true},
      {"/var/a%20b?x=1", "/var/a b", {"var", "a b"}, true},
      {"/var/%E3%81%82", "/var/\xE3\x81\x82", {"var", "\xE3\x81\x82"}, true},
      {"/css/site.css#top", "/css/site.css", {"css", "site.css"}, true},
      {"/../system.ini", "/../system.ini", {"..", "system.ini"}, false},
      {"/a/%2e%2E/b", "/a/../b", {"a", "..", "b"}, false},
      {"/a/./b", "/a/./b", {"a", ".", "b"}, false},
      {"/a%2Fb", "/a/b", {"a/b"}, false},
      {"/a%5cb", "/a\\b", {"a\\b"}, false},
      {"/a\\..\\b", "/a\\..\\b", {"a\\..\\b"}, false},
      {"/a%00b", "", {}, false},
      {"//etc/passwd", "//etc/passwd", {"", "etc", "passwd"}, false},
      {"/C:/x", "/C:/x", {"C:", "x"}, false},
  };
  for (const CSplitCase& c : cases) {
    CRequestTarget target;
    ASSERT_FALSE(SplitRequestTarget(c.target, target)) << c.target;
    // For "/a%00b" only safe_path is compared; its path and segments are not checked.
    if (std::string_view(c.target) != "/a%00b") {
      EXPECT_EQ(target.path, c.path) << c.target;
      EXPECT_EQ(target.segments, c.segments) << c.target;
    }
    EXPECT_EQ(target.safe_path, c.safe) << c.target;
  }
}

TEST(DebugRequestTest, QueryParametersAreDecoded) {
  CRequestTarget target;
  // '+' becomes a space and %21 becomes '!'. The empty pair between "&&" is skipped, c without '='
  // gets an empty value and the later a=2 replaces a=1. bad, with its invalid escape, is left out.
  ASSERT_FALSE(SplitRequestTarget("/trace?a=1&b=x+y%21&&c&a=2&bad=%zz", target));
  EXPECT_EQ(target.segments, std::vector<std::string>{"trace"});
  const std::map<std::string, std::string> expected = {{"a", "2"}, {"b", "x y!"}, {"c", ""}};
  EXPECT_EQ(target.parameters, expected);
}

TEST(DebugRequestTest, TargetsThatAreNoPathsAreRefused) {
  for (const char* bad : {"", "*", "http://example/x", "var", "/a%2", "/a%g0"}) {
    CRequestTarget target;
    // A true result means refusal: empty, "*", an absolute URL, no leading slash, a cut-off escape
    // or a non-hex escape.
    EXPECT_TRUE(SplitRequestTarget(bad, target)) << bad;
  }
}

}  // namespace
}  // namespace velmora
