#pragma once
// CEngineWindow: the main window with the engine in it. Creating it opens
// the game window (unless headless), creates the engine and boots the
// scenario; running it drives the engine frame by frame until the game ends
// or the window closes. After each update the stage draws the frame and
// the window shows it.
//
// Headless runs use a deterministic clock: frame k has the time
// t0 + floor(k * 1000 / 60) ms, scripted input is applied at the start of
// its frame, and the run stops after a fixed number of frames, when the
// game ends or when the window closes (a close no handler takes, at the start
// of its frame), so a run repeats to the frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/input_recorder.h"
#include "app/scripted_input.h"
#include "app/window_rules.h"
#include "services/text_entry_service.h"

namespace velmora {

struct CEvent;
class CAppEngineHost;
class CEventInputDevice;
class CTouchService;
class CVelmora;
class IAudioDevice;
class IPlatform;
class IWindow;

struct CEngineRunOptions {
  bool headless = false;
  int64_t frames = 36000;
  CScriptedInput input;
  // Where the variables go after a headless run: a file, "-" for `out`, or
  // nothing.
  std::optional<std::string> dump_file;
  // The Unix time of frame 0 of a headless run: the wall clock the game sees
  // follows the frame clock from there.
  int64_t start_time = 0;
  // Where a headless run writes everything it played (a WAV file).
  std::optional<std::string> audio_out;
  // Pictures a headless run writes: after frame `frame`, to `file` (absolute
  // UTF-8 path) as an RGB PNG.
  struct CScreenshot {
    int64_t frame = 0;
    std::string file;
  };
  std::vector<CScreenshot> screenshots;
  // Where the run's input events are written (absolute UTF-8 path) in the
  // format of `input`, with their frames, when it ends.
  std::optional<std::string> record_file;
};

class CEngineWindow final : public IMainWindow {
 public:
  // The fixed start of the headless clock.
  static constexpr uint32_t kHeadlessStartTime = 10000;

  CEngineWindow(IPlatform& platform, CEngineRunOptions options, std::ostream& out,
                std::ostream& log);
  ~CEngineWindow() override;

  bool Create(const CMainWindowParameters& parameters) override;
  bool HasWindow() const override { return m_has_window; }
  int Run() override;

  CVelmora* GetEngine() { return m_engine.get(); }

 private:
  int RunHeadless();
  // Writes the recorded events; true on failure.
  bool WriteRecording();
  // Text input (the input method) on exactly while an entry has the focus.
  void UpdateTextInput();
  int RunInteractive();
  // Hands one platform event to the input; false when the program must end.
  bool HandleEvent(const CEvent& event, uint32_t now);
  // The window rules: window buttons 0 close, 1 maximise or full screen, 2
  // minimise go to the scenario first; what it does not take is done here.
  // Each answers false when the program must end.
  bool OnCloseButton();
  bool OnFullScreenKey();
  bool OnMaximised();
  bool OnMinimised();
  bool OnResized();
  // The window goes: the close save (unless the game has ended), then quit.
  bool CloseWindow();
  bool WriteDump();
  // Scripted pointer and finger positions are game coordinates; the window takes window
  // pixels, which the pointer mapping brings back to the game.
  void ToWindowPixels(CEvent& event) const;
  // Draws the frame unless the frame timer says it is late.
  void Render();
  // Writes the screenshots due at `frame` (every one left when `frame` is
  // negative: the run ended); true when one could not be written.
  bool WriteScreenshots(int64_t frame);

  IPlatform& m_platform;
  CEngineRunOptions m_options;
  std::ostream& m_out;
  std::ostream& m_log;
  std::unique_ptr<IWindow> m_window;
  std::shared_ptr<IAudioDevice> m_audio;
  bool m_has_window = false;
  CScreenSaverWatch m_screen_saver{false};
  std::optional<CAspectKeeper> m_aspect;
  std::pair<int32_t, int32_t> m_client_size{0, 0};
  // Frames a headless run has updated and drawn.
  int64_t m_frames_run = 0;
  // The frame the events handled now belong to (the next update's).
  int64_t m_frame = 0;
  // The caret last given to the window's text input.
  std::optional<CTextCaret> m_text_caret;
  std::unique_ptr<CInputRecorder> m_recorder;
  std::shared_ptr<CEventInputDevice> m_device;
  std::shared_ptr<CTouchService> m_touch;
  std::shared_ptr<CAppEngineHost> m_host;
  std::unique_ptr<CVelmora> m_engine;
};

}  // namespace velmora
