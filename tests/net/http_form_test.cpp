// The form bodies of httppost and the unison upload.
#include "net/http_form.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(HttpFormTest, TextFieldsAreJoinedAsWritten) {
  CHttpForm form;
  form.AddText("name", "a b&c");
  form.AddText("score", "10");
  EXPECT_FALSE(form.HasFiles());
  // No percent-encoding: the values go as the script wrote them.
  EXPECT_EQ(form.UrlEncoded(), "name=a b&c&score=10");
}

TEST(HttpFormTest, MultipartLaysOutEveryPartInOrder) {
  CHttpForm form;
  form.AddText("id", "7");
  form.AddFile("file", "save01.dat", std::string("\0\x01", 2), "Content-Type: application/octet-stream");
  EXPECT_TRUE(form.HasFiles());
  EXPECT_EQ(form.Multipart("1700000000"),
            std::string("--1700000000\r\n"
                        "Content-Disposition: form-data; name=\"id\"\r\n\r\n7\r\n"
                        "--1700000000\r\n"
                        "Content-Disposition: form-data; name=\"file\"; filename=\"save01.dat\"\r\n"
                        "Content-Type: application/octet-stream\r\n\r\n") +
                std::string("\0\x01", 2) + "\r\n--1700000000--\r\n");
}

TEST(HttpFormTest, BoundaryNeverOccursInTheContent) {
  struct Case {
    const char* content;
    const char* boundary;
  };
  const Case cases[] = {
      {"plain", "1700000000"},
      // The time itself is in the file: the next numbers are tried.
      {"x\r\n--1700000000--\r\n", "1700000001"},
      {"--1700000000 --1700000001 --1700000002", "1700000003"},
      // Without its dashes the number cannot end a part.
      {"1700000000", "1700000000"},
  };
  for (const Case& c : cases) {
    CHttpForm form;
    form.AddFile("f", "a.bin", c.content);
    EXPECT_EQ(form.ChooseBoundary(1700000000), c.boundary) << c.content;
  }
}

}  // namespace
}  // namespace velmora
