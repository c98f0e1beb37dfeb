// Feeds arbitrary bytes to the keyed and the plain serializer reader and reads
// a nested structure from them the way engine classes do.
#include <cstddef>
#include <cstdint>
#include <map>

#include "storage/serializer.h"

namespace {

// Reads keys 1 to 6, then a child at key 7 and a counted list of key and node pairs at key 8. The
// depth limit of 4 stops the recursion on nested input.
struct Node final : velmora::ISerializable {
  int32_t value = 0;
  std::string name;
  std::vector<std::string> list;
  std::map<std::string, std::string> map;
  int depth = 0;
  void Serialize(velmora::CSerializer&) const override {}
  void Deserialize(velmora::CSerializer& s) override {
    s.ReadInt32(1, value);
    s.ReadString(2, name);
    s.ReadStrings(3, list);
    s.ReadTextMap(4, map);
    std::set<uint8_t> bytes;
    s.ReadByteSet(5, bytes);
    float f = 0;
    s.ReadFloat(6, f);
    if (depth < 4) {
      Node child;
      child.depth = depth + 1;
      s.ReadObject(7, child);
      uint32_t count = 0;
      if (s.ReadCount(8, count, 4)) {
        // At most 64 elements are read, whatever count the input declares.
        for (uint32_t i = 0; i < count && i < 64; ++i) {
          std::string key;
          Node element;
          element.depth = depth + 1;
          // Stops at the first pair that fails to read.
          if (!s.ReadString(0, key) || !s.ReadObject(0, element)) break;
        }
      }
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs above 1 MiB are skipped.
  if (size > (1u << 20)) return 0;
  for (bool plain : {false, true}) {
    velmora::CSerializer reader(plain);
    auto body = std::make_shared<velmora::CMemory>(data, static_cast<int32_t>(size));
    // A true result from Attach skips the reading for this format.
    if (reader.Attach(body)) continue;
    Node root;
    reader.ReadObject(0, root);
    // The root is read once as an object at key 0, then again directly from what remains of the
    // stream.
    root.Deserialize(reader);
  }
  return 0;
}
