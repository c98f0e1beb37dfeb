#pragma once
// CVelmora: the engine object. One per run; it owns the subsystems a game
// needs, holds the execution state of the scenario, keeps the registry that
// maps tag names to handlers, executes script blocks frame by frame and is
// the one place where messages are logged.
//
// Subsystems whose own code comes later (message layers, save data, sound,
// the stage, the backlog, HTTP, surfaces, touch, the debugger) are reached through the
// interfaces in their folders; an absent one is simply not called.

#include <array>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/caret.h"
#include "engine/engine_context.h"
#include "engine/engine_host.h"
#include "engine/engine_services.h"
#include "engine/read_history.h"
#include "engine/script_cache.h"
#include "services/text_entry_service.h"
#include "engine/wait_reason.h"
#include "script/script_block.h"
#include "storage/pack_messages.h"

namespace velmora {

// The service facades are declared in engine_services.h.
class CIni;
class CVelmoraVariables;
class CVelmoraInput;
class CVelmoraKeyConfig;

class CVelmora final : public IEngineContext {
 public:
  using TagHandler = IEngineContext::TagHandler;
  using DeferredCall = IEngineContext::DeferredCall;

  // The seven Lua hooks.
  enum EHook : int {
    kHookEnterFrame,
    kHookClickWaitIn,
    kHookClickWaitOut,
    kHookSave,
    kHookLoad,
    kHookInputEvent,
    kHookDebugSkipOut,
    kHookCount
  };

  CVelmora(CEngineSettings settings, CEngineServices services);
  ~CVelmora();
  CVelmora(const CVelmora&) = delete;
  CVelmora& operator=(const CVelmora&) = delete;

  // --- the window's side ---------------------------------------------------
  void Boot(bool reset);
  void Update(uint32_t now);
  bool IsSkipping() const override;
  int32_t GetWaitReason() const override { return m_caret.wait_reason; }

  // --- tag execution and messages -----------------------------------------
  void Execute(const ScriptBlockPtr& block, bool replaying);
  void Execute(const CScriptBlock& block, bool replaying);
  void RegisterTag(std::string name, TagHandler handler) override;
  void ReplayTag(const CScriptBlock& block) override { Execute(block, true); }
  // Attaches a subsystem: it registers its tags and publishes its facades.
  void Attach(std::shared_ptr<IEngineSubsystem> subsystem);
  bool IsTagRegistered(std::string_view name) const;
  using IEngineContext::Log;
  using IEngineContext::ReportTagError;
  void VLog(int32_t level, const char* format, va_list args) override;
  void VReportTagError(int32_t level, const CScriptBlock& block, const char* format,
                       va_list args) override;

  // --- wait reasons --------------------------------------------------------
  void SetWaitReason(int32_t reason) override;
  // Writes the reason without the side effects of SetWaitReason.
  void WriteWaitReason(int32_t reason) override;
  void RestoreWaitReason() override;
  // Pops the call stack into the current position record, which brings back
  // the wait the call interrupted; true when the stack was empty.
  bool Return();
  int32_t GetPreviousWaitReason() const { return m_caret.previous_wait_reason; }

  // --- scripts and positions ----------------------------------------------
  // Makes sure the script is cached; rewrites `name` to its cache key.
  void LoadScript(std::string& name);
  void DiscardScripts() { m_scripts.Clear(); }
  // Reloads the file of every call-stack frame and the current file.
  void ReloadScripts();
  // The message box telling that every script was discarded and reloaded.
  void ShowReloadNotice();
  // Goes to a label of a file (empty file: the current one; empty label: the
  // first block). False when the file or the label is missing.
  bool GoTo(std::string_view file, std::string_view label);
  // Ends a click wait, stop or conditional wait because the script was moved.
  void ResumeFromWait();
  // Pushes the position record and a new local variable frame where the
  // script stands (a running right-click routine counts one level more).
  // The pushed record keeps its wait and its queued tags; the current one
  // starts with an empty queue, and a click wait, stop or conditional wait
  // is left until the matching Return.
  void EnterCall();
  // The call primitive of call, macros, event handlers and the right-click
  // routine: goes to the place and pushes the position record it left, as
  // EnterCall; false (nothing pushed) when the file or label is missing.
  bool Call(std::string_view file, std::string_view label);
  const std::string& GetCurrentFile() const override { return m_caret.file; }
  const CScriptBlock* GetNextBlock() override;
  void SetBacklogAllowed(bool allowed) override { m_modes.backlog_allowed = allowed; }
  bool IsBacklogAllowed() const override { return m_modes.backlog_allowed; }
  int32_t GetPosition() const { return m_caret.index; }
  void SetPosition(int32_t position) { m_caret.index = position; }
  // The current position record and the saved ones, bottom first.
  const CCaret& GetCaret() const { return m_caret; }
  CCaret& GetCaret() { return m_caret; }
  const std::deque<CCaret>& GetCallStack() const { return m_call_stack; }
  std::deque<CCaret>& GetCallStack() { return m_call_stack; }
  // Every position record takes a fresh copy of the block at its index
  // (before the records are saved).
  void RefreshCaretBlocks();
  void SetCurrentFile(std::string file) { m_caret.file = std::move(file); }
  // Blocks queued by Lua at the current position, run before its next
  // script block.
  std::deque<ScriptBlockPtr>& GetReservedTags() { return m_caret.reserved; }
  const CScriptCache& GetScripts() const { return m_scripts; }
  ScriptBlockPtr GetCurrentBlock() const { return m_current_block; }
  void EnqueueTag(ScriptBlockPtr block) { m_caret.reserved.push_back(std::move(block)); }
  void QueueNext(std::vector<ScriptBlockPtr> blocks) override {
    m_caret.reserved.insert(m_caret.reserved.begin(), blocks.begin(), blocks.end());
  }
  uint32_t NextRandom() override { return m_random(); }
  void Defer(DeferredCall call) override { m_deferred_calls.push_back(std::move(call)); }
  void OnReset(DeferredCall call) override { m_reset_calls.push_back(std::move(call)); }
  std::vector<std::string>& GetMacroFiles() { return m_macro_files; }

  // Fires an event-handler block; answers whether the frame goes on.
  bool RunEventHandler(const CScriptBlock& block) override;
  bool RunEventHandler(const ScriptBlockPtr& block) { return !block || RunEventHandler(*block); }

  // A window button (a button id from the window); answers whether a
  // handler took it.
  bool OnWindowButton(std::string_view id);

  // --- text entry ----------------------------------------------------------
  // The player's input for the entry with the focus (the open dialog). It is
  // taken in the next update, on the frame clock, and dropped when no entry
  // has the focus then.
  void OnEntryKey(int32_t key);
  void OnEntryText(std::string utf8);
  void OnEntryComposition(std::string utf8);
  // The left button went down or up at the device's pointer.
  void OnEntryButton(bool down);
  // The `dialog` tag.
  void OpenDialog(const CScriptBlock& block);
  // The window's close button while the dialog is open: the dialog ends as a
  // Cancel with an empty text.
  void CancelDialog();
  // The open dialog or an ime entry takes typed text: the platform's text
  // input (the input method) should be on.
  bool WantsTextInput() const;
  // The caret of the dialog's field or of the focused entry (game pixels).
  std::optional<CTextCaret> GetTextCaret() const;

  // --- play modes ----------------------------------------------------------
  void SwitchAutoMode(bool on, bool forced);
  void SwitchCommandSkip(bool on, bool forced);
  void SwitchControlSkip(bool on);
  void SwitchAvoid(bool on);
  bool IsAutoMode() const override { return m_auto_mode; }
  bool IsAvoiding() const override { return m_modes.avoid; }
  bool IsDebugSkipping() const override { return m_modes.debug_skip_target != 0; }
  bool IsCommandSkip() const { return m_command_skip; }
  bool IsControlSkip() const { return m_control_skip; }

  // --- owned objects and services -----------------------------------------
  CVelmoraVariables& GetVariables() override { return *m_variables; }
  const std::shared_ptr<CVelmoraVariables>& GetVariablesPtr() const { return m_variables; }
  CVelmoraInput& GetInput() override { return *m_input; }
  CVelmoraKeyConfig& GetKeyConfig() { return *m_key_config; }
  const CEngineServices& GetServices() const { return m_services; }
  const CEngineSettings& GetSettings() const { return m_settings; }
  uint32_t GetNow() const override { return m_now; }
  int64_t GetUnixTime() const override;
  bool IsWallClockVirtual() const override { return m_settings.virtual_start_time.has_value(); }
  // The system timer in milliseconds, masked to 31 bits (the frame clock in
  // headless runs).
  int32_t GetTimerMilliseconds() const;
  int32_t GetDebugMode() const { return m_debug_mode; }
  int32_t GetDebugLevel() const { return m_debug_level; }
  // Mode 2 opens the channel to a running debugger.
  void SetDebugMode(int32_t mode);
  void SetDebugLevel(int32_t level) { m_debug_level = level; }
  bool IsUtf8() const { return m_settings.utf8; }
  int32_t GetEncoding() const override;
  const std::shared_ptr<CFileFactory>& GetFiles() const override { return m_services.files; }
  const std::string& GetSaveFolder() const override { return m_settings.save_path; }
  std::string& GetHookName(EHook hook) { return m_hooks[hook]; }
  // Calls the hook's Lua function when one is set; a failing hook is logged
  // as "[Lua] <what> <name>: <error>" and cleared.
  void CallHook(EHook hook, const char* what);
  // Writes a finished log line (no line feed) to the debug sink, through the
  // Lua log filter.
  void WriteLogLine(int32_t level, std::string line);
  std::mt19937& GetRandomGenerator() { return m_random; }

  // The flow-control, play-mode and input tags read and write this state
  // directly; it is grouped here rather than hidden behind accessors.
  using CWaitConditions = ::velmora::CWaitConditions;
  struct CModes {
    bool auto_allowed = false;
    bool stop_by_click = true;
    bool stop_by_stop = true;
    std::vector<std::string> auto_sync_channels;
    std::string auto_indicator;  // shown while auto mode is on
    bool skip_allowed = true;
    bool skip_unread = false;
    int32_t debug_skip_target = 0;
    bool read_tracking = true;
    int32_t read_marked = 0;  // the last value written to "s.status.alreadyread"
    bool hide_allowed = false;
    std::vector<std::string> hide_layers;
    bool backlog_allowed = false;
    bool avoid = false;
    std::string avoid_picture;
    int32_t avoid_window_button = 0;
    int32_t screen_direction = 0;
  };
  struct CRightClick {
    std::string file = "rclick.iet";
    bool enabled = false;
    bool request = false;
    bool running = false;
    int32_t nesting = 0;
  };
  struct CEventSlots {
    // automodein ... backlogout, dirchg: one block each, by event name.
    std::map<std::string, ScriptBlockPtr, std::less<>> single;
    std::map<std::string, ScriptBlockPtr, std::less<>> window_buttons;
    ScriptBlockPtr window_button_default;
    std::map<int32_t, ScriptBlockPtr> push_once;
    std::map<int32_t, ScriptBlockPtr> push_repeat;
  };
  CWaitConditions& GetWaitConditions() override { return m_caret.wait; }
  CModes& GetModes() { return m_modes; }
  CRightClick& GetRightClick() { return m_right_click; }
  CEventSlots& GetEventSlots() { return m_events; }
  bool& GetHideRequest() { return m_hide_request; }
  bool& GetBacklogRequest() { return m_backlog_request; }
  // Fires the single-slot event of that name (automodein, hideout, ...).
  bool FireEvent(std::string_view name);
  // Read history: the blocks already shown, per file.
  CReadHistory& GetReadHistory() { return m_read_history; }
  // Layer pointer-event handlers held back while the screen is busy.
  void QueueLayerEvent(ScriptBlockPtr block) override;
  bool IsRoleTriggered(int32_t role);
  bool IsRoleHeld(int32_t role);

 private:
  void RegisterTags();
  void PushCaret(CCaret saved);
  void RunExecutionLoop();
  // One pass for reasons 1, 3 and 4; returns false when the frame ends.
  enum class EPass { kNext, kEndFrame };
  EPass WaitPass(bool& busy);
  EPass RunningPass(bool& busy);
  // The read marks of the block at the position: false when a commandskipout
  // handler fired for unread text moved execution elsewhere.
  bool TrackRead();
  // The current file's script and read marks, looked up again only when the
  // file, the script cache or the read history changed.
  CParsedScript& CurrentScript();
  CReadHistory::Marks& CurrentReadMarks();
  void PublishSystemVariables();
  void WriteLog(int32_t level, std::string prefix, const char* format, va_list args);
  std::string FormatTrace(const CScriptBlock& original, const CScriptBlock& prepared) const;
  void InvokeMacro(const CScriptBlock& block);
  void EnterHide();
  void EnterBacklog();
  void LeaveHideOrBacklog(int32_t left);
  // The dialog's completion and the entry input of a frame.
  void CompleteDialog(int32_t result, const std::string& utf8);
  void DeliverEntryEvents();
  // Every key and button up, the presses the device saw forgotten.
  void ClearKeyStates();
  void UpdateTouchHold();

  CEngineSettings m_settings;
  CEngineServices m_services;
  std::vector<std::shared_ptr<IEngineSubsystem>> m_subsystems;
  // The pack-message handler this engine replaced, put back when it goes.
  PackMessageHandler m_previous_pack_handler;

  // Owned objects, in the order the constructor creates them.
  std::shared_ptr<CVelmoraInput> m_input;
  std::shared_ptr<CVelmoraKeyConfig> m_key_config;
  std::shared_ptr<CVelmoraVariables> m_variables;
  std::mt19937 m_random;

  // Execution state: the current position record and the saved ones.
  CCaret m_caret;
  ScriptBlockPtr m_current_block;
  std::deque<CCaret> m_call_stack;
  bool m_auto_mode = false;
  bool m_command_skip = false;
  bool m_control_skip = false;
  CModes m_modes;
  CRightClick m_right_click;
  bool m_hide_request = false;
  bool m_backlog_request = false;
  CEventSlots m_events;
  std::deque<ScriptBlockPtr> m_layer_event_queue;
  CScriptCache m_scripts;
  CReadHistory m_read_history;
  struct CCurrentScript {
    std::string file;
    CParsedScript* script = nullptr;
    uint32_t script_generation = 0;
    CReadHistory::Marks* marks = nullptr;
    uint32_t marks_generation = 0;
  } m_current_script;
  std::vector<std::string> m_macro_files;
  int32_t m_debug_mode = 0;
  int32_t m_debug_level = 0;
  std::array<std::string, kHookCount> m_hooks;
  std::vector<DeferredCall> m_deferred_calls;
  // Called by every reset (OnReset).
  std::vector<DeferredCall> m_reset_calls;
  // The `dialog` tag's variables: the answer (1 OK, 0 Cancel), the field's
  // text and the most characters kept of it (0: all).
  struct CDialogState {
    std::string answer_var;
    std::string text_var;
    int32_t text_size = 0;
  } m_dialog;
  struct CEntryEvent {
    enum class EKind { kKey, kText, kComposition, kButton } kind = EKind::kKey;
    int32_t key = 0;
    std::string text;
    bool down = false;
    float x = 0;
    float y = 0;
  };
  std::vector<CEntryEvent> m_entry_events;
  uint32_t m_now = 0;

  std::unordered_map<std::string, TagHandler> m_tags;

  // Last, so that the Lua state closes first: scripts' references to the
  // engine object never outlive the engine.
};

}  // namespace velmora
