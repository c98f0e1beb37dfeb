// The cost of reaching Lua from the engine: a calllua of a trivial function,
// and one frame with and without an empty onEnterFrame hook (the difference
// is the hook's cost per frame).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/velmora.h"
#include "lua/lua.h"
#include "lua/lua_subsystem.h"
#include "storage/file_factory.h"

namespace velmora {
namespace {

std::unique_ptr<CVelmora> MakeEngine() {
  CEngineServices services;
  services.files = std::make_shared<CFileFactory>();
  auto engine = std::make_unique<CVelmora>(CEngineSettings{}, services);
  auto lua = std::make_shared<CLuaSubsystem>();
  engine->Attach(lua);
  // No boot script: the script ends in the first frame and every later
  // frame does the fixed per-frame work only.
  engine->Boot(false);
  engine->Update(1);
  lua->GetLua()->RunChunk("function trivial(e, t) end function empty(e) end");
  return engine;
}

void BM_CallluaTrivialFunction(benchmark::State& state) {
  auto engine = MakeEngine();
  auto block = std::make_shared<CScriptBlock>("calllua", "function", "trivial", 1);
  for (auto _ : state) engine->Execute(block, false);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallluaTrivialFunction);

void BM_FrameWithoutHook(benchmark::State& state) {
  auto engine = MakeEngine();
  uint32_t now = 2;
  for (auto _ : state) engine->Update(now++);
}
BENCHMARK(BM_FrameWithoutHook);

void BM_FrameWithEmptyEnterFrameHook(benchmark::State& state) {
  auto engine = MakeEngine();
  engine->GetHookName(CVelmora::kHookEnterFrame) = "empty";
  uint32_t now = 2;
  for (auto _ : state) engine->Update(now++);
  if (engine->GetHookName(CVelmora::kHookEnterFrame).empty()) state.SkipWithError("hook failed");
}
BENCHMARK(BM_FrameWithEmptyEnterFrameHook);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
