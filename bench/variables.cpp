// Evaluation speed of a typical script condition against a large store.
#include <benchmark/benchmark.h>

#include <string>

#include "variables/velmora_variables.h"

namespace {

constexpr int kVariables = 10000;
constexpr std::string_view kCondition = "flag_a == 1 && count % 7 < 3";

void FillStore(velmora::CVelmoraVariables& store) {
  store.AddQuoteCharacter('\'');
  for (int i = 0; i < kVariables - 2; ++i) {
    store.SetInt("var" + std::to_string(i), i);
  }
  store.SetInt("flag_a", 1);
  store.SetInt("count", 0);
}

// Evaluate: the result stays a temporary, as a condition's test uses it.
void BM_EvaluateCondition(benchmark::State& state) {
  velmora::CVelmoraVariables store;
  FillStore(store);
  int32_t count = 0;
  for (auto _ : state) {
    store.SetInt("count", count++);
    const velmora::CVariant* result = store.Evaluate(kCondition);
    benchmark::DoNotOptimize(result->GetInt());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateCondition);

// EvaluateToText, as the engine's "$" parameters use it.
void BM_EvaluateConditionToText(benchmark::State& state) {
  velmora::CVelmoraVariables store;
  FillStore(store);
  store.PushFrame().SetInt("param", 1);  // inside a macro: two lookups per name
  for (auto _ : state) {
    std::string text = store.EvaluateToText(kCondition);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateConditionToText);

// String concatenation and a computed name.
void BM_EvaluateTextAndComputedName(benchmark::State& state) {
  velmora::CVelmoraVariables store;
  FillStore(store);
  store.SetInt("i", 41);
  for (auto _ : state) {
    const velmora::CVariant* result = store.Evaluate("'name: ' + var(i + 1) + '!'");
    benchmark::DoNotOptimize(result->GetString().size());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateTextAndComputedName);

}  // namespace

BENCHMARK_MAIN();
