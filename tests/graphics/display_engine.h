#pragma once
// An engine (the engine tests' fixture: a game in a temporary folder, the
// deterministic frame clock, recorded log) with the display and animation
// subsystems attached and no window: every frame is updated and then drawn,
// as the game window does, so the stage's picture can be read.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/subsystem/animation_subsystem.h"
#include "engine_fixture.h"
#include "graphics/display_subsystem.h"
#include "graphics/png.h"
#include "graphics/stage.h"

namespace velmora {

class DisplayEngineTest : public EngineTest {
 protected:
  static constexpr int32_t kWidth = 64;
  static constexpr int32_t kHeight = 48;
  // The image cache's byte budget of the next StartDisplay (none by default,
  // so that every load reads its file).
  int64_t m_cacheLimit = 0;

  // Starts the game whose main.iet is `main` (in the fixture's charset).
  void StartDisplay(const std::string& main, int32_t power_saving = 0) {
    WriteFile("main.iet", main);
    CEngineSettings settings;
    settings.debug_mode = 1;
    settings.debug_level = 3;
    settings.utf8 = m_utf8;
    settings.data_path = m_dir.string();
    settings.save_path = (m_dir / "save").string();
    std::filesystem::create_directories(m_dir / "save");
    CEngineServices services;
    services.files = std::make_shared<CVelmoraPackFileFactory>();
    services.host = m_host;
    services.input_device = m_device;
    m_engine = std::make_unique<CVelmora>(settings, services);
    CStageSettings stage;
    stage.width = kWidth;
    stage.height = kHeight;
    stage.power_saving = power_saving;
    m_display = std::make_shared<CDisplaySubsystem>(nullptr, stage, m_cacheLimit, "");
    m_engine->Attach(m_display);
    m_engine->Attach(std::make_shared<CAnimationSubsystem>());
    m_engine->Boot(false);
  }

  // Updates and draws `count` frames; answers whether the last was drawn.
  bool Frames(int count) {
    bool drawn = false;
    for (int i = 0; i < count; ++i) {
      RunFrames(1);
      drawn = Stage().RenderFrame();
    }
    return drawn;
  }
  // The left button down for one frame, up in the next (both drawn).
  void ClickFrames() {
    m_device->keys[1] = true;
    Frames(1);
    m_device->keys[1] = false;
    Frames(1);
  }

  CStage& Stage() { return *m_display->GetStage(); }
  // The colour (0xRRGGBB) of the last drawn frame at (x, y).
  uint32_t Pixel(int32_t x, int32_t y) {
    return static_cast<uint32_t>(Stage().GetFrame().GetPixel(x, y)) & 0xFFFFFF;
  }
  // The engine clock of frame k.
  static uint32_t FrameTime(int64_t k) { return kStartTime + static_cast<uint32_t>(k * 1000 / 60); }

  // Writes a PNG of `surface` into the game folder.
  void WritePng(const std::string& name, const ISurface& surface) {
    std::vector<uint8_t> bytes;
    ASSERT_FALSE(CPng::Save(surface, bytes));
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }
  std::unique_ptr<CSurface> ReadPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto surface = std::make_unique<CSurface>();
    if (CPng().Decode(*surface, bytes.data(), bytes.size(), nullptr)) return nullptr;
    return surface;
  }

  std::shared_ptr<CDisplaySubsystem> m_display;
};

// The two charsets of games: Shift_JIS (false) and UTF-8 (true).
class DisplayCharsetTest : public DisplayEngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DisplayEngineTest::SetUp();
    m_utf8 = GetParam();
  }
};

}  // namespace velmora
