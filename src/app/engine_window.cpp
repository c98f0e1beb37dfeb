#include "app/engine_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/app_engine_host.h"
#include "app/dynamic_variables.h"
#include "app/engine_assembly.h"
#include "app/fps.h"
#include "app/event_input_device.h"
#include "app/touch_device_service.h"
#include "app/variable_dump.h"
#include "engine/velmora.h"
#include "graphics/png.h"
#include "graphics/screen_service.h"
#include "input/velmora_input.h"
#include "services/save_service.h"
#include "variables/velmora_variables.h"
#include "platform/audio_device.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "storage/encoding.h"
#include "storage/file_factory.h"
#include "storage/file_system.h"

namespace velmora {
namespace {


CEngineSettings SettingsFromStartup() {
  const CDynamicVariables& variables = CDynamicVariables::GetInstance();
  CEngineSettings settings;
  settings.boot_file = variables.GetString("ini.Boot");
  settings.debug_mode = variables.GetInt("ini.DebugMode");
  settings.debug_level = variables.GetInt("ini.DebugLevel");
  settings.data_path = variables.GetString("GameDataPath");
  settings.save_path = variables.GetString("SaveDataPath");
  // ApplicationPath names the program file; Lua searches its folder.
  const std::string program = variables.GetString("ApplicationPath");
  const size_t slash = program.find_last_of('/');
  if (slash != std::string::npos) settings.application_path = program.substr(0, slash);
  settings.utf8 = GetDefaultNameEncoding() == kEncodingUtf8;
  for (const auto& [key, value] : variables.GetMap("ApplicationArguments")) {
    settings.arguments.emplace(key, value);
  }
  return settings;
}

}  // namespace

CEngineWindow::CEngineWindow(IPlatform& platform, CEngineRunOptions options, std::ostream& out,
                             std::ostream& log)
    : m_platform(platform), m_options(std::move(options)), m_out(out), m_log(log) {}

CEngineWindow::~CEngineWindow() {
  // The engine goes before the window and the services it uses.
  m_engine.reset();
  if (m_audio) m_audio->Close();
}

bool CEngineWindow::Create(const CMainWindowParameters& parameters) {
  m_window = m_platform.CreateWindow();
  CWindowPlacement placement;
  placement.x = parameters.x;
  placement.y = parameters.y;
  placement.clientWidth = parameters.clientWidth;
  placement.clientHeight = parameters.clientHeight;
  placement.frameless = parameters.style == kWindowStylePopup;
  placement.resizable = parameters.style == kWindowStyleResizable;
  if (m_window->Create(placement, parameters.windowName)) return true;
  m_has_window = true;
  const CDynamicVariables& variables = CDynamicVariables::GetInstance();
  m_screen_saver = CScreenSaverWatch(variables.GetBool("ini.ScreenSaver"));
  if (variables.GetBool("ini.FixedAspectRatio") && parameters.clientHeight > 0) {
    m_aspect.emplace(static_cast<float>(parameters.clientWidth) / static_cast<float>(parameters.clientHeight));
  }
  // A game larger than the desktop gets a smaller window than it asked for.
  const CWindowPlacement opened = m_window->GetPlacement();
  m_client_size = {opened.clientWidth, opened.clientHeight};
  int32_t drawable_width = 0, drawable_height = 0;
  m_window->GetDrawableSize(drawable_width, drawable_height);

  m_device =
      std::make_shared<CEventInputDevice>(m_window.get(), m_platform.GetJoystick(),
                                          TInputPoint<int32_t>{drawable_width, drawable_height});
  m_host = std::make_shared<CAppEngineHost>(m_window.get(), m_platform.GetMessageBox(), m_log,
                                            m_options.headless);
  CEngineServices services;
  services.files = std::make_shared<CVelmoraPackFileFactory>();
  services.host = m_host;
  services.input_device = m_device;
  m_touch = std::make_shared<CTouchService>(!m_options.headless && m_platform.HasTouchDevice());
  services.touch = m_touch;
  // Headless runs mix by the frame (into the --audio-out file if asked);
  // without a sound card the clock drives a device that plays nothing.
  m_audio = m_options.headless ? CreateHeadlessAudioDevice(m_options.audio_out)
                               : m_platform.CreateAudioDevice();
  if (!m_audio && m_options.audio_out) {
    m_log << "velmora: cannot write the sound to '" << *m_options.audio_out << "'\n";
    return true;
  }
  if (!m_audio) m_audio = CreateNullAudioDevice();
  CSubsystemSources sources;
  sources.audio = m_audio;
  sources.platform = &m_platform;
  sources.window = m_window.get();
  sources.headless = m_options.headless;
  CEngineSettings settings = SettingsFromStartup();
  if (m_options.headless) {
    settings.virtual_start_time = m_options.start_time;
    settings.virtual_clock_origin = kHeadlessStartTime;
  }
  m_engine = AssembleEngine(std::move(settings), std::move(services), sources);
  m_touch->Attach(&m_engine->GetInput());
  m_engine->Boot(false);
  // Boot loads the boot script under its cache name; a missing one is not cached.
  return !m_engine->GetScripts().Contains(m_engine->GetCurrentFile());
}

int CEngineWindow::Run() {
  if (!m_engine) return 1;
  if (m_options.record_file) m_recorder = std::make_unique<CInputRecorder>();
  const int status = m_options.headless ? RunHeadless() : RunInteractive();
  return WriteRecording() && status == 0 ? 1 : status;
}

bool CEngineWindow::WriteRecording() {
  if (!m_recorder || !m_options.record_file) return false;
  const std::string& text = m_recorder->GetText();
  if (WriteFileReplacing(*m_options.record_file, text.data(), text.size(), kEncodingUtf8)) {
    m_log << "velmora: cannot write the recorded input to '" << *m_options.record_file << "'\n";
    return true;
  }
  return false;
}

bool CEngineWindow::HandleEvent(const CEvent& event, uint32_t now) {
  // Recorded before anything else: the close that ends the run included.
  if (m_recorder) {
    m_recorder->Record(m_frame, event, m_engine->GetInput().ClientToLogical({event.x, event.y}));
  }
  // A screen saver ends at the first key, button, wheel or pointer move.
  if (m_screen_saver.Ends(event)) return CloseWindow();
  switch (event.type) {
    case EEventType::kQuit:
      return CloseWindow();
    case EEventType::kCloseRequested:
      return OnCloseButton();
    case EEventType::kMouseWheel:
      m_engine->GetInput().OnWheel(event.wheelDelta);
      return true;
    case EEventType::kKeyDown:
      if (event.alt && event.key == vk::kReturn) return event.repeat || OnFullScreenKey();
      // The entry with the focus sees the key too (repeats included, so a
      // held Backspace keeps deleting).
      m_engine->OnEntryKey(event.key);
      break;
    case EEventType::kTextInput:
      m_engine->OnEntryText(event.text);
      return true;
    case EEventType::kTextEditing:
      m_engine->OnEntryComposition(event.text);
      return true;
    case EEventType::kMaximised:
      return OnMaximised();
    case EEventType::kMinimised:
      return OnMinimised();
    case EEventType::kResized:
      m_device->Apply(event);
      return OnResized();
    case EEventType::kRestored:
      if (const auto& screen = m_engine->GetServices().screen) screen->ApplyWindowSize();
      return true;
    case EEventType::kTouchDown:
    case EEventType::kTouchMove:
    case EEventType::kTouchUp:
      // The fingers enter at the frame's input update, on the frame clock.
      m_touch->Apply(event);
      return true;
    case EEventType::kExposed:
      if (const auto& screen = m_engine->GetServices().screen) screen->RequestRedraw();
      return true;
    default:
      break;
  }
  if (m_device->Apply(event)) m_engine->GetInput().OnPointerMoved(now);
  if ((event.type == EEventType::kMouseButtonDown || event.type == EEventType::kMouseButtonUp) &&
      event.button == EMouseButton::kLeft) {
    m_engine->OnEntryButton(event.type == EEventType::kMouseButtonDown);
  }
  return true;
}

bool CEngineWindow::CloseWindow() {
  // The close save: forced, with the backlog, into the slot "autosave.dat"
  // in the automatic-save mode.
  if (m_engine->GetWaitReason() != kWaitEnded) {
    if (const auto& save = m_engine->GetServices().save) {
      save->Save(save->GetAutoSaveMode() != 0 ? "autosave.dat" : "", true, true);
    }
  }
  return false;
}

bool CEngineWindow::OnCloseButton() {
  if (m_engine->OnWindowButton("0")) return true;
  // An open dialog is answered with Cancel instead; the game goes on.
  if (m_engine->GetWaitReason() == kWaitDialog) {
    m_engine->CancelDialog();
    return true;
  }
  return CloseWindow();
}

bool CEngineWindow::OnFullScreenKey() {
  // Our presentation scales the picture, so full screen works whatever
  // composed it.
  if (m_engine->OnWindowButton("1")) return true;
  m_host->ToggleFullScreen();
  if (const auto& screen = m_engine->GetServices().screen) screen->ApplyWindowSize();
  return true;
}

bool CEngineWindow::OnMaximised() {
  if (m_engine->OnWindowButton("1")) {
    // Taken by the scenario: the window stays as it was.
    m_window->Restore();
    return true;
  }
  // Maximising turns into full screen unless the player allowed maximised
  // windows (s.enablemaximizedwindow).
  if (m_engine->GetVariables().GetInt("s.enablemaximizedwindow") == 0 && !m_window->IsFullScreen()) {
    m_window->Restore();
    m_window->SetFullScreen(true);
  }
  if (const auto& screen = m_engine->GetServices().screen) screen->ApplyWindowSize();
  return true;
}

bool CEngineWindow::OnMinimised() {
  if (m_engine->OnWindowButton("2")) m_window->Restore();
  return true;
}

bool CEngineWindow::OnResized() {
  // In window points, as the window is placed (the event has drawable pixels).
  CWindowPlacement placement = m_window->GetPlacement();
  const std::pair<int32_t, int32_t> size{placement.clientWidth, placement.clientHeight};
  if (m_aspect && !m_window->IsFullScreen() && !m_window->IsMinimized()) {
    // The window keeps the aspect it was created with while it is sized.
    const std::pair<int32_t, int32_t> kept = m_aspect->Correct(m_client_size, size);
    if (kept != size) {
      placement.clientWidth = kept.first;
      placement.clientHeight = kept.second;
      m_window->SetPlacement(placement);
    }
    m_client_size = kept;
  } else {
    m_client_size = size;
  }
  if (const auto& screen = m_engine->GetServices().screen) screen->ApplyWindowSize();
  return true;
}

void CEngineWindow::Render() {
  if (const std::shared_ptr<IScreenService>& screen = m_engine->GetServices().screen) {
    screen->RenderFrame();
  }
}

bool CEngineWindow::WriteScreenshots(int64_t frame) {
  const std::shared_ptr<IScreenService>& screen = m_engine->GetServices().screen;
  bool failed = false;
  for (const CEngineRunOptions::CScreenshot& shot : m_options.screenshots) {
    if (frame >= 0 ? shot.frame != frame : shot.frame < m_frames_run) continue;
    if (!screen || CPng::SaveFile(screen->GetFrame(), shot.file, kEncodingUtf8)) {
      m_log << "velmora: cannot write the screenshot '" << shot.file << "'\n";
      failed = true;
    }
  }
  return failed;
}

void CEngineWindow::ToWindowPixels(CEvent& event) const {
  // Button events carry no position: the last move placed the pointer.
  if (event.type != EEventType::kMouseMove && event.type != EEventType::kTouchDown &&
      event.type != EEventType::kTouchMove && event.type != EEventType::kTouchUp) {
    return;
  }
  const std::shared_ptr<IScreenService>& screen = m_engine->GetServices().screen;
  if (!screen) return;
  const CScreenFit& fit = screen->GetFit();
  if (fit == CScreenFit{}) return;
  // To the nearest window pixel: the pointer mapping takes it back to the
  // game point, or within a game pixel of it when the window is smaller.
  const auto nearest = [](float window) {
    const double rounded = std::floor(static_cast<double>(window) + 0.5);
    return static_cast<int32_t>(std::clamp(rounded, double{INT32_MIN}, double{INT32_MAX}));
  };
  event.x = nearest(fit.ToWindowX(static_cast<float>(event.x)));
  event.y = nearest(fit.ToWindowY(static_cast<float>(event.y)));
}

void CEngineWindow::UpdateTextInput() {
  const bool wanted = m_engine->WantsTextInput();
  if (wanted != m_window->IsTextInputOn()) m_window->SetTextInput(wanted);
  const std::optional<CTextCaret> caret = wanted ? m_engine->GetTextCaret() : std::nullopt;
  if (!caret || caret == m_text_caret) return;
  m_text_caret = caret;
  // The candidate list goes beside the caret, wherever the fit put the game.
  const std::shared_ptr<IScreenService>& screen = m_engine->GetServices().screen;
  if (!screen) return;
  const CScreenFit& fit = screen->GetFit();
  const auto x = static_cast<int32_t>(fit.ToWindowX(static_cast<float>(caret->x)));
  const auto y = static_cast<int32_t>(fit.ToWindowY(static_cast<float>(caret->y)));
  const auto right = static_cast<int32_t>(fit.ToWindowX(static_cast<float>(caret->x + caret->width)));
  const auto bottom = static_cast<int32_t>(fit.ToWindowY(static_cast<float>(caret->y + caret->height)));
  m_window->SetTextInputArea(x, y, std::max(right - x, 1), std::max(bottom - y, 1));
}

int CEngineWindow::RunHeadless() {
  bool failed = false;
  m_frames_run = 0;
  bool closed = false;
  for (int64_t frame = 0; frame < m_options.frames; ++frame) {
    m_frame = frame;
    const auto now = static_cast<uint32_t>(kHeadlessStartTime + frame * 1000 / 60);
    for (CEvent event : m_options.input.GetFrame(frame)) {
      ToWindowPixels(event);
      // A scripted minimise comes from the player, who has minimised the
      // window already by the time it is reported, as a window would be.
      if (event.type == EEventType::kMinimised && !m_window->IsMinimized()) {
        m_window->ToggleMinimized();
      }
      // The window closed: the program ends here, before this frame's
      // update, as a window's program does.
      if (!HandleEvent(event, now)) {
        closed = true;
        break;
      }
    }
    if (closed) break;
    m_engine->Update(now);
    UpdateTextInput();
    m_audio->AfterFrame(now);
    Render();
    m_frames_run = frame + 1;
    failed |= WriteScreenshots(frame);
    if (m_engine->GetWaitReason() == kWaitEnded) break;
  }
  // Screenshots of frames the run did not reach show its last picture.
  failed |= WriteScreenshots(-1);
  failed |= WriteDump();
  if (m_audio->Close()) {
    m_log << "velmora: cannot write the sound to '" << m_options.audio_out.value_or("") << "'\n";
    failed = true;
  }
  return failed ? 1 : 0;
}

int CEngineWindow::RunInteractive() {
  IClock& clock = m_platform.GetClock();
  CFps fps;
  for (;;) {
    CEvent event;
    while (m_platform.GetEvents().PollEvent(event)) {
      if (!HandleEvent(event, clock.GetMilliseconds())) return 0;
    }
    fps.Wait(clock);
    const uint32_t now = fps.GetNow();
    m_engine->Update(now);
    ++m_frame;
    UpdateTextInput();
    m_audio->AfterFrame(now);
    if (m_engine->GetWaitReason() == kWaitEnded) return 0;
    // While the engine skips, frames run as fast as they can.
    fps.SetNoWait(m_engine->IsSkipping());
    if (!fps.IsSkipRender()) Render();
  }
}

bool CEngineWindow::WriteDump() {
  if (!m_options.dump_file) return false;
  const std::string dump = FormatVariableDump(m_engine->GetVariables());
  if (*m_options.dump_file == "-") {
    m_out << dump;
    m_out.flush();
    return false;
  }
  if (WriteFileReplacing(*m_options.dump_file, dump.data(), dump.size(), kEncodingUtf8)) {
    m_log << "velmora: cannot write the variables to '" << *m_options.dump_file << "'\n";
    return true;
  }
  return false;
}

}  // namespace velmora
