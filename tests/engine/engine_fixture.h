#pragma once
// A small game in a temporary folder and an engine running it frame by frame
// on the deterministic clock, with a scriptable input device and a host that
// records the log.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_host.h"
#include "engine/velmora.h"
#include "input/input_device.h"
#include "lua/lua_subsystem.h"
#include "platform/native_modules.h"
#include "services/dialog_service.h"
#include "storage/file_factory.h"
#include "storage/pack_archive.h"
#include "storage/system_path.h"
#include "variables/velmora_variables.h"

namespace velmora {

class CRecordingHost final : public IEngineHost {
 public:
  void WriteConsole(std::string_view line) override { lines.emplace_back(line); }
  void ShowMessageBox(std::string_view title, std::string_view text) override {
    boxes.push_back(std::string(title) + "|" + std::string(text));
  }
  void SetCaption(std::string_view text) override { caption = text; }
  void ToggleFullScreen() override { ++fullscreen_toggles; }
  void ToggleMinimized() override {}
  int32_t GetScreenDirection() override { return 0; }
  void SetCursorVisible(bool) override {}
  void OpenDocument(std::string_view target) override { opened.emplace_back(target); }
  std::string CallNative(std::string_view module, std::string_view method,
                         std::string_view parameter) override {
    return native.Call(module, method, parameter, GetGameDataFolder());
  }
  std::string GetSystemVersion() override { return "6.1"; }
  uint32_t GetRandomSeed() override { return 1; }

  CNativeModules native;
  std::vector<std::string> lines;
  std::vector<std::string> boxes;
  std::vector<std::string> opened;
  std::string caption;
  int fullscreen_toggles = 0;
};

class EngineTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kStartTime = 100000;

  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("velmora_engine_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    SetGameDataFolder(m_dir.string());
    SetRootPackPath("");
    ClearPackCache();
  }
  void TearDown() override {
    m_engine.reset();
    SetGameDataFolder("");
    ClearPackCache();
    std::filesystem::remove_all(m_dir);
  }

  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(m_dir / name, std::ios::binary) << text;
  }

  // Starts a game whose main.iet is `main`, logging at level 3: UTF-8, or
  // Shift_JIS (the default charset of games) when m_utf8 is false. Log lines
  // reach the host in UTF-8 either way.
  void Start(const std::string& main, int32_t debug_level = 3) {
    WriteFile("main.iet", main);
    CEngineSettings settings;
    settings.debug_mode = 1;
    settings.debug_level = debug_level;
    settings.utf8 = m_utf8;
    settings.data_path = m_dir.string();
    settings.save_path = m_save_path.string();
    CEngineServices services;
    services.files = std::make_shared<CVelmoraPackFileFactory>();
    services.host = m_host;
    services.input_device = m_device;
    services.dialog = m_dialog_service;
    m_engine = std::make_unique<CVelmora>(settings, services);
    m_lua = std::make_shared<CLuaSubsystem>();
    m_engine->Attach(m_lua);
    for (const auto& subsystem : m_subsystems) m_engine->Attach(subsystem);
    m_engine->Boot(false);
  }

  // Runs `count` frames; frame k has the time kStartTime + k * 1000 / 60.
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
      m_engine->Update(kStartTime + static_cast<uint32_t>(m_frame * 1000 / 60));
      ++m_frame;
    }
  }
  // Presses the left button for one frame, then releases it.
  void Click() { Press(1); }

  // Holds a key down for one frame, then releases it for one frame.
  void Press(int32_t key) {
    m_device->keys[static_cast<size_t>(key)] = true;
    RunFrames(1);
    m_device->keys[static_cast<size_t>(key)] = false;
    RunFrames(1);
  }

  std::string Var(const std::string& name) { return m_engine->GetVariables().GetString(name); }
  // Log lines written by debugprint ("file(line): data"), data only.
  std::vector<std::string> Printed() const {
    std::vector<std::string> out;
    for (const std::string& line : m_host->lines) {
      auto at = line.find("): ");
      if (at != std::string::npos && line.find('[') == std::string::npos) {
        out.push_back(line.substr(at + 3));
      }
    }
    return out;
  }
  bool Logged(const std::string& text) const {
    for (const std::string& line : m_host->lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::filesystem::path m_dir;
  std::shared_ptr<CRecordingHost> m_host = std::make_shared<CRecordingHost>();
  std::shared_ptr<CFakeInputDevice> m_device = std::make_shared<CFakeInputDevice>();
  bool m_utf8 = true;
  // The save folder the engine is told of (none when empty).
  std::filesystem::path m_save_path;
  // The dialog of the dialog tag, when a test gives one.
  std::shared_ptr<IDialogService> m_dialog_service;
  // Attached by Start before the engine boots.
  std::vector<std::shared_ptr<IEngineSubsystem>> m_subsystems;
  // The game's Lua, attached first as in the program.
  std::shared_ptr<CLuaSubsystem> m_lua;
  std::unique_ptr<CVelmora> m_engine;
  int64_t m_frame = 0;
};

}  // namespace velmora
