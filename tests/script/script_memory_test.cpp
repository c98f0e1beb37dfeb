// Where a parsed script's blocks, parameters, block list and labels live:
// they share one memory with the script, and whatever leaves the script (a
// moved or copied map or list, a block kept after the parser is gone) must
// stay valid on its own. Run under the address sanitizer, a use after free
// here fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "script/label_table.h"
#include "script/precompiled_script.h"
#include "script/velmora_parser.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// Values longer than any small-string buffer, so they own heap bytes too.
const std::string kLong = "a value long enough to live outside the string itself";

ScriptBlockList ParseBlocks(const std::string& text) {
  CVelmoraParser parser(kEncodingShiftJis);
  EXPECT_FALSE(parser.Load(text));
  return parser.TakeBlocks();
}

TEST(ScriptMemory, BlocksOutliveTheirParser) {
  ScriptBlockPtr kept;
  ScriptBlockList copied;
  {
    ScriptBlockList blocks = ParseBlocks("[x a=\"" + kLong + "\" b=2]\n[y]");
    ASSERT_EQ(blocks.size(), 2u);
    kept = blocks[0];
    copied = blocks;  // a copy of the list holds the same blocks
  }
  EXPECT_EQ(kept->GetString("a"), kLong);
  EXPECT_EQ(copied[1]->GetName(), "y");
}

TEST(ScriptMemory, ParametersLeavingABlockKeepTheirValues) {
  CScriptBlock::Parameters moved;
  CScriptBlock::Parameters copied;
  CScriptBlock block_copy;
  {
    ScriptBlockList blocks = ParseBlocks("[x a=\"" + kLong + "\" b=2 c=3]");
    CScriptBlock& block = *blocks[0];
    copied = block.GetParameters();
    block_copy = block;
    moved = std::move(block.GetParameters());
    // The block lost its parameters, not the ones moved out.
    EXPECT_TRUE(block.GetParameters().empty());
  }
  for (const CScriptBlock::Parameters* map : {&moved, &copied, &block_copy.GetParameters()}) {
    ASSERT_EQ(map->size(), 3u);
    EXPECT_EQ(map->find("a")->second, kLong);
    EXPECT_EQ(map->find("c")->second, "3");
  }
}

TEST(ScriptMemory, ParsedBlocksGrowPastTheirRoom) {
  ScriptBlockList blocks = ParseBlocks("[x m=1]");
  CScriptBlock& block = *blocks[0];
  // Keys before, between and after the parsed one, more than the block had room for.
  for (const char* key : {"z", "a", "n", "b", "\vindex"}) block.SetString(key, kLong + key);
  block.SetString("m", "2");
  std::vector<std::string> keys;
  for (const auto& [key, value] : block.GetParameters()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"\vindex", "a", "b", "m", "n", "z"}));
  EXPECT_EQ(block.GetString("n"), kLong + "n");
  EXPECT_EQ(block.GetString("m"), "2");
  block.Erase("a");
  EXPECT_FALSE(block.Has("a"));
  EXPECT_EQ(block.GetString("b"), kLong + "b");
}

TEST(ScriptMemory, TakenListsAndLabelsMoveIntoExistingContainers) {
  // As the script cache takes them: move-assigned into default-made containers.
  ScriptBlockList blocks;
  LabelTable labels;
  for (const bool precompiled : {false, true}) {
    SCOPED_TRACE(precompiled);
    std::string text = "*top\n[x a=\"" + kLong + "\"]\n*end\n";
    if (precompiled) {
      CVelmoraParser source(kEncodingShiftJis);
      ASSERT_FALSE(source.Load(text));
      text = WritePrecompiledScript(source.GetBlocks(), source.GetLabels());
    }
    {
      CVelmoraParser parser(kEncodingShiftJis);
      ASSERT_FALSE(parser.Load(text));
      blocks = parser.TakeBlocks();
      labels = parser.TakeLabels();
    }
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->GetString("a"), kLong);
    EXPECT_EQ(labels.at("end"), 1);
    blocks.push_back(blocks[0]);  // still growable after its parser is gone
    EXPECT_EQ(blocks.back()->GetName(), "x");
  }
}

TEST(LabelTable, FindsReplacesAndKeeps) {
  LabelTable labels;
  EXPECT_EQ(labels.find("none"), labels.end());
  EXPECT_THROW(static_cast<void>(labels.at("none")), std::out_of_range);
  EXPECT_TRUE(labels.insert_or_assign("a", 1).second);
  EXPECT_FALSE(labels.insert_or_assign("a", 2).second);
  EXPECT_EQ(labels.at("a"), 2);
  EXPECT_FALSE(labels.emplace("a", 3).second);
  EXPECT_EQ(labels.at("a"), 2);
  EXPECT_TRUE(labels.contains("a"));
  EXPECT_FALSE(labels.contains("A"));
  EXPECT_FALSE(labels.contains(""));
  labels.clear();
  EXPECT_TRUE(labels.empty());
  EXPECT_FALSE(labels.contains("a"));
}

TEST(LabelTable, ManyLabelsAndOrderFreeEquality) {
  LabelTable forward;
  LabelTable backward;
  constexpr int kCount = 5000;
  for (int i = 0; i < kCount; ++i) forward.insert_or_assign("label" + std::to_string(i), i);
  for (int i = kCount - 1; i >= 0; --i) backward.insert_or_assign("label" + std::to_string(i), i);
  ASSERT_EQ(forward.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(forward.at("label" + std::to_string(i)), i);
  EXPECT_EQ(forward, backward);
  backward.insert_or_assign("label7", 8);
  EXPECT_NE(forward, backward);
  LabelTable copy = forward;
  EXPECT_EQ(copy, forward);
}

}  // namespace
}  // namespace velmora
