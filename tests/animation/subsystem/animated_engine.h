#pragma once
// An engine (the engine tests' fixture: a game in a temporary folder, the
// deterministic frame clock, recorded log) with the animation subsystem
// attached, and a test tag "testtween" that animates the variable named by
// `name` from `from` to `to` over `time` ms; with `sync` the script waits
// in reason 4 until the tween ends.

#include <memory>
#include <string>

#include "animation/subsystem/animation_subsystem.h"
#include "animation/typed_tween.h"
#include "engine_fixture.h"

namespace velmora {

// Registers "testtween" like the layer tags register theirs, writing into a
// variable instead of a layer.
class CTestTweenTags final : public IEngineSubsystem {
 public:
  explicit CTestTweenTags(std::shared_ptr<CAnimationSubsystem> animation)
      : m_animation(std::move(animation)) {}

  void Attach(IEngineContext& engine, CEngineServices&) override {
    engine.RegisterTag("testtween", [this, &engine](const CScriptBlock& block, bool replaying) {
      const std::string name = block.GetString("name");
      auto tween = std::make_unique<TTween<int>>(
          block.GetReal("from"), block.GetReal("to"), static_cast<uint32_t>(block.GetInt("time")),
          [&engine, name](int value) { engine.GetVariables().SetInt(name, value); });
      if (block.GetBool("sync", false)) tween->SetOnFinish(m_animation->BeginSyncWait(replaying));
      m_animation->GetTweens().Register(std::move(tween));
    });
  }

 private:
  std::shared_ptr<CAnimationSubsystem> m_animation;
};

class AnimatedEngineTest : public EngineTest {
 protected:
  // Starts a UTF-8 game whose main.iet is `main`, with the animation
  // subsystem and the test tag attached.
  void StartAnimated(const std::string& main) {
    m_animation = std::make_shared<CAnimationSubsystem>();
    m_subsystems = {m_animation, std::make_shared<CTestTweenTags>(m_animation)};
    Start(main);
  }

  // The engine clock of frame k (the fixture's RunFrames).
  static uint32_t FrameTime(int64_t k) { return kStartTime + static_cast<uint32_t>(k * 1000 / 60); }

  std::shared_ptr<CAnimationSubsystem> m_animation;
};

}  // namespace velmora
