// CVelmora: the play modes (auto mode, command skip, control skip, avoid),
// hide and backlog mode, and the window buttons.
#include <string_view>

#include "engine/velmora.h"
#include "services/stage_service.h"
#include "services/sound_service.h"
#include "services/backlog_service.h"
#include "services/message_text.h"
#include "variables/velmora_variables.h"

namespace velmora {

// --- play modes ------------------------------------------------------------

void CVelmora::SwitchAutoMode(bool on, bool forced) {
  // Only turning the mode on can be refused: without forced it needs auto_allowed. Turning it off
  // always passes this check.
  if (on && !forced && !m_modes.auto_allowed) return;
  // Asking for the current state does nothing, so no variable write happens and no in or out event
  // fires twice.
  if (on == m_auto_mode) return;
  m_auto_mode = on;
  if (!m_modes.auto_indicator.empty() && m_services.stage) {
    // The indicator layer follows the mode. It is skipped when no indicator is named or there is
    // no stage.
    m_services.stage->SetLayerVisible(m_modes.auto_indicator, on);
  }
  m_variables->SetInt("s.status.automode", on ? 1 : 0);
  if (!on) m_caret.auto_answer_time = 0;
  FireEvent(on ? "automodein" : "automodeout");
}

void CVelmora::SwitchCommandSkip(bool on, bool forced) {
  // Command skip follows the same rules as auto mode, gated by skip_allowed.
  if (on && !forced && !m_modes.skip_allowed) return;
  if (on == m_command_skip) return;
  m_command_skip = on;
  m_variables->SetInt("s.status.commandskip", on ? 1 : 0);
  FireEvent(on ? "commandskipin" : "commandskipout");
}

void CVelmora::SwitchControlSkip(bool on) {
  // There is no forced argument, so while skip_allowed is false, control skip can never be turned
  // on.
  if (on && !m_modes.skip_allowed) return;
  if (on == m_control_skip) return;
  m_control_skip = on;
  m_variables->SetInt("s.status.controlskip", on ? 1 : 0);
  FireEvent(on ? "controlskipin" : "controlskipout");
}

void CVelmora::SwitchAvoid(bool on) {
  // Unlike the other modes, avoid fires no event when it changes.
  if (on == m_modes.avoid) return;
  m_modes.avoid = on;
  // No layer can be dragged behind the cover picture.
  if (m_services.stage) m_services.stage->LockDragging(on);
  // Sound is silenced for as long as avoid is on.
  if (m_services.sound) m_services.sound->SetSilenced(on);
  m_variables->SetInt("s.status.avoid", on ? 1 : 0);
}

void CVelmora::EnterHide() {
  // The hide wait is set first, then dragging is locked, the hide layers fade and the text and
  // click-wait glyph are hidden.
  SetWaitReason(kWaitHide);
  if (m_services.stage) {
    m_services.stage->LockDragging(true);
    // Each listed layer fades with true here; LeaveHideOrBacklog fades the same list back with
    // false.
    for (const std::string& layer : m_modes.hide_layers) m_services.stage->FadeLayer(layer, true);
  }
  if (m_services.text) {
    m_services.text->SetAllHidden(true);
    m_services.text->HideClickWaitGlyph();
  }
}

void CVelmora::EnterBacklog() {
  // A backlog that declines leaves the click wait as it is.
  if (!m_services.backlog || !m_services.backlog->Open()) return;
  // The wait reason changes only once the backlog has opened.
  SetWaitReason(kWaitBacklog);
  if (m_services.stage) m_services.stage->LockDragging(true);
  if (m_services.text) {
    m_services.text->SetAllHidden(true);
    m_services.text->HideClickWaitGlyph();
  }
  // Unlike hide, no hide layers fade here; the backlog's own layer is shown instead.
  m_services.backlog->SetBacklogLayerVisible(true);
}

// Here left is the reason being left, kWaitHide or kWaitBacklog. RestoreWaitReason brings back the
// wait that hide or the backlog interrupted.
void CVelmora::LeaveHideOrBacklog(int32_t left) {
  RestoreWaitReason();
  if (m_services.stage) {
    m_services.stage->LockDragging(false);
    // The hide layers fade back in only when leaving hide; leaving the backlog leaves them as they
    // are.
    if (left == kWaitHide) {
      for (const std::string& layer : m_modes.hide_layers) {
        m_services.stage->FadeLayer(layer, false);
      }
    }
  }
  if (m_services.text) m_services.text->SetAllHidden(false);
  // The backlog layer is hidden before the backlog is closed, and only when leaving the backlog.
  if (left == kWaitBacklog && m_services.backlog) {
    m_services.backlog->SetBacklogLayerVisible(false);
    m_services.backlog->Close();
  }
}

bool CVelmora::OnWindowButton(std::string_view id) {
  auto found = m_events.window_buttons.find(id);
  // A button with its own handler uses it; any other id falls back to the default handler.
  ScriptBlockPtr handler =
      found != m_events.window_buttons.end() ? found->second : m_events.window_button_default;
  // With no handler at all, false lets the button go elsewhere.
  if (!handler) return false;
  // While avoiding, avoid_window_button decides: 0 takes the button without running the handler, 1
  // passes it on, and any other value ends avoid and carries on.
  if (m_modes.avoid) {
    if (m_modes.avoid_window_button == 0) return true;   // swallowed
    if (m_modes.avoid_window_button == 1) return false;  // passed on
    SwitchAvoid(false);
  }
  // The current wait is ended before the handler runs: hide or backlog is left, a video is
  // stopped, an HTTP wait is restored, a dialog is cancelled, and otherwise any running transition
  // is finished.
  switch (m_caret.wait_reason) {
    case kWaitHide:
    case kWaitBacklog:
      LeaveHideOrBacklog(m_caret.wait_reason);
      break;
    case kWaitVideo:
      if (m_services.stage) m_services.stage->StopWindowVideo();
      RestoreWaitReason();
      break;
    case kWaitHttp:
      RestoreWaitReason();
      break;
    case kWaitDialog:
      CancelDialog();
      break;
    default:
      if (m_services.stage) m_services.stage->FinishTransition();
      break;
  }
  // The id is published before the handler runs, so the handler can read which button fired it.
  m_variables->SetString("s.status.windowbutton", id);
  RunEventHandler(*handler);
  // The button counts as taken whatever RunEventHandler answers.
  return true;
}

}  // namespace velmora
