#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "storage/serializer.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

using TextMap = CVelmoraVariables::TextMap;
using EScope = CVelmoraVariables::EScope;

TextMap AllTexts(const CVariables& store) {
  TextMap texts;
  for (const auto& [name, value] : store.GetMap()) texts.emplace(name, value.GetString());
  return texts;
}

// A store as a game in progress leaves it: every scope, a macro frame.
class VariablesSerializationTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    m_source.AddQuoteCharacter('\'');
    m_source.SetInt("count", 5);
    m_source.SetString("name", "\x95\x5C text");
    m_source.SetInt("arr.0", -1);
    m_source.SetInt("g.cleared", 1);
    m_source.SetInt("s.bgmvol", 800);
    m_source.SetInt("t.scratch", 3);
    CVelmoraVariables& frame = m_source.PushFrame();
    frame.SetString("foo", "1");
    frame.SetInt("n", 12);
    m_source.PushFrame().SetString("bar", "");
  }

  // Writes m_source and reads it into `target`, in keyed or plain mode.
  void RoundTrip(CVelmoraVariables& target) {
    CSerializer writer(GetParam());
    writer.WriteObject(30, m_source);
    CSerializer reader(GetParam());
    ASSERT_FALSE(reader.Attach(writer.Finish()));
    ASSERT_TRUE(reader.ReadObject(30, target));
  }

  CVelmoraVariables m_source;
};

TEST_P(VariablesSerializationTest, SlotRoundTripRestoresGameVariablesAsTextAndFrames) {
  CVelmoraVariables loaded;
  loaded.SetInt("g.kept", 2);
  loaded.SetInt("s.kept", 3);
  loaded.SetInt("stale", 4);  // a game variable of the play-through being left
  loaded.SetInt("t.stale", 5);
  loaded.PushFrame().SetInt("stale", 6);
  loaded.SetGlobalsChanged(false);
  RoundTrip(loaded);

  EXPECT_EQ(loaded.GetQuoteCharacters(), (std::set<uint8_t>{'\''}));
  EXPECT_EQ(AllTexts(loaded), (TextMap{{"count", "5"},
                                       {"name", "\x95\x5C text"},
                                       {"arr.0", "-1"},
                                       {"g.kept", "2"},
                                       {"s.kept", "3"}}));
  // Numbers come back as text that still behaves as a number.
  EXPECT_TRUE(loaded.Find("count")->IsString());
  EXPECT_EQ(loaded.EvaluateToText("count * 2"), "10");
  EXPECT_FALSE(loaded.IsGlobalsChanged());

  ASSERT_EQ(loaded.GetFrameCount(), 2u);
  EXPECT_EQ(AllTexts(loaded.GetFrame(0)), (TextMap{{"foo", "1"}, {"n", "12"}}));
  EXPECT_EQ(AllTexts(loaded.GetFrame(1)), (TextMap{{"bar", ""}}));
  EXPECT_EQ(loaded.GetString("bar"), "");
  EXPECT_FALSE(loaded.PopFrame());
  EXPECT_EQ(loaded.GetString("foo"), "1");
}

INSTANTIATE_TEST_SUITE_P(KeyedAndPlain, VariablesSerializationTest, ::testing::Values(false, true),
                         [](const auto& test_info) { return test_info.param ? "Plain" : "Keyed"; });

TEST(VariablesSerialization, MissingFieldsKeepTheirState) {
  // An object that holds only the game variables.
  CSerializer writer;
  writer.BeginObject(30);
  writer.WriteTextMap(CVelmoraVariables::kKeyVariables, TextMap{{"a", "1"}});
  writer.EndObject();
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));

  CVelmoraVariables loaded;
  loaded.AddQuoteCharacter('\'');
  loaded.PushFrame().SetInt("p", 1);
  ASSERT_TRUE(reader.ReadObject(30, loaded));
  EXPECT_EQ(loaded.GetString("a"), "1");
  EXPECT_EQ(loaded.GetQuoteCharacters(), (std::set<uint8_t>{'\''}));
  EXPECT_EQ(loaded.GetFrameCount(), 1u);
}

TEST(VariablesSerialization, ScopedNamesInASlotAreNotRestored) {
  // A damaged or hand-made slot must not set globals or system settings.
  CSerializer writer;
  writer.BeginObject(30);
  writer.WriteTextMap(CVelmoraVariables::kKeyVariables,
                      TextMap{{"g.x", "1"}, {"s.bgmvol", "0"}, {"t.y", "2"}, {"z", "3"}});
  writer.EndObject();
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));
  CVelmoraVariables loaded;
  ASSERT_TRUE(reader.ReadObject(30, loaded));
  EXPECT_EQ(AllTexts(loaded), (TextMap{{"z", "3"}}));
}

TEST(VariablesSerialization, DamagedFrameCountsAndNestedFramesAreRefused) {
  // A count of a billion frames in a short body, then frames inside a frame.
  {
    CSerializer writer;
    writer.BeginObject(30);
    writer.WriteCount(CVelmoraVariables::kKeyFrames, 1000000000u);
    writer.EndObject();
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(writer.Finish()));
    CVelmoraVariables loaded;
    loaded.PushFrame();
    reader.ReadObject(30, loaded);
    EXPECT_EQ(loaded.GetFrameCount(), 1u);
  }
  {
    CVelmoraVariables source;
    CVelmoraVariables& frame = source.PushFrame();
    frame.PushFrame().SetInt("deep", 1);  // a frame of a frame is not saved
    frame.SetInt("p", 2);
    CSerializer writer;
    writer.WriteObject(30, source);
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(writer.Finish()));
    CVelmoraVariables loaded;
    ASSERT_TRUE(reader.ReadObject(30, loaded));
    ASSERT_EQ(loaded.GetFrameCount(), 1u);
    EXPECT_EQ(loaded.GetFrame(0).GetFrameCount(), 0u);
    EXPECT_EQ(loaded.GetString("p"), "2");
  }
}

TEST(VariablesSerialization, GlobalAndSystemScopesForTheirFiles) {
  CVelmoraVariables store;
  store.SetInt("g.a", 1);
  store.SetString("g.b", "x");
  store.SetInt("s.bgmvol", 1000);
  store.SetInt("game", 1);
  EXPECT_EQ(store.GetTexts(EScope::kGlobal), (TextMap{{"g.a", "1"}, {"g.b", "x"}}));
  EXPECT_EQ(store.GetTexts(EScope::kSystem), (TextMap{{"s.bgmvol", "1000"}}));

  // "saveg.dat" read at start-up: what the file holds is no change, and a
  // name of another scope in the file is ignored.
  CVelmoraVariables fresh;
  fresh.SetInt("s.bgmvol", 1000);
  fresh.RestoreTexts(EScope::kGlobal, TextMap{{"g.a", "7"}, {"s.bgmvol", "0"}});
  EXPECT_FALSE(fresh.IsGlobalsChanged());
  EXPECT_EQ(fresh.GetString("g.a"), "7");
  EXPECT_TRUE(fresh.Find("g.a")->IsString());
  EXPECT_EQ(fresh.GetInt("s.bgmvol"), 1000);
  fresh.RestoreTexts(EScope::kSystem, TextMap{{"s.bgmvol", "500"}});
  EXPECT_EQ(fresh.GetInt("s.bgmvol"), 500);
  // After that, assigning the loaded value again is still no change.
  fresh.SetInt("g.a", 7);
  EXPECT_FALSE(fresh.IsGlobalsChanged());
}

}  // namespace
}  // namespace velmora
