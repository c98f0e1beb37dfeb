/*
 * Exercises CScriptBlock, a named tag with a line, a source string and string-keyed parameters:
 * reading values as numbers and flags, its bracketed and comma-joined forms, copying, and
 * CSerializer round trips, including a serialized shape holding a kind and a text instead of a
 * name.
 */
#include "script/script_block.h"

#include <gtest/gtest.h>

#include "storage/serializer.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

TEST(ScriptBlock, ParameterReadingConventions) {
  struct Case {
    const char* value;
    int32_t integer;
    double real;
    bool boolean;
  };
  // GetInt skips leading blanks, takes a sign and digits up to the first other character,
  // truncates and clamps to int32 ("-3.9" gives -3); in every case GetBool is true when that
  // integer is nonzero, so "0.5" reads false.
  const Case cases[] = {
      {"500", 500, 500.0, true},
      {"12px", 12, 12.0, true},
      {"abc", 0, 0.0, false},
      {"-3.9", -3, -3.9, true},
      {"  +7", 7, 7.0, true},
      {"", 0, 0.0, false},
      {"true", 0, 0.0, false},
      {"0", 0, 0.0, false},
      {"0.5", 0, 0.5, false},
      {"99999999999", INT32_MAX, 99999999999.0, true},
      {"-99999999999", INT32_MIN, -99999999999.0, true},
  };
  for (const Case& c : cases) {
    const CScriptBlock block("x", "v", c.value, 1);
    EXPECT_EQ(block.GetInt("v"), c.integer) << c.value;
    EXPECT_DOUBLE_EQ(block.GetReal("v"), c.real) << c.value;
    EXPECT_EQ(block.GetBool("v"), c.boolean) << c.value;
  }
  // A default applies only to an absent key; a present empty value reads 0, not 42.
  const CScriptBlock block("x", "empty", "", 1);
  EXPECT_TRUE(block.Has("empty"));
  EXPECT_FALSE(block.Has("absent"));
  EXPECT_EQ(block.GetString("absent"), "");
  EXPECT_EQ(block.GetInt("absent", 42), 42);
  EXPECT_EQ(block.GetInt("empty", 42), 0);
  EXPECT_TRUE(block.GetBool("absent", true));
}

TEST(ScriptBlock, PrintedAndCommaForms) {
  CScriptBlock font("font", 3);
  font.SetString("size", "24");
  font.SetString("0", "bold");
  // Parameters print in key order, so "0" precedes "size".
  EXPECT_EQ(font.ToString(), "[font 0=\"bold\" size=\"24\"]");
  EXPECT_EQ(CScriptBlock("wait", "time", "500", 1).ToString(), "[wait time=\"500\"]");
  EXPECT_EQ(CScriptBlock("r").ToString(), "[r]");
  // Values are not escaped in the printed form.
  EXPECT_EQ(CScriptBlock("t", "v", "a\"b", 1).ToString(), "[t v=\"a\"b\"]");

  CScriptBlock var("var", 1);
  var.SetString("name", "a,b");
  var.SetString("value", "\x83\x2C,");  // a Shift_JIS character whose trail byte is ","
  // Commas inside keys and values get a backslash; in Shift_JIS the byte after a lead byte belongs
  // to the character and stays unescaped, while UTF-8 sees a plain comma.
  EXPECT_EQ(var.ToCommaString(kEncodingShiftJis), "var,name,a\\,b,value,\x83\x2C\\,");
  EXPECT_EQ(var.ToCommaString(kEncodingUtf8), "var,name,a\\,b,value,\x83\\,\\,");
}

TEST(ScriptBlock, CopiesAllFields) {
  CScriptBlock block("image", "path", "a.png", 7);
  block.SetSource("chunk");
  const CScriptBlock copy(block);
  EXPECT_EQ(copy, block);
  CScriptBlock assigned;
  assigned = block;
  // Assignment carries the source and line too.
  EXPECT_EQ(assigned.GetSource(), "chunk");
  EXPECT_EQ(assigned.GetLine(), 7);
}

TEST(ScriptBlock, SerializesLineNameAndParameters) {
  CScriptBlock block("image", "path", "a.png", 7);
  block.SetString("\vindex", "12");
  block.SetSource("not saved");
  CSerializer writer;
  // Only name, line and parameters are written: the source comes back empty, while the "\vindex"
  // key survives.
  writer.WriteObject(5, block);
  writer.WriteInt32(6, 99);
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));
  CScriptBlock read;
  ASSERT_TRUE(reader.ReadObject(5, read));
  EXPECT_EQ(read.GetName(), "image");
  EXPECT_EQ(read.GetLine(), 7);
  EXPECT_EQ(read.GetParameters(), block.GetParameters());
  EXPECT_EQ(read.GetSource(), "");
  int32_t after = 0;
  // Still found, so reading the block stops at the end of its own object.
  EXPECT_TRUE(reader.ReadInt32(6, after));
  EXPECT_EQ(after, 99);
}

TEST(ScriptBlock, ConvertsLegacyTextBlocks) {
  struct Case {
    int32_t kind;
    const char* name;
    const char* data;
  };
  // Kind 0 becomes a "print" block with the text as "data"; kind 1 makes the text the name, with
  // no "data".
  for (const Case& c : {Case{0, "print", "Hello"}, Case{1, "Hello", nullptr}}) {
    CSerializer writer;
    writer.BeginObject(1);
    // Tag 2 holds the line, tag 3 the text, tag 0 an empty count and tag 1 the kind.
    writer.WriteInt32(2, 4);
    writer.WriteString(3, "Hello");
    writer.WriteCount(0, 0);
    writer.WriteInt32(1, c.kind);
    writer.EndObject();
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(writer.Finish()));
    CScriptBlock block;
    ASSERT_TRUE(reader.ReadObject(1, block));
    EXPECT_EQ(block.GetName(), c.name) << c.kind;
    EXPECT_EQ(block.GetLine(), 4);
    EXPECT_EQ(block.Has("data"), c.data != nullptr) << c.kind;
    if (c.data) {
      EXPECT_EQ(block.GetString("data"), c.data);
    }
  }
}

}  // namespace
}  // namespace velmora
