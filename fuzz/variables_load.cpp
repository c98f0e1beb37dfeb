// Reads arbitrary bytes as a saved variable store, keyed (first byte even) or
// plain, the way a slot or the debug-skip snapshot is restored.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "storage/serializer.h"
#include "variables/velmora_variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool plain = (data[0] & 1) != 0;
  velmora::CSerializer reader(plain);
  if (reader.Attach(std::make_shared<velmora::CMemory>(data + 1, static_cast<int32_t>(size - 1)))) {
    return 0;
  }
  velmora::CVelmoraVariables store;
  store.SetInt("g.kept", 1);
  store.PushFrame();
  reader.ReadObject(plain ? 0 : 30, store);
  // Whatever was restored must evaluate and save again.
  (void)store.EvaluateToText("count + 1");
  velmora::CSerializer writer(plain);
  writer.WriteObject(30, store);
  (void)writer.Finish();
  return 0;
}
