// CVelmora: the frame update, the execution loop and the wait reasons.
#include <utility>

#include "services/animation_service.h"
#include "engine/velmora.h"
#include "services/touch_service.h"
#include "input/velmora_input.h"
#include "input/velmora_key_config.h"
#include "services/stage_service.h"
#include "services/debug_service.h"
#include "services/http_service.h"
#include "services/save_service.h"
#include "services/sound_service.h"
#include "services/backlog_service.h"
#include "services/message_text.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

constexpr int32_t kKeyF5 = 0x74;

}  // namespace

bool CVelmora::IsSkipping() const {
  return (m_modes.skip_allowed && (m_command_skip || m_control_skip)) ||
         m_modes.debug_skip_target != 0;
}

void CVelmora::Update(uint32_t now) {
  m_now = now;
  if (m_services.animation) m_services.animation->AdvanceTweens(now);
  // While the script waits on a dialog, neither the touch service nor the input is updated, so
  // both keep the state they had when the dialog wait began.
  if (m_caret.wait_reason != kWaitDialog) {
    if (m_services.touch) m_services.touch->Update(now);
    m_input->Update(now);
  }
  // After the input: a dialog answered now leaves its keys out of this
  // frame's key table.
  DeliverEntryEvents();
  if (m_services.stage) {
    m_services.stage->UpdateDisplayTree();
    m_services.stage->ClearPointerEventMarkers();
  }
  if (m_services.sound) m_services.sound->Update(now);
  if (m_services.debug) m_services.debug->Poll();

  // Calls deferred during the last frame; one deferred now runs next frame.
  std::vector<DeferredCall> deferred;
  // Swapping into a local vector means a call that defers another only appends to the fresh, empty
  // member, so the loop below never walks a vector that grows under it.
  deferred.swap(m_deferred_calls);
  for (DeferredCall& call : deferred) {
    // An empty call has no work of its own; the calls after it still run.
    if (call) call();
  }

  CallHook(kHookEnterFrame, "onEnterFrame");
  // Volumes are applied after the enter-frame hook, so a volume the hook stores is applied within
  // the same frame.
  if (m_services.sound) m_services.sound->ApplyVolumes();

  m_input->UpdateCursorAutoHide(now);

  // The stopping role depends on stop_by_click: kRoleStopAutoMode when it is set,
  // kRoleStopAutoModeNoClick otherwise; returning skips the execution loop, so the script does not
  // also act on this frame's input.
  if (m_auto_mode &&
      IsRoleTriggered(m_modes.stop_by_click ? kRoleStopAutoMode : kRoleStopAutoModeNoClick)) {
    SwitchAutoMode(false, false);
    return;
  }
  if (m_command_skip && IsRoleTriggered(kRoleCommandSkipOff)) {
    SwitchCommandSkip(false, false);
    return;
  }
  // Control skip follows the held role: it turns on only while skipping is allowed, but releasing
  // the role turns it off even when skipping is no longer allowed.
  const bool control_held = IsRoleHeld(kRoleControlSkip);
  if (!m_control_skip && control_held && m_modes.skip_allowed) {
    SwitchControlSkip(true);
  } else if (m_control_skip && !control_held) {
    SwitchControlSkip(false);
  }
  // With an avoid picture set, every frame spent in avoid mode returns before the execution loop,
  // so the script stays paused until kRoleAvoidOff is triggered.
  if (!m_modes.avoid_picture.empty()) {
    if (m_modes.avoid) {
      if (IsRoleTriggered(kRoleAvoidOff)) SwitchAvoid(false);
      return;
    }
    if (IsRoleTriggered(kRoleAvoidOn)) {
      SwitchAvoid(true);
      return;
    }
  }
  RunExecutionLoop();
}

void CVelmora::RunExecutionLoop() {
  bool busy = false;
  // The busy flag limits the loop: running blocks are executed one pass after another until one
  // changes the wait reason, after which the frame ends at the top of the next iteration unless a
  // debug-skip target is set.
  for (;;) {
    // Example: a text block that enters a click wait sets busy in RunningPass, so the click is
    // first tested next frame; with debug_skip_target set, the check is passed and WaitPass
    // handles that click in the same frame.
    if (busy && m_modes.debug_skip_target == 0) return;
    const int32_t reason = m_caret.wait_reason;
    switch (reason) {
      case kWaitRunning:
        // continue bypasses the checks at the bottom of the loop; both passes set busy themselves
        // when they must end the frame.
        if (RunningPass(busy) == EPass::kEndFrame) return;
        continue;
      case kWaitClick:
      case kWaitStop:
      case kWaitCondition:
        if (WaitPass(busy) == EPass::kEndFrame) return;
        continue;
      case kWaitTransition:
        // An advance or skipping cuts the transition short, and s.clickskip records that it was
        // cut short.
        if (IsRoleTriggered(kRoleAdvance) || IsSkipping()) {
          if (m_services.stage) m_services.stage->FinishTransition();
          m_variables->SetInt("s.clickskip", 1);
        }
        break;
      case kWaitHide:
        if (IsRoleTriggered(kRoleLeaveHide)) LeaveHideOrBacklog(kWaitHide);
        break;
      case kWaitBacklog: {
        const bool leave = IsRoleTriggered(kRoleLeaveBacklog);
        const bool previous = IsRoleTriggered(kRoleBacklogPrevious);
        const bool next = IsRoleTriggered(kRoleBacklogNext);
        // The backlog is left on the leave role, when there is no backlog service, or when Process
        // reports true; previous and next are only this frame's triggers.
        if (leave || !m_services.backlog || m_services.backlog->Process(previous, next)) {
          LeaveHideOrBacklog(kWaitBacklog);
        }
        break;
      }
      case kWaitVideo: {
        IStageService* stage = m_services.stage.get();
        // With no stage, or once the window video stops playing, the earlier reason comes back;
        // skip 1 allows an advance or skipping to stop it, skip 2 only the right-click role, and
        // any other value waits until the video ends.
        if (stage == nullptr || !stage->IsWindowVideoPlaying()) {
          RestoreWaitReason();
        } else {
          const int32_t skip = stage->GetWindowVideoSkip();
          if ((skip == 1 && (IsRoleTriggered(kRoleAdvance) || IsSkipping())) ||
              (skip == 2 && IsRoleTriggered(kRoleEnterRightClick))) {
            stage->StopWindowVideo();
            RestoreWaitReason();
            m_variables->SetInt("s.clickskip", 1);
          }
        }
        break;
      }
      case kWaitHttp:
        // A nonzero s.http.cancel cancels the request; it is not reset here, so the script has to
        // clear it before the next request.
        if (m_variables->GetInt("s.http.cancel") != 0) {
          if (m_services.http) m_services.http->Cancel();
          RestoreWaitReason();
        } else if (!m_services.http || m_services.http->Poll()) {
          RestoreWaitReason();
        }
        break;
      // Once the script has ended, every later frame stops here without doing more work.
      case kWaitEnded:
        return;
      default:
        // 9 to 13 wait for their own completion; anything outside 0 to 14
        // (only Lua can store it) ends the frame.
        if (reason < kWaitDialog || reason > kWaitRestoring) return;
        break;
    }
    // These reasons only wait: with a debug-skip target set the busy rule is
    // off, so a pass that changed nothing must end the frame here or the
    // loop would never end.
    busy = true;
    // Without a debug-skip target a changed reason still ends the frame at the top of the loop;
    // with one, the new reason is handled at once in this frame.
    if (m_caret.wait_reason == reason) return;
  }
}

CVelmora::EPass CVelmora::RunningPass(bool& busy) {
  ScriptBlockPtr block;
  // Queued tags run before the script's own blocks; they are not counted by the index and are not
  // read-tracked.
  if (!m_caret.reserved.empty()) {
    block = std::move(m_caret.reserved.front());
    m_caret.reserved.pop_front();
  } else {
    const CParsedScript& script = CurrentScript();
    if (m_caret.index < 0 || static_cast<size_t>(m_caret.index) >= script.blocks.size()) {
      // Return gives false after popping a call, so the caller's blocks continue in the next pass;
      // true means the stack was empty and the whole script has ended.
      if (!Return()) return EPass::kNext;
      if (m_caret.wait_reason != kWaitRestoring) {
        // The ended reason is written directly, and the steps SetWaitReason takes for kWaitEnded
        // (touch hold and the global save) are done here by hand; while restoring, the reason is
        // left alone and only the frame ends.
        m_caret.previous_wait_reason = m_caret.wait_reason;
        m_caret.wait_reason = kWaitEnded;
        if (m_services.touch) m_services.touch->SetHoldDetection(false);
        if (m_services.save) m_services.save->SaveGlobal(true);
      }
      return EPass::kEndFrame;
    }
    block = script.blocks[static_cast<size_t>(m_caret.index)];
    // A commandskipout handler that moved execution: take up the new place.
    if (m_modes.read_tracking && block && block->GetName() != "alreadyread" && !TrackRead()) {
      return EPass::kNext;
    }
    // The index moves past the block before it executes, so a call made by the block saves a
    // position that resumes at the following block.
    ++m_caret.index;
  }
  m_current_block = block;
  Execute(block, false);
  if (m_caret.wait_reason == kWaitEnded) return EPass::kEndFrame;
  // Any new wait reason set by the block marks the frame busy, so the loop ends after this pass
  // unless a debug skip is running.
  if (m_caret.wait_reason != kWaitRunning) busy = true;
  return EPass::kNext;
}

// Looks ahead in the same order as RunningPass, queued tags first, but consumes nothing and never
// returns from a call; null past the end of the file.
const CScriptBlock* CVelmora::GetNextBlock() {
  if (!m_caret.reserved.empty()) return m_caret.reserved.front().get();
  const CParsedScript& script = CurrentScript();
  if (m_caret.index < 0 || static_cast<size_t>(m_caret.index) >= script.blocks.size()) {
    return nullptr;
  }
  return script.blocks[static_cast<size_t>(m_caret.index)].get();
}

CParsedScript& CVelmora::CurrentScript() {
  CCurrentScript& current = m_current_script;
  // The cached pointer is dropped when the script store's generation changes (as after
  // ReloadScripts) or the position moves to another file; the marks pointer is cleared with it so
  // CurrentReadMarks fetches the new file's marks.
  if (current.script == nullptr || current.script_generation != m_scripts.GetGeneration() ||
      current.file != m_caret.file) {
    current.script = &m_scripts.Get(m_caret.file);
    current.script_generation = m_scripts.GetGeneration();
    current.file = m_caret.file;
    current.marks = nullptr;
  }
  return *current.script;
}

CReadHistory::Marks& CVelmora::CurrentReadMarks() {
  // Calling CurrentScript first clears a marks pointer that belongs to a file the position has
  // left.
  CurrentScript();
  CCurrentScript& current = m_current_script;
  if (current.marks == nullptr || current.marks_generation != m_read_history.GetGeneration()) {
    current.marks = &m_read_history.GetMarks(current.file);
    current.marks_generation = m_read_history.GetGeneration();
  }
  return *current.marks;
}

bool CVelmora::TrackRead() {
  const int32_t index = m_caret.index;
  // An already-read block only sets the read status, once per run of read blocks, and is not
  // marked again.
  if (CReadHistory::IsMarked(CurrentReadMarks(), index)) {
    if (m_modes.read_marked == 0) {
      m_modes.read_marked = 1;
      m_variables->SetInt("s.status.alreadyread", 1);
    }
    return true;
  }
  // Example: reaching unread text while command skipping with skip_unread off turns command skip
  // off; if its handler leaves file, index, depth and queue unchanged, the block is then marked
  // and executed.
  if (!m_modes.skip_unread && m_command_skip) {
    const std::string file = m_caret.file;
    const size_t depth = m_call_stack.size();
    SwitchCommandSkip(false, true);
    // The handler moved execution: this block was not shown and stays unread.
    if (file != m_caret.file || index != m_caret.index || depth != m_call_stack.size() ||
        !m_caret.reserved.empty()) {
      return false;
    }
  }
  // Marked after the handler, which may have loaded scripts or the history.
  CReadHistory::TestAndMark(CurrentReadMarks(), index);
  if (m_modes.read_marked == 1) {
    m_modes.read_marked = 0;
    m_variables->SetInt("s.status.alreadyread", 0);
  }
  return true;
}

CVelmora::EPass CVelmora::WaitPass(bool& busy) {
  const int32_t reason = m_caret.wait_reason;
  IMessageText* text = m_services.text.get();
  bool conditions_only = false;
  if (m_modes.debug_skip_target != 0) {
    // Example: with target 120, reaching a click wait at index 120 (or any stop wait) ends the
    // debug skip; at index 80 the click is passed because IsSkipping holds while a target is set.
    if (m_caret.index >= m_modes.debug_skip_target || reason == kWaitStop) {
      m_modes.debug_skip_target = 0;
      if (m_services.save) m_services.save->SnapshotAndRestore();
      CallHook(kHookDebugSkipOut, "luaOnDebugSkipOut");
      return EPass::kEndFrame;
    }
    if (reason == kWaitCondition) {
      SetWaitReason(kWaitRunning);
      return EPass::kNext;
    }
  } else if (reason == kWaitCondition) {
    conditions_only = true;
  }

  if (!conditions_only) {
    // Copies: a handler may change the maps it is fired from.
    const auto push_once = m_events.push_once;
    for (const auto& [key, block] : push_once) {
      // A false result from RunEventHandler means the handler took over (or a Lua filter claimed
      // the event), so this frame ends with the position it set.
      if (m_input->isDecide(key) && !RunEventHandler(block)) return EPass::kEndFrame;
    }
    const auto push_repeat = m_events.push_repeat;
    for (const auto& [key, block] : push_repeat) {
      if (m_input->isPush(key) && !RunEventHandler(block)) return EPass::kEndFrame;
    }
    const int32_t direction = m_services.host ? m_services.host->GetScreenDirection() : 0;
    // The stored direction is updated before dirchg fires, so one change fires the event once even
    // if the handler returns here.
    if (direction != m_modes.screen_direction) {
      m_variables->SetInt("s.status.screendirection", direction);
      m_variables->SetInt("s.status.screendirectionprevious", m_modes.screen_direction);
      m_modes.screen_direction = direction;
      if (!FireEvent("dirchg")) return EPass::kNext;
    }
    if (!m_right_click.running) {
      if ((m_right_click.enabled && IsRoleTriggered(kRoleEnterRightClick)) ||
          m_right_click.request) {
        m_right_click.request = false;
        // The request is cleared even when the call fails, and the routine is not entered from
        // within its own file; nesting counts calls made inside the routine.
        if (m_caret.file != m_right_click.file && Call(m_right_click.file, "")) {
          m_right_click.running = true;
          m_right_click.nesting = 0;
          return EPass::kNext;
        }
      }
    } else if (IsRoleTriggered(kRoleLeaveRightClick) || m_right_click.request) {
      m_right_click.request = false;
      // Example: nesting 2 means two Returns, each lowering nesting, back to the routine's own
      // frame; the jump to its leave label then runs in that frame.
      for (int32_t n = m_right_click.nesting; n > 0; --n) Return();
      GoTo(m_right_click.file, "leave");
      return EPass::kNext;
    }
    // Hide and backlog are not entered while the right-click routine runs; busy ends the frame
    // after entering them.
    if (!m_right_click.running &&
        ((m_modes.hide_allowed && IsRoleTriggered(kRoleHide)) || m_hide_request)) {
      m_hide_request = false;
      EnterHide();
      busy = true;
      return EPass::kNext;
    }
    if (!m_right_click.running &&
        ((m_modes.backlog_allowed && IsRoleTriggered(kRoleBacklog)) || m_backlog_request)) {
      m_backlog_request = false;
      EnterBacklog();
      busy = true;
      return EPass::kNext;
    }
    if (IsRoleTriggered(kRoleAutoModeOn)) {
      SwitchAutoMode(true, false);
      busy = true;
      return EPass::kNext;
    }
    if (IsRoleTriggered(kRoleCommandSkipOn)) {
      SwitchCommandSkip(true, false);
      busy = true;
      return EPass::kNext;
    }
    // The reload does not return, so the waits below are still tested against the reloaded script
    // this frame.
    if (m_debug_mode != 0 && m_input->isDecide(kKeyF5)) {
      ReloadScripts();
      ShowReloadNotice();
    }
  }

  if (reason == kWaitClick) {
    const bool displayed = text == nullptr || text->IsDisplayFinished();
    if (IsRoleTriggered(kRoleAdvance) || IsSkipping()) {
      // The first advance only finishes the text display and the wait stays; a second advance is
      // needed to leave it.
      if (!displayed) {
        text->FinishDisplay();
        m_variables->SetInt("s.clickskip", 1);
      } else {
        if (m_caret.wait.AnyFlag()) m_variables->SetInt("s.clickskip", 1);
        SetWaitReason(kWaitRunning);
        return EPass::kNext;
      }
    }
    if (!m_caret.wait.AnyFlag() && (text == nullptr || text->IsDisplayFinished())) {
      if (text) text->UpdateClickWaitGlyph();
      // The auto answer is set once per wait, only without a time limit; example: now 50000 and
      // s.automodewait 1000 (Boot's first-start value) give 51000, and the wait ends in the first
      // frame after it.
      if (m_caret.wait.time_limit == 0 && m_caret.auto_answer_time == 0 && m_auto_mode) {
        m_caret.auto_answer_time =
            m_now + static_cast<uint32_t>(m_variables->GetInt("s.automodewait"));
      }
    }
  }

  // A time limit takes precedence over the auto answer; in auto mode any still-playing sync
  // channel holds the wait past the limit.
  const uint32_t limit =
      m_caret.wait.time_limit != 0 ? m_caret.wait.time_limit : m_caret.auto_answer_time;
  if (limit != 0 && m_now > limit) {
    bool sync_playing = false;
    if (m_auto_mode && m_services.sound) {
      for (const std::string& channel : m_modes.auto_sync_channels) {
        if (m_services.sound->IsChannelPlaying(channel)) sync_playing = true;
      }
    }
    if (!sync_playing) {
      SetWaitReason(kWaitRunning);
      return EPass::kNext;
    }
  }

  bool finished = false;
  // Only the first set flag is tested, and a missing service counts as finished; with no flag set
  // the wait never finishes here and only marks the frame busy.
  if (m_caret.wait.text_tween) {
    finished = text == nullptr || text->IsDisplayFinished();
  } else if (m_caret.wait.clear_tween) {
    finished = text == nullptr || text->IsClearFinished();
  } else if (m_caret.wait.sound) {
    ISoundService* sound = m_services.sound.get();
    finished = sound == nullptr || !sound->ChannelExists(m_caret.wait.sound_channel) ||
               !sound->IsChannelPlaying(m_caret.wait.sound_channel);
  } else if (m_caret.wait.video) {
    finished =
        m_services.stage == nullptr || !m_services.stage->IsVideoPlaying(m_caret.wait.video_id);
  }
  if (finished) {
    SetWaitReason(kWaitRunning);
  } else {
    busy = true;
  }
  return EPass::kNext;
}

// --- wait reasons --------------------------------------------------------

void CVelmora::WriteWaitReason(int32_t reason) {
  // Writes the reason with none of SetWaitReason's guard, hooks, saves or touch update.
  m_caret.previous_wait_reason = m_caret.wait_reason;
  m_caret.wait_reason = reason;
}

void CVelmora::SetWaitReason(int32_t reason) {
  // Nothing changes while restoring; setting the current reason again makes previous equal it, so
  // a later RestoreWaitReason stays where it is.
  if (m_caret.wait_reason == kWaitRestoring) return;
  const int32_t previous = m_caret.wait_reason;
  m_caret.previous_wait_reason = previous;
  m_caret.wait_reason = reason;
  UpdateTouchHold();
  switch (reason) {
    case kWaitRunning:
      if (previous == kWaitClick) CallHook(kHookClickWaitOut, "onClickWaitOut");
      m_caret.wait = CWaitConditions{};
      m_caret.auto_answer_time = 0;
      if (m_services.text) m_services.text->HideClickWaitGlyph();
      break;
    case kWaitClick:
      CallHook(kHookClickWaitIn, "onClickWaitIn");
      [[fallthrough]];
    case kWaitStop:
      // Saving at a wait is suppressed while skipping; auto-save mode 2 names autosave.dat, any
      // other mode passes an empty name.
      if (!IsSkipping() && m_services.save) {
        m_services.save->SaveOnWait(m_services.save->GetAutoSaveMode() == 2 ? "autosave.dat" : "");
      }
      break;
    case kWaitHide:
      FireEvent("hidein");
      break;
    case kWaitBacklog:
      FireEvent("backlogin");
      break;
    case kWaitEnded:
      if (m_services.save) m_services.save->SaveGlobal(true);
      break;
    default:
      break;
  }
}

void CVelmora::RestoreWaitReason() {
  const int32_t left = m_caret.wait_reason;
  // Only one reason of history is kept, and previous is not updated here, so two restores in a row
  // give the same reason.
  m_caret.wait_reason = m_caret.previous_wait_reason;
  UpdateTouchHold();
  std::deque<ScriptBlockPtr> queued;
  queued.swap(m_layer_event_queue);
  // Layer events held back during the wait run newest first, before hideout or backlogout fires.
  for (auto it = queued.rbegin(); it != queued.rend(); ++it) RunEventHandler(*it);
  if (left == kWaitHide) FireEvent("hideout");
  if (left == kWaitBacklog) FireEvent("backlogout");
}

bool CVelmora::Return() {
  if (m_call_stack.empty()) return true;
  // The saved record brings back its wait (a click wait the call
  // interrupted is waited for again) and the tags queued there.
  m_caret = std::move(m_call_stack.back());
  m_call_stack.pop_back();
  UpdateTouchHold();
  if (m_right_click.running) {
    // A return at nesting 0 leaves the right-click routine itself.
    if (m_right_click.nesting == 0) {
      m_right_click.running = false;
      if (m_services.save) m_services.save->SaveGlobal(false);
    } else {
      --m_right_click.nesting;
    }
  }
  // Pops the variable frame pushed by PushCaret, keeping frames paired with the call stack.
  m_variables->PopFrame();
  // Entering the call left the click wait (onClickWaitOut); coming back
  // into it pairs that with onClickWaitIn.
  if (m_caret.wait_reason == kWaitClick) CallHook(kHookClickWaitIn, "onClickWaitIn");
  return false;
}

void CVelmora::UpdateTouchHold() {
  if (m_services.touch) {
    // Hold detection is on only during a click wait while auto mode is allowed, and is rechecked
    // at each change of wait reason.
    m_services.touch->SetHoldDetection(m_caret.wait_reason == kWaitClick && m_modes.auto_allowed);
  }
}

}  // namespace velmora
