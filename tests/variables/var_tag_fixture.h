#pragma once
// Runs var tags against the fake host and reads the variables they wrote.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "fake_var_tag_host.h"
#include "script/script_block.h"
#include "variables/var_tag.h"

namespace velmora {

class VarTagTest : public ::testing::Test {
 protected:
  using Parameter = std::pair<std::string, std::string>;

  // [var p1=v1 p2=v2 ...]
  void Run(std::initializer_list<Parameter> parameters) {
    CScriptBlock::Parameters map;
    for (const Parameter& parameter : parameters) map.insert(parameter);
    m_tag.Execute(CScriptBlock("var", std::move(map), 1));
  }

  // The variable's text, nullopt when it does not exist (read past any
  // frame, from the global map).
  std::optional<std::string> Get(std::string_view name) {
    const auto& map = m_host.m_variables.GetMap();
    const auto found = map.find(name);
    if (found == map.end()) return std::nullopt;
    return found->second.GetString();
  }

  // The messages reported so far, then forgets them.
  std::vector<std::string> TakeReports() {
    std::vector<std::string> messages;
    for (const auto& report : m_host.m_reports) {
      EXPECT_EQ(report.level, 1);
      messages.push_back(report.message);
    }
    m_host.m_reports.clear();
    return messages;
  }

  std::vector<std::string> GetArray(std::string_view name) {
    std::vector<std::string> items;
    const auto size = Get(std::string(name) + ".size");
    if (!size) return items;
    for (int i = 0; i < std::stoi(*size); ++i) {
      items.push_back(Get(std::string(name) + "." + std::to_string(i)).value_or("<missing>"));
    }
    return items;
  }

  CFakeVarTagHost m_host;
  CVarTag m_tag{m_host};
};

}  // namespace velmora
