#pragma once
// CSerializer: the keyed binary serializer behind save files, pack indexes and
// in-memory snapshots. Values are little-endian; a byte string is a 4-byte
// length and its bytes; containers are a 4-byte count and their elements.
//
// Keyed mode records, for every scope (the byte range of one object), the
// offset of each keyed field, and appends that index and a trailer when the
// body is finished. A nested object also records its end under key 0 (which
// never names a field, so other readers pass it by) and takes at least one
// byte, so that two sibling objects never start at one offset; a reader then finds each field by key, so data written by
// an older version without newer fields still loads. Key 0 means "no key":
// the value is written at, or read from, the current position (elements of a
// container, values that follow a keyed one). Plain mode records no keys and
// writes no index: every value is simply the next one.
//
// Reads return true when the value was read. A key that is not in the current
// scope, or a value that would run past the end of the data, leaves the
// target unchanged and returns false. Counts are checked against the bytes
// that remain, so a damaged count never makes the reader allocate its claim.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "storage/serializable.h"
#include "storage/binary_stream.h"

namespace velmora {

class CSerializer {
 public:
  explicit CSerializer(bool plain = false);
  // With the first buffer chunk sized for a body of about `size_hint` bytes.
  CSerializer(bool plain, int32_t size_hint);

  bool IsPlain() const { return m_plain; }
  int32_t GetLegacyMode() const { return m_legacy_mode; }
  void SetLegacyMode(int32_t mode) { m_legacy_mode = mode; }

  // --- writing -----------------------------------------------------------
  void WriteInt32(uint32_t key, int32_t value);
  void WriteUInt32(uint32_t key, uint32_t value);
  void WriteInt16(uint32_t key, int16_t value);
  void WriteFloat(uint32_t key, float value);
  void WriteBool(uint32_t key, bool value);
  void WriteByte(uint32_t key, uint8_t value);
  void WriteString(uint32_t key, std::string_view value);
  void WriteBytes(const void* data, int32_t length);  // raw, no key, no length
  // The count of a container whose elements follow with key 0.
  void WriteCount(uint32_t key, uint32_t count);
  void WriteStrings(uint32_t key, const std::vector<std::string>& values);
  void WriteByteSet(uint32_t key, const std::set<uint8_t>& values);
  // A map of text to text: count, then each key string and value string.
  template <class Map>
  void WriteTextMap(uint32_t key, const Map& map) {
    WriteCount(key, static_cast<uint32_t>(map.size()));
    for (const auto& [name, value] : map) {
      WriteString(0, name);
      WriteString(0, value);
    }
  }
  // A nested object: its fields are written inside a scope of their own.
  void BeginObject(uint32_t key);
  void EndObject();
  void WriteObject(uint32_t key, const ISerializable& object);
  void WriteExtension(uint32_t key, ISerializerExtension& extension, const void* object);

  // Appends the index and trailer (keyed mode) and returns the whole body;
  // null when nothing was written in plain mode.
  MemoryPtr Finish();

  // --- reading -----------------------------------------------------------
  // Takes a body for reading. In keyed mode the trailer and index are read;
  // returns true on failure (no valid index), leaving nothing attached.
  bool Attach(MemoryPtr body);

  bool ReadInt32(uint32_t key, int32_t& value);
  bool ReadUInt32(uint32_t key, uint32_t& value);
  bool ReadInt16(uint32_t key, int16_t& value);
  bool ReadFloat(uint32_t key, float& value);
  bool ReadBool(uint32_t key, bool& value);
  bool ReadByte(uint32_t key, uint8_t& value);
  bool ReadString(uint32_t key, std::string& value);
  bool ReadBytes(void* data, int32_t length);
  // A container count, refused when `count * min_element_bytes` exceeds the
  // bytes that remain.
  bool ReadCount(uint32_t key, uint32_t& count, uint32_t min_element_bytes = 1);
  bool ReadStrings(uint32_t key, std::vector<std::string>& values);
  bool ReadByteSet(uint32_t key, std::set<uint8_t>& values);
  template <class Map>
  bool ReadTextMap(uint32_t key, Map& map) {
    uint32_t count = 0;
    if (!ReadCount(key, count, 8)) return false;
    Map result;
    for (uint32_t i = 0; i < count; ++i) {
      std::string name;
      std::string value;
      if (!ReadString(0, name) || !ReadString(0, value)) return false;
      result.insert_or_assign(std::move(name), std::move(value));
    }
    map = std::move(result);
    return true;
  }
  // Enters the nested object found at the key (or at the current position
  // for key 0). EndReadObject returns to the enclosing scope with the read
  // position after the whole object, whichever of its fields were read.
  bool BeginReadObject(uint32_t key);
  void EndReadObject();
  bool ReadObject(uint32_t key, ISerializable& object);
  bool ReadExtension(uint32_t key, ISerializerExtension& extension, void* object);

  // Bytes left to read after the current position.
  int64_t GetRemaining() const;
  int32_t GetPosition() const { return m_stream->GetPosition(); }
  const std::shared_ptr<CBinaryStream>& GetStream() const { return m_stream; }

 private:
  using KeyMap = std::unordered_map<uint32_t, int32_t>;
  struct Scope {
    int32_t start = 0;
    int32_t depth = 0;
    KeyMap keys;
  };
  struct IndexedScope {
    int32_t start = 0;
    int32_t end = -1;  // where the object ends; -1 when the writer did not say
    KeyMap keys;
    bool visited = false;
  };
  struct Entered {
    size_t scope = 0;
    int32_t reached = 0;  // the farthest position read inside it
  };
  // The index entry under which a nested object's end is recorded; no field
  // is ever written under key 0.
  static constexpr uint32_t kEndKey = 0;

  void RecordKey(uint32_t key);
  bool Seek(uint32_t key);
  bool ReadRaw(void* data, int32_t length);
  int32_t Offset() const { return m_stream->GetPosition(); }
  bool ParseIndex(const CMemory& body);

  int32_t m_legacy_mode = 0;
  std::shared_ptr<CBinaryStream> m_stream;
  bool m_plain;
  // Writing: the stack of open scopes and the closed ones in closing order.
  std::vector<Scope> m_open_scopes;
  std::vector<Scope> m_closed_scopes;
  // Reading: every scope of the index in ascending start order (an outer
  // scope before an inner one that starts at the same offset) and the stack
  // of entered scopes.
  std::vector<IndexedScope> m_index;
  std::vector<Entered> m_entered;
  int32_t m_data_end = 0;
};

}  // namespace velmora
