/*
 * Tests the name-to-value stores: CVariables for lookup, creation on write, stable cell addresses
 * and family deletion, and CVelmoraVariables for the scoped behaviour on top. Scope comes from the
 * prefix with its dot. g. names are tracked by a changed flag and survive ClearTemporary, s. names
 * survive both an empty Delete and ClearTemporary, and other names are cleared by both. Pushed
 * frames shadow the global map for reads only; writes, deletes and clears act on the global map.
 */
#include "variables/variables.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// Names reads the store's own map, so frame variables never appear in it.
std::set<std::string> Names(const CVariables& store) {
  std::set<std::string> names;
  for (const auto& [name, value] : store.GetMap()) names.insert(name);
  return names;
}

// Fill gives each name the value 1; only the names matter to these tests.
void Fill(CVariables& store, std::initializer_list<const char*> names) {
  for (const char* name : names) store.SetInt(name, 1);
}

// Reading a missing name returns a default (nullptr, 0, "") without creating it. Both first writes
// return false, and the text "12" reads back as the number 12.
TEST(Variables, ReadingAMissingVariableCreatesNothing) {
  CVariables store;
  EXPECT_EQ(store.Find("x"), nullptr);
  EXPECT_EQ(store.GetInt("x"), 0);
  EXPECT_EQ(store.GetString("x"), "");
  EXPECT_EQ(store.GetCount(), 0u);
  EXPECT_FALSE(store.SetString("x", "12"));
  EXPECT_EQ(store.GetInt("x"), 12);
  EXPECT_FALSE(store.SetInt("X", 3));  // names are case-sensitive
  EXPECT_EQ(store.GetString("x"), "12");
  EXPECT_EQ(store.GetCount(), 2u);
}

// A pointer from Find stays valid across 5000 inserts, so a caller may hold a cell while the store
// grows.
TEST(Variables, CellsStayInPlaceWhileTheStoreGrows) {
  CVariables store;
  store.SetInt("first", 7);
  const CVariant* cell = store.Find("first");
  for (int i = 0; i < 5000; ++i) store.SetInt("v" + std::to_string(i), i);
  EXPECT_EQ(store.Find("first"), cell);
  EXPECT_EQ(cell->GetInt(), 7);
}

// Delete removes the exact name when it exists. Only when it doesn't does it remove every name
// starting with the name and a dot, leaving "ab" alone; hence the second Delete("a"). An empty
// name removes everything.
TEST(Variables, DeleteRemovesTheNameElseItsFamily) {
  CVariables store;
  Fill(store, {"a", "a.b", "a.c", "ab", "b.a"});
  store.Delete("a");
  EXPECT_EQ(Names(store), (std::set<std::string>{"a.b", "a.c", "ab", "b.a"}));
  store.Delete("a");
  EXPECT_EQ(Names(store), (std::set<std::string>{"ab", "b.a"}));
  store.Delete("zzz");  // neither the name nor a family: nothing happens
  EXPECT_EQ(store.GetCount(), 2u);
  store.Delete("");
  EXPECT_EQ(store.GetCount(), 0u);
}

// The engine store: scopes, change tracking and frames.
class VelmoraVariablesTest : public ::testing::Test {
 protected:
  CVelmoraVariables m_store;
};

// A write equal to the current value is skipped, so SetInt(5) over the text "5" leaves a string. A
// different value replaces both value and kind. "05" differs from "5" as text, so that write goes
// through.
TEST_F(VelmoraVariablesTest, AssigningTheSameValueKeepsTheKind) {
  m_store.SetString("x", "5");
  m_store.SetInt("x", 5);
  EXPECT_TRUE(m_store.Find("x")->IsString());
  m_store.SetInt("x", 6);
  EXPECT_FALSE(m_store.Find("x")->IsString());
  EXPECT_EQ(m_store.GetString("x"), "6");
  // "05" reads as 5 but is another text; assigning "5" replaces it.
  m_store.SetString("y", "05");
  m_store.SetString("y", "5");
  EXPECT_EQ(m_store.GetString("y"), "5");
}

// Only a g. name whose stored value actually changes sets the flag. A new g.a=1 sets it, repeats
// do not, the text "01" does because the text differs, and a later SetInt(1) does not because "01"
// equals 1 as a number. "g" and "G.a" are not global.
TEST_F(VelmoraVariablesTest, OnlyNewGlobalValuesMarkTheGlobalsChanged) {
  struct Step {
    const char* name;
    const char* text;  // null: SetInt(name, number)
    int32_t number;
    bool changed;
  };
  // The text "01" already equals the number 1, so SetInt(1) leaves it alone.
  const Step steps[] = {
      {"g.a", nullptr, 1, true}, {"g.a", nullptr, 1, false}, {"g.a", "1", 0, false},
      {"g.a", "01", 0, true},    {"g.a", nullptr, 1, false}, {"g.b", "", 0, true},
      {"g.b", "", 0, false},     {"a", nullptr, 9, false},   {"s.a", nullptr, 9, false},
      {"t.a", "x", 0, false},    {"g", nullptr, 1, false},   {"G.a", nullptr, 1, false},
  };
  for (const Step& step : steps) {
    m_store.SetGlobalsChanged(false);
    if (step.text != nullptr) {
      m_store.SetString(step.name, step.text);
    } else {
      m_store.SetInt(step.name, step.number);
    }
    EXPECT_EQ(m_store.IsGlobalsChanged(), step.changed)
        << step.name << " = " << (step.text ? step.text : std::to_string(step.number));
  }
}

// Deleting non-global or missing names leaves the flag alone. Removing the g.arr family sets it,
// and so does the empty Delete, because it removes g.x.
TEST_F(VelmoraVariablesTest, DeletingGlobalsMarksThemChanged) {
  Fill(m_store, {"g.x", "g.arr.0", "g.arr.1", "x", "s.x"});
  m_store.SetGlobalsChanged(false);
  m_store.Delete("x");
  m_store.Delete("s.x");
  m_store.Delete("missing");
  EXPECT_FALSE(m_store.IsGlobalsChanged());
  m_store.Delete("g.arr");
  EXPECT_TRUE(m_store.IsGlobalsChanged());
  EXPECT_EQ(Names(m_store), (std::set<std::string>{"g.x"}));
  m_store.SetGlobalsChanged(false);
  m_store.Delete("");
  EXPECT_TRUE(m_store.IsGlobalsChanged());
}

// "gx.a" and the bare "s" are cleared, so a scope needs its prefix followed by a dot.
TEST_F(VelmoraVariablesTest, ScopesDecideWhatDeleteAndClearTemporaryKeep) {
  const auto fill = [this] { Fill(m_store, {"g.a", "s.a", "t.a", "a", "s", "gx.a", "s.b.c"}); };
  fill();
  m_store.Delete("");
  EXPECT_EQ(Names(m_store), (std::set<std::string>{"s.a", "s.b.c"}));
  fill();
  m_store.ClearTemporary();
  EXPECT_EQ(Names(m_store), (std::set<std::string>{"g.a", "s.a", "s.b.c"}));
}

// With no frame, GetTopFrame is null and PopFrame returns true; popping an existing frame returns
// false. PushFrame returns the new frame, and reads search only the top frame before the global
// map.
TEST_F(VelmoraVariablesTest, TopFrameShadowsGlobalsForReading) {
  m_store.SetString("foo", "global");
  EXPECT_EQ(m_store.GetTopFrame(), nullptr);
  EXPECT_TRUE(m_store.PopFrame());

  CVelmoraVariables& macro = m_store.PushFrame();  // a macro invoked with foo=1
  macro.SetString("foo", "1");
  EXPECT_EQ(m_store.GetTopFrame(), &macro);
  EXPECT_EQ(m_store.GetString("foo"), "1");
  EXPECT_EQ(m_store.GetInt("foo"), 1);
  EXPECT_EQ(m_store.Find("foo"), macro.Find("foo"));

  // A write inside the macro goes to the global variable.
  m_store.SetString("foo", "written");
  // The write reached the global map, but reads still find the frame's "1" first.
  EXPECT_EQ(m_store.GetString("foo"), "1");

  // A nested call hides the macro's parameters: only the top frame counts.
  m_store.PushFrame();
  // The new empty frame is on top and the frame below it is not searched, so the global "written"
  // shows through.
  EXPECT_EQ(m_store.GetString("foo"), "written");
  EXPECT_EQ(m_store.GetFrameCount(), 2u);
  EXPECT_FALSE(m_store.PopFrame());
  EXPECT_EQ(m_store.GetString("foo"), "1");

  EXPECT_FALSE(m_store.PopFrame());
  EXPECT_EQ(m_store.GetString("foo"), "written");
  EXPECT_EQ(m_store.GetFrameCount(), 0u);
}

// Delete, the empty Delete and ClearTemporary all act on the global map only. p stays readable
// through the frame, and the global count stays 0.
TEST_F(VelmoraVariablesTest, FrameVariablesAreNotTouchedByStoreOperations) {
  CVelmoraVariables& frame = m_store.PushFrame();
  frame.SetInt("p", 3);
  m_store.Delete("p");
  m_store.Delete("");
  m_store.ClearTemporary();
  EXPECT_EQ(m_store.GetInt("p"), 3);
  EXPECT_EQ(m_store.GetCount(), 0u);
}

}  // namespace
}  // namespace velmora
