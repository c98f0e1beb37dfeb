// Fuzzes the expression evaluator. The first byte picks the character set and
// whether a local frame is active; the rest is the expression.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "variables/velmora_variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  velmora::CVelmoraVariables store;
  store.AddQuoteCharacter('\'');
  store.SetCharacterSet(data[0] % 3);
  store.SetInt("x", 7);
  store.SetString("s", "05");
  store.SetString("g.t", "text");
  if (data[0] & 0x80) store.PushFrame().SetString("x", "-3");
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const velmora::CVariant* result = store.Evaluate(text);
  if (result != nullptr) {
    (void)result->GetString();
    (void)result->GetInt();
    (void)result->IsNumber();
  }
  // The text again through the "$" path, with one level of indirection.
  (void)store.EvaluateToText(store.EvaluateToText(text));
  return 0;
}
