// The var tag's conversions, encodings, signatures, dates and files.
#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "var_tag_fixture.h"
#include "variables/text_coding.h"

namespace velmora {
namespace {

// Each byte becomes two lowercase hex digits, so "\x0b\xaa" gives "0baa". The cast to unsigned
// char keeps bytes of 0x80 and above from sign-extending into "ffffff..". `pair` holds the two
// digits plus the terminator.
std::string ToHex(std::string_view bytes) {
  std::string out;
  char pair[3];
  for (const char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
    out += pair;
  }
  return out;
}

// UTF-8 and Shift_JIS of "日本語テキスト".
const std::string kUtf8Text =
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88";
const std::string kSjisText = "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67";

// Each case must produce exactly one report and must leave "c" unset. A missing "to" is reported
// before a missing source, so the empty case gets the "to" message. "utf-8" (with a hyphen) and an
// empty "to" are both rejected as invalid, while "utf8" gets through to the source check.
TEST_F(VarTagTest, ConvertEncodingErrors) {
  struct Case {
    std::vector<Parameter> parameters;
    std::string message;
  };
  const Case cases[] = {
      {{{"source", "x"}}, "変換先文字コード(to)の指定がありません。"},
      {{}, "変換先文字コード(to)の指定がありません。"},
      {{{"to", "utf8"}}, "変換元(source)の指定がありません。"},
      {{{"to", "utf-8"}, {"source", "x"}}, "変換先文字コード(to)の指定が不正です。"},
      {{{"to", ""}, {"source", "x"}}, "変換先文字コード(to)の指定が不正です。"},
  };
  for (const Case& c : cases) {
    CScriptBlock::Parameters map{{"name", "c"}, {"system", "convert_encoding"}};
    for (const Parameter& parameter : c.parameters) map.insert(parameter);
    m_tag.Execute(CScriptBlock("var", map, 1));
    EXPECT_EQ(TakeReports(), std::vector<std::string>{c.message});
    EXPECT_EQ(Get("c"), std::nullopt);
  }
}

TEST_F(VarTagTest, ConvertEncoding) {
  struct Case {
    std::string source;
    const char* from;  // null: absent
    const char* to;
    std::string expected;
  };
  // When "from" is absent or unknown, the source encoding is detected, so "latin1" applied to
  // Shift_JIS bytes still converts correctly. ASCII text passes through unchanged, and empty input
  // gives empty output.
  const Case cases[] = {
      {kSjisText, "sjis", "utf8", kUtf8Text},   {kUtf8Text, "utf8", "sjis", kSjisText},
      {kUtf8Text, nullptr, "sjis", kSjisText},   // detected
      {kSjisText, "latin1", "utf8", kUtf8Text},  // unknown: detected
      {"plain", "utf8", "euc", "plain"},        {"", "sjis", "utf8", ""},
  };
  for (const Case& c : cases) {
    CScriptBlock::Parameters map{
        {"name", "c"}, {"system", "convert_encoding"}, {"source", c.source}, {"to", c.to}};
    if (c.from != nullptr) map.emplace("from", c.from);
    m_tag.Execute(CScriptBlock("var", map, 1));
    EXPECT_EQ(Get("c"), c.expected) << c.to;
  }
  // Through ISO-2022-JP and back.
  Run({{"name", "jis"}, {"system", "convert_encoding"}, {"source", kUtf8Text}, {"to", "jis"}});
  ASSERT_TRUE(Get("jis").has_value());
  // The text starts with double-byte characters, so the ISO-2022-JP form must open with an escape
  // sequence at offset 0.
  EXPECT_EQ(Get("jis")->find('\x1B'), 0u);
  Run({{"name", "back"},
       {"system", "convert_encoding"},
       {"source", *Get("jis")},
       {"from", "jis"},
       {"to", "utf8"}});
  EXPECT_EQ(Get("back"), kUtf8Text);
  // None of the conversions above reported anything, including those with an absent or unknown
  // "from".
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(VarTagTest, ToUtf8AndToSjis) {
  Run({{"name", "u"}, {"system", "to_utf8"}, {"source", kSjisText}});
  Run({{"name", "s"}, {"system", "to_sjis"}, {"source", kUtf8Text}});
  EXPECT_EQ(Get("u"), kUtf8Text);
  EXPECT_EQ(Get("s"), kSjisText);
}

TEST_F(VarTagTest, CharacterReferenceToUtf8) {
  struct Case {
    std::string source;
    std::string expected;
  };
  // References may be decimal, or hex with "x" or "X". The code point is reduced modulo 65536
  // before it is written as UTF-8. A reference with no digits is copied literally. The byte after
  // the digits is dropped whether or not it is ';'.
  const Case cases[] = {
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&#26085;&#x672c;", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"&#65x", "A"},      // the byte after the digits goes, whatever it is
      {"&#65", "A"},       // digits up to the end
      {"&#x10041;", "A"},  // modulo 65536
      {"&#131137;", "A"},  // 131137 = 2 * 65536 + 65
      {"&#;&#x;&#", "&#;&#x;&#"},
      {"& #65;", "& #65;"},
      {"a&&#97;b", "a&ab"},
      {"&#xFFFF;", "\xEF\xBF\xBF"},
  };
  for (const Case& c : cases) {
    Run({{"name", "r"}, {"system", "character_reference_to_utf8"}, {"source", c.source}});
    EXPECT_EQ(Get("r"), c.expected) << c.source;
  }
}

TEST_F(VarTagTest, UrlEncodeAndDecode) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  // The unreserved characters pass through unchanged. Every other byte, including space, NUL and
  // 0xFF, becomes "%" plus two uppercase hex digits. Decoding each encoding must give back the
  // original text.
  const Case cases[] = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b+c/d?e=f&g", "a%20b%2Bc%2Fd%3Fe%3Df%26g"},
      {"\xE3\x81\x82", "%E3%81%82"},
      {std::string("\0\xFF", 2), "%00%FF"},
      {"", ""},
  };
  for (const Case& c : cases) {
    Run({{"name", "e"}, {"system", "url_encode"}, {"source", c.text}});
    EXPECT_EQ(Get("e"), c.encoded);
    Run({{"name", "d"}, {"system", "url_decode"}, {"source", c.encoded}});
    EXPECT_EQ(Get("d"), c.text);
  }
  // This table uses inputs the encoder never produces, so it calls UrlDecode directly rather than
  // round-tripping through the tag.
  const Case decodes[] = {
      {"a+b", "a b"},
      {"%41%4a%4A", "AJJ"},
      {"%4G", "\x04"},                // reading stops at the first non-digit
      {"%G4", std::string(1, '\0')},  // no digit gives 0
      {"%", "%"},                     // too short: copied, nothing past the end read
      {"x%4", "x%4"},
      {"%%41", std::string("\0"
                           "1",
                           2)},  // "%4" has no leading digit: 0, then "1"
      {"%+F", "\x0F"},           // strtol takes the sign
  };
  for (const Case& c : decodes) {
    EXPECT_EQ(UrlDecode(c.text), c.encoded) << c.text;
  }
}

TEST_F(VarTagTest, Base64Encode) {
  // RFC 4648 section 10.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
  };
  for (const auto& [text, encoded] : cases) {
    Run({{"name", "b"}, {"system", "base64_encode"}, {"source", text}});
    EXPECT_EQ(Get("b"), encoded);
  }
}

TEST_F(VarTagTest, HmacSha1MatchesRfc2202) {
  struct Vector {
    std::string key;
    std::string message;
    const char* digest;
  };
  const Vector vectors[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16"
       "\x17\x18\x19",
       std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  // Each vector is checked twice: the raw digest as hex, then the tag's output against
  // Base64Encode of that same digest. The 80-byte keys are longer than the 64-byte SHA-1 block, so
  // they take HMAC's hash-the-key-first path.
  for (const Vector& v : vectors) {
    const std::string digest = HmacSha1(v.key, v.message);
    EXPECT_EQ(ToHex(digest), v.digest);
    Run({{"name", "h"}, {"system", "hmac_sha1_base64"}, {"message", v.message}, {"key", v.key}});
    EXPECT_EQ(Get("h"), Base64Encode(digest));
  }
  // Empty key and message (a known value).
  EXPECT_EQ(ToHex(HmacSha1("", "")), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
  Run({{"name", "h"},
       {"system", "hmac_sha1_base64"},
       {"message", "what do ya want for nothing?"},
       {"key", "Jefe"}});
  // This fixed string checks the tag's output independently of Base64Encode.
  EXPECT_EQ(Get("h"), "7/zfauXrL6LSdBbV8YTfnCWafHk=");
}

// Fields are written without leading zeros. Unix time 0 plus nine hours is 09:00 on 1970-01-01.
// kNow's 05:06:07 UTC becomes 14:06:07 on the same day. The value -86400 plus nine hours is -54000
// seconds, which is 09:00 on 1969-12-31. "unixtime" returns kNow with no zone shift.
TEST_F(VarTagTest, DateAndUnixTime) {
  // The fake zone is nine hours east of UTC.
  Run({{"name", "d"}, {"system", "date"}, {"unixtime", "0"}});
  const char* fields[] = {".year", ".month", ".day", ".hour", ".minute", ".second"};
  const char* epoch[] = {"1970", "1", "1", "9", "0", "0"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Get(std::string("d") + fields[i]), epoch[i]);
  // Default: now, 2021-03-04 05:06:07 UTC.
  Run({{"name", "n"}, {"system", "date"}});
  const char* now[] = {"2021", "3", "4", "14", "6", "7"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Get(std::string("n") + fields[i]), now[i]);
  Run({{"name", "b"}, {"system", "date"}, {"unixtime", "-86400"}});
  EXPECT_EQ(Get("b.year"), "1969");
  EXPECT_EQ(Get("b.day"), "31");
  Run({{"name", "u"}, {"system", "unixtime"}});
  EXPECT_EQ(Get("u"), std::to_string(CFakeVarTagHost::kNow));
}

TEST(FormatDateTimeTest, Patterns) {
  // tm_mon counts from 0, so 2 is March; tm_year counts from 1900.
  std::tm time{};
  time.tm_year = 2009 - 1900;
  time.tm_mon = 2;
  time.tm_mday = 4;
  time.tm_hour = 15;
  time.tm_min = 6;
  time.tm_sec = 7;
  const std::pair<const char*, const char*> cases[] = {
      {"", "2009/03/04 15:06:07"},
      {"yyyy/MM/dd hh:mm:ss", "2009/03/04 15:06:07"},
      {"yy-M-d h:m:s", "09-3-4 15:6:7"},
      {"yyyy年M月d日", "2009年3月4日"},
      {"MM MM", "03 MM"},          // only the first occurrence
      {"no fields", "no fiel47"},  // single letters match anywhere
      {"hh:mm", "15:06"},
  };
  for (const auto& [pattern, expected] : cases) {
    EXPECT_EQ(FormatDateTime(pattern, time), expected) << pattern;
  }
}

class VarTagFileTest : public VarTagTest {
 protected:
  void SetUp() override {
    // The random seed and the test name keep the folders of different tests and runs apart. The
    // remove_all clears whatever an interrupted earlier run left behind. "sub" gives a folder for
    // the not-a-file case.
    m_folder =
        std::filesystem::temp_directory_path() /
        ("velmora_var_tag_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder / "sub");
    // Names looked up in the save folder now resolve inside m_folder, through the host's
    // IsSaveFolderFile.
    m_host.m_save_folder = m_folder;
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }

  std::string Write(const std::string& name, const std::string& content) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the path is returned. Binary mode keeps the bytes exact for the CRC test.
    std::ofstream(m_folder / name, std::ios::binary) << content;
    return (m_folder / name).string();
  }

  std::filesystem::path m_folder;
};

TEST_F(VarTagFileTest, FileExists) {
  const std::string path = Write("data.bin", "x");
  struct Case {
    std::string file;
    const char* save;  // null: absent
    const char* expected;
  };
  // A full path is checked as given when "save" is absent or "0". With "save" set to "1", a bare
  // name is looked up in the save folder.
  const Case cases[] = {
      {path, nullptr, "1"},   {path + ".missing", nullptr, "0"},
      {"data.bin", "1", "1"}, {"missing.bin", "1", "0"},
      {"sub", "1", "0"},  // a folder is not a file
      {path, "0", "1"},
  };
  // Both spellings of the system name must behave the same on every case.
  for (const char* system : {"file_exists", "file_exist"}) {
    for (const Case& c : cases) {
      CScriptBlock::Parameters map{{"name", "r"}, {"system", system}, {"file", c.file}};
      if (c.save != nullptr) map.emplace("save", c.save);
      m_tag.Execute(CScriptBlock("var", map, 1));
      EXPECT_EQ(Get("r"), c.expected) << system << " " << c.file;
    }
  }
}

TEST_F(VarTagFileTest, FileUpdateTime) {
  Write("slot.dat", "x");
  // The host reports m_file_time rather than the file's real modification time, so the expected
  // text is fixed. BreakDown(0) has no zone offset added, which is why the result is midnight.
  m_host.m_file_time = CFakeVarTagHost::BreakDown(0);
  Run({{"name", "t"}, {"system", "file_update_time"}, {"file", "slot.dat"}});
  EXPECT_EQ(Get("t"), "1970/01/01 00:00:00");
  Run({{"name", "t"}, {"system", "file_update_time"}, {"file", "slot.dat"}, {"format", "yy.M.d"}});
  EXPECT_EQ(Get("t"), "70.1.1");
  // A missing file gives the "noexist" text, or an empty string when no "noexist" is given.
  Run({{"name", "t"}, {"system", "file_update_time"}, {"file", "none.dat"}, {"noexist", "----"}});
  EXPECT_EQ(Get("t"), "----");
  Run({{"name", "t"}, {"system", "file_update_time"}, {"file", "none.dat"}});
  EXPECT_EQ(Get("t"), "");
}

TEST_F(VarTagFileTest, FileCrc) {
  const std::string empty = Write("empty.bin", "");
  const std::string text = Write("text.bin", "123456789");  // CRC-32 check value cbf43926
  // Two chunks and a bit: the chunks must chain.
  std::string large(static_cast<size_t>(CVarTag::kCrcChunkSize) * 2 + 5, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  const std::string big = Write("big.bin", large);
  // crc32(0L, Z_NULL, 0) gives zlib's initial CRC value.
  const uLong big_crc =
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(large.data()), large.size());
  char big_text[16];
  // "%lx" gives lowercase hex without padding, matching the tag's default output. The empty file's
  // "0" shows that no padding is added.
  std::snprintf(big_text, sizeof big_text, "%lx", big_crc);
  struct Case {
    std::string file;
    std::vector<Parameter> flags;
    std::string expected;
  };
  const Case cases[] = {
      {text, {}, "cbf43926"},
      {text, {{"caps", "1"}}, "CBF43926"},
      {text, {{"zerox", "1"}}, "0xcbf43926"},
      {text, {{"zerox", "1"}, {"caps", "1"}}, "0xCBF43926"},
      {text, {{"zerox", "0"}, {"caps", "0"}}, "cbf43926"},
      {empty, {}, "0"},
      {empty, {{"zerox", "1"}}, "0x0"},
      {big, {}, big_text},
  };
  for (const Case& c : cases) {
    CScriptBlock::Parameters map{{"name", "c"}, {"system", "file_crc"}, {"file", c.file}};
    for (const Parameter& flag : c.flags) map.insert(flag);
    m_tag.Execute(CScriptBlock("var", map, 1));
    EXPECT_EQ(Get("c"), c.expected) << c.file;
  }
  // Deleting "c" first means a missing file shows up as "c" being unset, instead of still holding
  // the previous case's value.
  m_host.m_variables.Delete("c");
  Run({{"name", "c"}, {"system", "file_crc"}, {"file", text + ".missing"}});
  EXPECT_EQ(Get("c"), std::nullopt);
}

TEST_F(VarTagTest, GetExeParameter) {
  // Each argument becomes a member named "arg.<key>" holding its value.
  m_host.m_arguments = {{"debug", "1"}, {"mode", "window"}};
  Run({{"name", "arg"}, {"system", "get_exe_parameter"}});
  EXPECT_EQ(Get("arg.debug"), "1");
  EXPECT_EQ(Get("arg.mode"), "window");
}

}  // namespace
}  // namespace velmora
