#pragma once
// A game run inside the test program, started as the velmora program starts
// it, on a platform the test chooses (a wrapper of the headless or the SDL
// backend), so that the test can reach the window and the engine: during
// the run through the platform's events and windows, afterwards through the
// engine window, which lives until the runner goes.

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/engine_window.h"
#include "app/game_startup.h"
#include "app/launcher_options.h"
#include "app/system_startup_services.h"
#include "platform/platform.h"

namespace velmora {

// A platform that hands everything to another one, except that the test
// may see the events polled and the windows made.
class CWatchedPlatform final : public IPlatform {
 public:
  // Called at the first poll of each frame (the frames counted from 0 by
  // the polls that found nothing more), before the events are taken.
  using FrameHook = std::function<void(int64_t frame)>;

  explicit CWatchedPlatform(IPlatform& inner) : m_inner(inner), m_events(inner.GetEvents()) {}

  void SetFrameHook(FrameHook hook) { m_events.hook = std::move(hook); }
  // The last window made (owned by the engine window).
  IWindow* GetWindow() const { return m_window; }

  IClock& GetClock() override { return m_inner.GetClock(); }
  IMessageBox& GetMessageBox() override { return m_inner.GetMessageBox(); }
  IEventSource& GetEvents() override { return m_events; }
  std::unique_ptr<IWindow> CreateWindow() override {
    std::unique_ptr<IWindow> window = m_inner.CreateWindow();
    m_window = window.get();
    return window;
  }
  bool HasDisplay() const override { return m_inner.HasDisplay(); }
  IJoystick* GetJoystick() override { return m_inner.GetJoystick(); }
  bool HasTouchDevice() const override { return m_inner.HasTouchDevice(); }
  std::shared_ptr<IAudioDevice> CreateAudioDevice() override {
    return m_inner.CreateAudioDevice();
  }

 private:
  struct CFrameEvents final : public IEventSource {
    explicit CFrameEvents(IEventSource& source) : inner(source) {}
    bool PollEvent(CEvent& event) override {
      if (!started) {
        started = true;
        if (hook) hook(frame);
      }
      if (inner.PollEvent(event)) return true;
      started = false;
      ++frame;
      return false;
    }
    IEventSource& inner;
    FrameHook hook;
    int64_t frame = 0;
    bool started = false;
  };

  IPlatform& m_inner;
  CFrameEvents m_events;
  IWindow* m_window = nullptr;
};

class CInProcessGame {
 public:
  // Starts the game of `arguments` (launcher options and the game folder)
  // with `run` and plays it to its end; the exit code.
  int Run(IPlatform& platform, CEngineRunOptions run, const std::vector<std::string>& arguments) {
    CLauncherOptions options;
    if (options.Parse(arguments)) {
      m_log << options.GetError() << '\n';
      return 2;
    }
    m_startup = std::make_unique<CGameStartup>(
        platform, m_services,
        [this, &platform, run = std::move(run)]() mutable -> std::unique_ptr<IMainWindow> {
          auto window = std::make_unique<CEngineWindow>(platform, std::move(run), m_out, m_log);
          m_window = window.get();
          return window;
        },
        m_log);
    // Start-up goes into the game's folder; the tests after this one (and
    // its own clean-up) go on where they were.
    const std::filesystem::path here = std::filesystem::current_path();
    const int status = m_startup->Run(options);
    std::filesystem::current_path(here);
    return status;
  }

  // The engine window of the run (null before it).
  CEngineWindow* GetWindow() const { return m_window; }
  std::string GetLog() const { return m_log.str(); }

 private:
  CSystemStartupServices m_services;
  std::ostringstream m_out;
  std::ostringstream m_log;
  CEngineWindow* m_window = nullptr;
  std::unique_ptr<CGameStartup> m_startup;
};

}  // namespace velmora
