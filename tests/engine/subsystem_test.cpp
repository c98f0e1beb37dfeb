// Subsystems attached to the engine: their tags run, and the var tag's
// queries reach the facades they publish.
#include "../variables/fake_services.h"
#include "engine_fixture.h"

namespace velmora {
namespace {

// Publishes fake facades and one tag of its own that reads the engine
// through the context.
class CFakeSubsystem final : public IEngineSubsystem {
 public:
  // Hands the engine shared pointers to the facade objects. The var tag's system queries below
  // therefore read the same objects the test filled in, and filling them before Start is enough.
  void Attach(IEngineContext& engine, CEngineServices& services) override {
    services.stage = stage;
    services.text = text;
    services.backlog = backlog;
    services.sound = sound;
    services.font_cache = fonts;
    // The tag captures the engine context by reference, so the context must outlive every run of
    // the tag. It stores the name of the running file under the block's "name" attribute, which
    // the first test expects to be "main.iet".
    engine.RegisterTag("probe", [&engine](const CScriptBlock& block, bool) {
      engine.GetVariables().SetString(block.GetString("name"), engine.GetCurrentFile());
    });
  }

  std::shared_ptr<CFakeStage> stage = std::make_shared<CFakeStage>();
  std::shared_ptr<CFakeMessageText> text = std::make_shared<CFakeMessageText>();
  std::shared_ptr<CFakeBacklog> backlog = std::make_shared<CFakeBacklog>();
  std::shared_ptr<CFakeSound> sound = std::make_shared<CFakeSound>();
  std::shared_ptr<CFakeFonts> fonts = std::make_shared<CFakeFonts>();
};

TEST_F(EngineTest, VarTagQueriesReachTheAttachedSubsystemsFacades) {
  auto subsystem = std::make_shared<CFakeSubsystem>();
  subsystem->stage->screen = CScreenState{800, 600, false, true};
  subsystem->stage->layers = std::vector<CLayerInfo>{{.id = "bg", .left = 12.5}};
  subsystem->text->metrics = CMessageLayerMetrics{300, 200, 280};
  subsystem->backlog->available = true;
  subsystem->backlog->pages = {{"[a]"}, {"[b]"}, {"[c]"}};
  subsystem->sound->music = CSoundInfo{"", true, 700, 0};
  subsystem->fonts->families = std::vector<CFontFamily>{{"Sans", false}};
  // Pushed before Start, so the subsystem is in place when the script's tags run.
  m_subsystems.push_back(subsystem);
  Start(
      "[var name=w system=screen_width][var name=m system=minimize]"
      "[var name=l system=get_layer_info id=bg]"
      "[var name=t system=get_message_layer_line_width]"
      "[var name=b system=get_backlog_size][var name=s system=get_sound_info]"
      "[var name=f system=get_font][probe name=p]");
  RunFrames(1);
  // Dotted names are members of structured results. The layer's left of 12.5 reads back as "12",
  // the sound's gain is the 700 set above, and the first font family is "f.0". Three backlog pages
  // give a size of 3.
  const std::pair<const char*, const char*> expected[] = {
      {"w", "800"}, {"m", "1"},        {"l.left", "12"}, {"t", "280"},
      {"b", "3"},   {"s.gain", "700"}, {"f.0", "Sans"},  {"p", "main.iet"},
  };
  // Streaming the name tags each failure with the variable it concerns.
  for (const auto& [name, value] : expected) EXPECT_EQ(Var(name), value) << name;
}

// With no subsystem attached, the services hold no facades, and the queries leave their variables
// unset rather than writing zero or an empty value.
TEST_F(EngineTest, VarTagQueriesWriteNothingWithoutSubsystems) {
  Start("[var name=w system=screen_width][var name=s system=get_sound_info]");
  RunFrames(1);
  EXPECT_EQ(m_engine->GetVariables().Find("w"), nullptr);
  EXPECT_EQ(m_engine->GetVariables().Find("s.playing"), nullptr);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Records, at each tag "peek", the name of the block that runs next.
class CPeekSubsystem final : public IEngineSubsystem {
 public:
  void Attach(IEngineContext& engine, CEngineServices&) override {
    // The tag captures this and the engine by reference, so both the subsystem and the context
    // must outlive the script run.
    engine.RegisterTag("peek", [this, &engine](const CScriptBlock&, bool) {
      const CScriptBlock* next = engine.GetNextBlock();
      // "(none)" is recorded when GetNextBlock returns null.
      seen.push_back(next ? next->GetName() : "(none)");
    });
  }
  std::vector<std::string> seen;
};

TEST_F(EngineTest, SubsystemsSeeTheNextBlock) {
  auto subsystem = std::make_shared<CPeekSubsystem>();
  m_subsystems.push_back(subsystem);
  Start("[peek][rp][peek]");
  RunFrames(1);
  // The first peek sees the [rp] after it. The second peek is the script's last block, so it
  // records "(none)".
  EXPECT_EQ(subsystem->seen, (std::vector<std::string>{"rp", "(none)"}));
}

}  // namespace
}  // namespace velmora
