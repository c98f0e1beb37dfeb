// The engine's moves through the scenario: jumps, calls, macros and the
// event handlers that interrupt it.
#include <string>
#include <string_view>

#include "engine/velmora.h"
#include "input/velmora_key_config.h"
#include "services/lua_service.h"
#include "variables/velmora_variables.h"

namespace velmora {

// --- positions, calls and macros --------------------------------------------

bool CVelmora::GoTo(std::string_view file, std::string_view label) {
  std::string target = file.empty() ? m_caret.file : std::string(file);
  if (!file.empty()) LoadScript(target);
  const CParsedScript* script = m_scripts.Find(target);
  if (script == nullptr) return false;
  int32_t position = 0;
  if (!label.empty()) {
    auto it = script->labels.find(std::string(label));
    if (it == script->labels.end()) return false;
    position = it->second;
  }
  m_caret.file = std::move(target);
  m_caret.index = position;
  ResumeFromWait();
  return true;
}

void CVelmora::ResumeFromWait() {
  // Moving the script while it waits at a click, a stop or a condition
  // (an event handler, the right-click routine, Lua) ends that wait; a stop
  // is left only this way.
  if (m_caret.wait_reason == kWaitClick || m_caret.wait_reason == kWaitStop ||
      m_caret.wait_reason == kWaitCondition) {
    SetWaitReason(kWaitRunning);
  }
}

void CVelmora::PushCaret(CCaret saved) {
  m_call_stack.push_back(std::move(saved));
  // Tags queued at the saved position stay with it; the copy kept there
  // before is stale.
  m_caret.reserved.clear();
  m_caret.block.reset();
  if (m_right_click.running) ++m_right_click.nesting;
  m_variables->PushFrame();
}

void CVelmora::EnterCall() {
  PushCaret(m_caret);
  ResumeFromWait();
}

bool CVelmora::Call(std::string_view file, std::string_view label) {
  CCaret saved = m_caret;
  if (!GoTo(file, label)) return false;
  PushCaret(std::move(saved));
  return true;
}

void CVelmora::RefreshCaretBlocks() {
  for (CCaret& caret : m_call_stack) {
    const CParsedScript* script = m_scripts.Find(caret.file);
    if (script) caret.RefreshBlock(script->blocks);
  }
  if (const CParsedScript* script = m_scripts.Find(m_caret.file)) {
    m_caret.RefreshBlock(script->blocks);
  }
}

void CVelmora::InvokeMacro(const CScriptBlock& block) {
  const std::string& name = block.GetName();
  for (auto it = m_macro_files.rbegin(); it != m_macro_files.rend(); ++it) {
    if (!Call(*it, name)) continue;
    CVelmoraVariables& frame = *m_variables->GetTopFrame();
    for (const auto& [key, value] : block.GetParameters()) frame.SetString(key, value);
    return;
  }
  ReportTagError(1, block, "未知のタグ、または未定義のマクロです。");
}

// --- event handlers ------------------------------------------------------

bool CVelmora::RunEventHandler(const CScriptBlock& block) {
  if (block.GetName().empty()) return true;
  if (m_services.lua) {
    int32_t verdict = 0;
    if (m_services.lua->FilterEvent(block.GetName(), block.GetParameters(), verdict)) {
      Log(1, "[Lua] EventFilter %s: %s", block.GetName().c_str(), m_services.lua->GetLastError().c_str());
    } else if (verdict != 0) {
      return verdict == 2;
    }
  }
  const bool has_file = block.Has("file");
  const bool has_label = block.Has("label");
  const bool has_handler = block.Has("handler");
  if (has_file || has_label) {
    const bool call = block.Has("call") && block.GetString("call") != "0";
    const bool moved = call ? Call(block.GetString("file"), block.GetString("label"))
                            : GoTo(block.GetString("file"), block.GetString("label"));
    if (!moved) return true;
  } else if (has_handler) {
    EnterCall();
  }
  if (has_handler) {
    // The handler tag runs from the reserved queue, which runs only while
    // the script runs.
    ResumeFromWait();
    auto queued = std::make_shared<CScriptBlock>(block.GetString("handler"), block.GetParameters(),
                                                 block.GetLine());
    m_caret.reserved.push_back(std::move(queued));
  }
  return false;
}

bool CVelmora::FireEvent(std::string_view name) {
  auto it = m_events.single.find(name);
  if (it == m_events.single.end() || !it->second) return true;
  // The handler may replace its own slot; fire a copy.
  ScriptBlockPtr block = it->second;
  return RunEventHandler(*block);
}

void CVelmora::QueueLayerEvent(ScriptBlockPtr block) {
  if (m_caret.wait_reason == kWaitTransition || m_caret.wait_reason >= kWaitHide) {
    m_layer_event_queue.push_back(std::move(block));
  } else {
    RunEventHandler(block);
  }
}

void CVelmora::CallHook(EHook hook, const char* what) {
  if (m_hooks[hook].empty() || !m_services.lua) return;
  // The function may set a new name for its own hook while it runs.
  const std::string name = m_hooks[hook];
  if (m_services.lua->CallFunction(name, nullptr)) {
    Log(1, "[Lua] %s %s: %s", what, name.c_str(), m_services.lua->GetLastError().c_str());
    m_hooks[hook].clear();
  }
}

bool CVelmora::IsRoleTriggered(int32_t role) { return m_key_config->IsRoleTriggered(role); }

bool CVelmora::IsRoleHeld(int32_t role) { return m_key_config->IsHeld(role); }

}  // namespace velmora
