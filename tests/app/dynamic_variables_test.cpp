/*
 * Checks a store of named values in which each name holds one value of one type: bool, int, string
 * or string map. Reading an absent name, or a name set with another type, gives that type's empty
 * value rather than a conversion, and each setter replaces both the value and its type.
 * GetInstance returns a process-wide instance; DestroyInstance drops it, and the next GetInstance
 * gives a new, empty store.
 */
#include "app/dynamic_variables.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(DynamicVariables, AbsentNamesReadAsEmptyValues) {
  CDynamicVariables variables;
  EXPECT_FALSE(variables.GetBool("x"));
  EXPECT_EQ(variables.GetInt("x"), 0);
  EXPECT_EQ(variables.GetString("x"), "");
  EXPECT_TRUE(variables.GetMap("x").empty());
  EXPECT_FALSE(variables.Contains("x"));
}

TEST(DynamicVariables, EachNameHoldsOneTypedValue) {
  CDynamicVariables variables;
  variables.SetInt("ini.Width", 1280);
  variables.SetString("ini.Boot", "start.iet");
  variables.SetBool("ini.NoSave", true);
  variables.SetMap("ApplicationArguments", {{"fsr", ""}, {"0", "a b"}});
  EXPECT_EQ(variables.GetInt("ini.Width"), 1280);
  EXPECT_EQ(variables.GetString("ini.Boot"), "start.iet");
  EXPECT_TRUE(variables.GetBool("ini.NoSave"));
  EXPECT_EQ(variables.GetMap("ApplicationArguments").at("0"), "a b");

  // Read with another type: the empty value of that type, never a conversion.
  EXPECT_EQ(variables.GetString("ini.Width"), "");
  EXPECT_EQ(variables.GetInt("ini.Boot"), 0);
  EXPECT_FALSE(variables.GetBool("ini.Width"));

  // Setting replaces value and type.
  variables.SetString("ini.Width", "wide");
  EXPECT_EQ(variables.GetInt("ini.Width"), 0);
  EXPECT_EQ(variables.GetString("ini.Width"), "wide");
  // Names are exact.
  EXPECT_EQ(variables.GetInt("ini.width"), 0);
}

TEST(DynamicVariables, TheProcessWideInstanceIsRemadeAfterTearDown) {
  CDynamicVariables::GetInstance().SetInt("n", 5);
  EXPECT_EQ(CDynamicVariables::GetInstance().GetInt("n"), 5);
  CDynamicVariables::DestroyInstance();
  EXPECT_FALSE(CDynamicVariables::GetInstance().Contains("n"));
  // Destroying it again leaves no process-wide store behind for other tests.
  CDynamicVariables::DestroyInstance();
}

}  // namespace
}  // namespace velmora
