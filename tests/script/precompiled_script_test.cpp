/*
 * Checks the binary script form: blocks and labels written by WritePrecompiledScript load back
 * equal, hand-built bytes read as expected, damaged input fails with a message and no partial
 * output, and the header decides whether CVelmoraParser::Load reads binary or text. Hand-built
 * inputs follow kHeader with a record count, then records whose leading int is 1 for a label or 0
 * for a block.
 */
#include "script/precompiled_script.h"

#include <gtest/gtest.h>

#include "script/velmora_parser.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// Least significant byte first; the unsigned cast makes negatives two's complement, so Int(-2)
// gives FE FF FF FF.
std::string Int(int32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return out;
}

// The length counts the text only, not the trailing zero byte: Str("top") is 4 + 3 + 1 = 8 bytes.
std::string Str(std::string_view text) {
  return Int(static_cast<int32_t>(text.size())) + std::string(text) + '\0';
}

const std::string kHeader("KRP\x07\0", 5);  // the fourth byte is free

TEST(PrecompiledScript, RoundTripsParsedScripts) {
  const std::string script =
      "*start\n[if exp=a]A[elseif exp=b]B[else]C[/if]\n*loop\n[loop exp=x] X@[/loop]\n"
      "[lua]a=1[/lua]\n*end\n";
  CVelmoraParser text(kEncodingShiftJis);
  ASSERT_FALSE(text.Load(script));
  const std::string compiled = WritePrecompiledScript(text.GetBlocks(), text.GetLabels());
  ASSERT_TRUE(IsPrecompiledScript(compiled));
  CVelmoraParser loaded(kEncodingShiftJis);
  ASSERT_FALSE(loaded.Load(compiled));
  ASSERT_EQ(loaded.GetBlocks().size(), text.GetBlocks().size());
  for (size_t i = 0; i < text.GetBlocks().size(); ++i) {
    EXPECT_EQ(*loaded.GetBlocks()[i], *text.GetBlocks()[i]) << i;
  }
  EXPECT_EQ(loaded.GetLabels(), text.GetLabels());
  // A label holds the index of the block after it; "end" has none after it, so it equals the block
  // count.
  EXPECT_EQ(loaded.GetLabels().at("end"), static_cast<int32_t>(text.GetBlocks().size()));
}

// The count of 3 covers labels and blocks alike, and each label takes the number of blocks read
// before it, so "top" is 0 and "after" is 1.
TEST(PrecompiledScript, ReadsHandWrittenRecords) {
  // "x\0y" with length 3 is taken up to its zero byte.
  const std::string fixed = kHeader + Int(3) + Int(1) + Str("top") + Int(0) + Str("wait") + Int(9) +
                            Int(2) + Str("time") + Str("500") + Int(3) + std::string("x\0y\0", 4) +
                            Str("v") + Int(1) + Str("after");
  ScriptBlockList blocks;
  LabelTable labels;
  std::string error;
  // Success is reported as false.
  ASSERT_FALSE(ReadPrecompiledScript(fixed, blocks, labels, error)) << error;
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]->ToString(), "[wait time=\"500\" x=\"v\"]");
  EXPECT_EQ(blocks[0]->GetLine(), 9);
  EXPECT_EQ(labels.at("top"), 0);
  EXPECT_EQ(labels.at("after"), 1);
}

TEST(PrecompiledScript, RejectsDamagedFilesCleanly) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each input must return true with a message and leave both outputs empty, even where a whole
  // record came before the damage.
  const Case cases[] = {
      {"no count", kHeader + "\x01\x00"},
      {"count beyond the records", kHeader + Int(2) + Int(1) + Str("a")},
      {"huge count", kHeader + Int(0x7FFFFFFF) + Int(0) + Str("a") + Int(1) + Int(0)},
      {"name length beyond the end", kHeader + Int(1) + Int(0) + Int(1000) + "abc"},
      {"negative name length", kHeader + Int(1) + Int(0) + Int(-2) + "abc"},
      {"name without its zero byte", kHeader + Int(1) + Int(1) + Int(3) + "abc"},
      {"huge parameter count", kHeader + Int(1) + Int(0) + Str("a") + Int(1) + Int(0x40000000)},
      {"value cut short",
       kHeader + Int(1) + Int(0) + Str("a") + Int(1) + Int(1) + Str("k") + Int(5) + "ab"},
      {"unknown record type", kHeader + Int(1) + Int(2) + Str("a")},
  };
  for (const Case& c : cases) {
    ScriptBlockList blocks;
    LabelTable labels;
    std::string error;
    EXPECT_TRUE(ReadPrecompiledScript(c.bytes, blocks, labels, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_TRUE(blocks.empty()) << c.name;
    EXPECT_TRUE(labels.empty()) << c.name;
  }
  // A count that is not positive reads nothing and is no error.
  ScriptBlockList blocks;
  LabelTable labels;
  std::string error;
  // The bytes after such a count are ignored.
  EXPECT_FALSE(ReadPrecompiledScript(kHeader + Int(-1) + "junk", blocks, labels, error));
  EXPECT_TRUE(blocks.empty());
}

TEST(PrecompiledScript, HeaderDecidesTheForm) {
  // Any fourth byte passes, a nonzero fifth byte fails, and three bytes alone are too short.
  EXPECT_TRUE(IsPrecompiledScript(std::string("KRP\xFF\0", 5)));
  EXPECT_FALSE(IsPrecompiledScript(std::string("KRP\0\1", 5)));
  EXPECT_FALSE(IsPrecompiledScript("KRP"));
  // A text script that happens to start with "KRP" is parsed as text.
  CVelmoraParser parser(kEncodingShiftJis);
  EXPECT_FALSE(parser.Load("KRP text"));
  ASSERT_EQ(parser.GetBlocks().size(), 0u);  // a line tag without tag.ini
  EXPECT_EQ(parser.GetMessages().size(), 1u);
  // A damaged precompiled script fails with one message.
  CVelmoraParser damaged(kEncodingShiftJis);
  // A count of 5 with no records after it makes Load return true.
  EXPECT_TRUE(damaged.Load(kHeader + Int(5)));
  EXPECT_EQ(damaged.GetMessages().size(), 1u);
}

}  // namespace
}  // namespace velmora
