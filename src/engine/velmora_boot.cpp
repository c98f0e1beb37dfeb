// CVelmora: start, reset, the system variables and script loading.
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/velmora.h"
#include "services/touch_service.h"
#include "input/velmora_input.h"
#include "input/velmora_key_config.h"
#include "services/stage_service.h"
#include "services/lua_service.h"
#include "services/save_service.h"
#include "script/line_tag_file.h"
#include "script/velmora_parser.h"
#include "services/sound_service.h"
#include "storage/file_factory.h"
#include "storage/ini.h"
#include "services/backlog_service.h"
#include "services/message_text.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

constexpr int32_t kEngineVersion = 2802;
constexpr const char* kBuildDate = "Mon Oct 19 07:37:25 2020";
constexpr int32_t kMinimumSupportVersion = 1103;
constexpr int32_t kSaveDataVersion = 1003;
constexpr const char* kCopyright =
    "Velmora visual-novel engine. Copyright (c) the Velmora developers. "
    "Licensed to run the game it is shipped with.";

}  // namespace

void CVelmora::Boot(bool reset) {
  // 1. The boot file.
  // An empty name (an empty BOOT= line) names no script: the start fails.
  const std::string boot_file = m_settings.boot_file;
  // 2. Glyph, auto mode, touch hold, skipping.
  if (m_services.text) m_services.text->HideClickWaitGlyph();
  SwitchAutoMode(false, false);
  if (m_services.touch) {
    m_services.touch->SetHoldDetection(false);
    m_services.touch->SetDisabled(false);
  }
  m_modes.auto_allowed = false;
  m_modes.skip_allowed = true;
  // 3. Key configuration and deferred calls.
  m_key_config = std::make_shared<CVelmoraKeyConfig>(m_input.get());
  m_deferred_calls.clear();
  // 4. Macro files.
  m_macro_files.assign(1, "macro.iet");
  // 5. Read tracking.
  m_modes.read_tracking = true;
  m_modes.read_marked = 0;
  // 6. The position record (its wait is reset with step 21).
  m_caret.file = boot_file;
  m_caret.index = 0;
  m_caret.block.reset();
  // 7. Call stack and reserved tags.
  m_call_stack.clear();
  m_caret.reserved.clear();
  // 8. Right-click routine, requests, automatic save, debug skip.
  m_right_click = CRightClick{};
  m_hide_request = false;
  m_backlog_request = false;
  if (m_services.save) m_services.save->SetAutoSaveMode(0);
  m_modes.debug_skip_target = 0;
  // 9. Debug settings.
  SetDebugMode(m_settings.debug_mode);
  m_debug_level = m_settings.debug_level;
  // 10. Auto-mode settings.
  m_modes.stop_by_click = true;
  m_modes.stop_by_stop = true;
  m_modes.auto_sync_channels.clear();
  m_modes.auto_indicator.clear();
  // 11. Text defaults and the message layer tables.
  if (m_services.text) m_services.text->ResetText();
  // 12. Hide and backlog.
  m_modes.hide_allowed = false;
  m_modes.hide_layers.clear();
  m_modes.backlog_allowed = false;
  if (m_services.backlog) m_services.backlog->ResetSettings();
  // 13. A pending transition is finished by the stage's reset below.
  // 14. Cursor.
  m_input->ApplyMouse(std::nullopt, std::nullopt, std::string_view("0"), 0, m_now);
  // 15. Event handlers.
  m_events = CEventSlots{};
  m_layer_event_queue.clear();
  // 16. Lua hooks.
  for (std::string& hook : m_hooks) hook.clear();
  // 17. A new layer tree.
  if (m_services.stage) m_services.stage->ResetLayerTree();
  // The UI objects and widgets of the old game go with its layers.
  if (reset) {
    for (const DeferredCall& call : m_reset_calls) call();
  }
  // 18. First start: volumes, global files, system variables.
  if (!reset) {
    for (const char* name : {"s.bgmvol", "s.sevol", "s.videovol", "s.automodewait"}) {
      m_variables->SetInt(name, 1000);
    }
    if (m_services.save) m_services.save->LoadGlobalFiles();
    PublishSystemVariables();
  }
  // 19. Volumes.
  if (m_services.sound) m_services.sound->ApplyVolumes();
  // 20. Replay tables.
  if (m_services.save) m_services.save->ClearReplayTables();
  // 21. The boot script; execution starts with the next Update.
  m_caret.wait_reason = kWaitRunning;
  m_caret.previous_wait_reason = kWaitRunning;
  m_caret.wait = CWaitConditions{};
  m_caret.auto_answer_time = 0;
  m_current_block = std::make_shared<CScriptBlock>();
  LoadScript(m_caret.file);
}

void CVelmora::PublishSystemVariables() {
  CVelmoraVariables& v = *m_variables;
  v.SetInt("s.engineversion", kEngineVersion);
  v.SetString("s.builddate", kBuildDate);
  v.SetInt("s.minimumsupportversion", kMinimumSupportVersion);
  v.SetInt("s.savedataversion", kSaveDataVersion);
  v.SetString("s.datapath", m_settings.data_path);
  v.SetString("s.savepath", m_settings.save_path);
  v.SetString("s.copyright", kCopyright);
  for (const char* name : {"s.status.automode", "s.status.commandskip", "s.status.controlskip",
                           "s.status.alreadyread", "s.status.avoid"}) {
    v.SetInt(name, 0);
  }
  v.SetString("s.windowsversion", m_services.host ? m_services.host->GetSystemVersion() : "");
  v.SetInt("s.windowstouch", m_services.touch && m_services.touch->HasTouchHardware() ? 1 : 0);
  v.SetInt("s.status.windowbutton", 0);
}

void CVelmora::LoadScript(std::string& name) {
  // An empty name is no file (not the folder, nor a file named ".iet").
  if (name.empty() || m_scripts.Contains(name)) return;
  const std::string with_extension = name + ".iet";
  if (m_scripts.Contains(with_extension)) {
    name = with_extension;
    return;
  }
  if (!m_services.files) return;
  std::shared_ptr<CFile> file = m_services.files->Create();
  if (file->Open(name)) {
    if (file->Open(with_extension)) return;
    name = with_extension;
  }
  const int32_t size = file->GetSize();
  if (size < 0) return;
  // One byte longer than the file, the extra byte zero.
  std::string text(static_cast<size_t>(size) + 1, '\0');
  const int32_t got = file->Read(text.data(), size);
  text.resize(static_cast<size_t>(got > 0 ? got : 0) + 1);
  file.reset();

  // Every parse reads tag.ini afresh: a changed table applies to the scripts
  // loaded after the cache was discarded.
  CVelmoraParser parser(GetEncoding(), ReadLineTagFile(GetEncoding()));
  parser.Load(std::string_view(text.data(), text.size() - 1));
  CParsedScript script;
  script.blocks = parser.TakeBlocks();
  script.labels = parser.TakeLabels();
  const std::vector<std::string> messages = parser.TakeMessages();

  // Lua sections run once, when their file is loaded, in file order.
  for (ScriptBlockPtr& block : script.blocks) {
    if (!block || block->GetName() != "lua") continue;
    if (m_services.lua && m_services.lua->RunChunk(block->GetString(kScriptParameter))) {
      Log(1, "%s(%d): [Lua] %s", name.c_str(), block->GetLine(), m_services.lua->GetLastError().c_str());
    }
    block->SetString(kScriptParameter, std::string());
  }
  m_scripts.Store(name, std::move(script));
  for (const std::string& message : messages) Log(1, "%s%s", name.c_str(), message.c_str());
}

void CVelmora::ShowReloadNotice() {
  if (!m_services.host) return;
  m_services.host->ShowMessageBox(
      "デバッグ",
      "読み込み済みのスクリプトを全て破棄し、\n現在のスクリプトを再読み込みしました。\n"
      "スクリプトを編集した場合は、\n実行位置がずれることによって、\n異常な動作になることがあります"
      "。");
}

void CVelmora::ReloadScripts() {
  m_scripts.Clear();
  for (CCaret& caret : m_call_stack) LoadScript(caret.file);
  LoadScript(m_caret.file);
}

}  // namespace velmora
