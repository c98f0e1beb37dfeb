/*
 * Writes and reads a stream of little-endian fields in one of two modes. Plain mode puts fields
 * one after another and ignores keys; keyed mode records, per object scope, the offset of each
 * keyed field and where the object ends, and Finish appends that table after the data, with the
 * table's offset as the last four bytes. Reading a keyed body starts with Attach, which
 * bounds-checks the index; each read then seeks its key in the innermost entered object, and
 * BeginReadObject and EndReadObject move between scopes. A failed field read restores the
 * position, so callers keep their defaults.
 */
#include "storage/serializer.h"

#include <algorithm>
#include <cstring>

namespace velmora {

// A keyed writer starts with the root scope open at offset 0 and depth 0.
CSerializer::CSerializer(bool plain) : m_stream(std::make_shared<CBinaryStream>()), m_plain(plain) {
  if (!m_plain) m_open_scopes.push_back(Scope{0, 0, {}});
}

// The hint can only raise the chunk size above the default, never lower it.
CSerializer::CSerializer(bool plain, int32_t size_hint)
    : m_stream(std::make_shared<CBinaryStream>(std::max(size_hint, CBinaryStream::kDefaultChunkSize))),
      m_plain(plain) {
  if (!m_plain) m_open_scopes.push_back(Scope{0, 0, {}});
}

// --- writing ---------------------------------------------------------------

void CSerializer::RecordKey(uint32_t key) {
  // Key 0 marks a field read in sequence and is not recorded. The recorded offset is where the
  // field's bytes begin, in the innermost open scope; writing one key twice in a scope keeps the
  // later offset.
  if (m_plain || key == 0 || m_open_scopes.empty()) return;
  m_open_scopes.back().keys[key] = Offset();
}

void CSerializer::WriteBytes(const void* data, int32_t length) { m_stream->Write(data, length); }

void CSerializer::WriteInt32(uint32_t key, int32_t value) {
  WriteUInt32(key, static_cast<uint32_t>(value));
}

void CSerializer::WriteUInt32(uint32_t key, uint32_t value) {
  RecordKey(key);
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  WriteBytes(bytes, 4);
}

void CSerializer::WriteInt16(uint32_t key, int16_t value) {
  RecordKey(key);
  const auto v = static_cast<uint16_t>(value);
  const uint8_t bytes[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  WriteBytes(bytes, 2);
}

void CSerializer::WriteFloat(uint32_t key, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  WriteUInt32(key, bits);
}

void CSerializer::WriteBool(uint32_t key, bool value) { WriteByte(key, value ? 1 : 0); }

void CSerializer::WriteByte(uint32_t key, uint8_t value) {
  RecordKey(key);
  WriteBytes(&value, 1);
}

// The key points at the length prefix, so a reader seeks there and reads the length, then the
// bytes.
void CSerializer::WriteString(uint32_t key, std::string_view value) {
  WriteUInt32(key, static_cast<uint32_t>(value.size()));
  WriteBytes(value.data(), static_cast<int32_t>(value.size()));
}

void CSerializer::WriteCount(uint32_t key, uint32_t count) { WriteUInt32(key, count); }

// The elements are keyless, so a reader takes them in sequence after the count.
void CSerializer::WriteStrings(uint32_t key, const std::vector<std::string>& values) {
  WriteCount(key, static_cast<uint32_t>(values.size()));
  for (const std::string& value : values) WriteString(0, value);
}

void CSerializer::WriteByteSet(uint32_t key, const std::set<uint8_t>& values) {
  WriteCount(key, static_cast<uint32_t>(values.size()));
  for (uint8_t value : values) WriteByte(0, value);
}

// The key is recorded at the object's start in the enclosing scope. Depth is the number of scopes
// already open, so the root is 0 and its children 1.
void CSerializer::BeginObject(uint32_t key) {
  RecordKey(key);
  if (m_plain) return;
  m_open_scopes.push_back(Scope{Offset(), static_cast<int32_t>(m_open_scopes.size()), {}});
}

void CSerializer::EndObject() {
  // The root scope stays open until Finish.
  if (m_plain || m_open_scopes.size() <= 1) return;
  Scope& scope = m_open_scopes.back();
  // An object that wrote nothing still takes one byte, so that no two
  // sibling objects start at one offset (the index tells scopes apart only
  // by their start).
  if (Offset() == scope.start) {
    const uint8_t padding = 0;
    WriteBytes(&padding, 1);
  }
  // Key 0 is never a field's key: it records where the object ends, so that
  // a reader leaves the object there whatever fields it read.
  scope.keys[kEndKey] = Offset();
  // The closed scope keeps its key table for Finish; the innermost open scope is the parent again.
  m_closed_scopes.push_back(std::move(m_open_scopes.back()));
  m_open_scopes.pop_back();
}

void CSerializer::WriteObject(uint32_t key, const ISerializable& object) {
  BeginObject(key);
  object.Serialize(*this);
  EndObject();
}

void CSerializer::WriteExtension(uint32_t key, ISerializerExtension& extension,
                                 const void* object) {
  BeginObject(key);
  extension.Write(*this, object);
  EndObject();
}

// Closes the open scopes, root included, then writes the scope count, each scope's start, key
// count and key/offset pairs in ascending key order, and the index offset last. A root holding
// only key 1 at offset 0 with a four-byte value gives index offset 4 and a 28-byte body. A second
// call writes no second index, as no scope is open then.
MemoryPtr CSerializer::Finish() {
  if (!m_plain && !m_open_scopes.empty()) {
    while (!m_open_scopes.empty()) {
      m_closed_scopes.push_back(std::move(m_open_scopes.back()));
      m_open_scopes.pop_back();
    }
    // Ascending start; at one start the outer scope first, then in the order
    // the scopes were opened, which is how a reader enters them.
    std::vector<const Scope*> order;
    for (const Scope& scope : m_closed_scopes) order.push_back(&scope);
    std::stable_sort(order.begin(), order.end(), [](const Scope* a, const Scope* b) {
      return a->start != b->start ? a->start < b->start : a->depth < b->depth;
    });
    const int32_t index_offset = Offset();
    WriteUInt32(0, static_cast<uint32_t>(order.size()));
    for (const Scope* scope : order) {
      WriteInt32(0, scope->start);
      std::vector<std::pair<uint32_t, int32_t>> keys(scope->keys.begin(), scope->keys.end());
      std::sort(keys.begin(), keys.end());
      WriteUInt32(0, static_cast<uint32_t>(keys.size()));
      for (const auto& [key, offset] : keys) {
        WriteUInt32(0, key);
        WriteInt32(0, offset);
      }
    }
    WriteInt32(0, index_offset);
  }
  return m_stream->GetMemory();
}

// --- reading ---------------------------------------------------------------

namespace {

uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool CSerializer::ParseIndex(const CMemory& body) {
  const int64_t length = body.GetLength();
  const uint8_t* data = body.GetData();
  // Fewer than 8 bytes cannot hold a scope count and the trailing index offset.
  if (length < 8) return false;
  const uint32_t index_offset = LoadU32(data + length - 4);
  // The count must fit between the index offset and the trailer: a 28-byte body allows an index
  // offset of at most 20.
  if (index_offset > static_cast<uint64_t>(length - 8)) return false;
  const int64_t end = length - 4;
  int64_t pos = index_offset;
  const uint32_t scopes = LoadU32(data + pos);
  pos += 4;
  // Each scope takes at least 8 bytes (start and key count), so a damaged count fails here before
  // reserve allocates for it.
  if (scopes > static_cast<uint64_t>(end - pos) / 8) return false;
  std::vector<IndexedScope> index;
  index.reserve(scopes);
  for (uint32_t i = 0; i < scopes; ++i) {
    if (end - pos < 8) return false;
    IndexedScope scope;
    scope.start = static_cast<int32_t>(LoadU32(data + pos));
    const uint32_t keys = LoadU32(data + pos + 4);
    pos += 8;
    // Starts and offsets may only point into the data before the index.
    if (scope.start < 0 || static_cast<uint32_t>(scope.start) > index_offset) return false;
    if (keys > static_cast<uint64_t>(end - pos) / 8) return false;
    for (uint32_t k = 0; k < keys; ++k) {
      const uint32_t key = LoadU32(data + pos);
      const uint32_t offset = LoadU32(data + pos + 4);
      pos += 8;
      if (offset > index_offset) return false;
      // An end record lying before its scope's start is dropped, and the scope has no recorded
      // end.
      if (key == kEndKey) {
        if (offset >= static_cast<uint32_t>(scope.start)) scope.end = static_cast<int32_t>(offset);
      } else {
        scope.keys[key] = static_cast<int32_t>(offset);
      }
    }
    index.push_back(std::move(scope));
  }
  // The stable sort keeps the written order at equal starts, which Finish made outer scope first.
  std::stable_sort(index.begin(), index.end(),
                   [](const IndexedScope& a, const IndexedScope& b) { return a.start < b.start; });
  // A body with no scope at offset 0 gets a default scope in front to stand as the root.
  if (index.empty() || index.front().start != 0) index.insert(index.begin(), IndexedScope{});
  m_index = std::move(index);
  // Reading starts inside scope 0, and m_data_end stops every read before the index.
  m_entered.assign(1, Entered{0, 0});
  m_data_end = static_cast<int32_t>(index_offset);
  return true;
}

// Returns true on failure (null body or bad index) and leaves the stream detached; the Read
// methods, by contrast, return true on success.
bool CSerializer::Attach(MemoryPtr body) {
  m_index.clear();
  m_entered.clear();
  m_data_end = 0;
  if (!body) {
    m_stream->Attach(nullptr);
    return true;
  }
  if (!m_plain && !ParseIndex(*body)) {
    m_stream->Attach(nullptr);
    return true;
  }
  // A plain body has no index, so all of it is readable.
  if (m_plain) m_data_end = body->GetLength();
  m_stream->Attach(std::move(body));
  return false;
}

int64_t CSerializer::GetRemaining() const {
  return std::max<int64_t>(0, static_cast<int64_t>(m_data_end) - m_stream->GetPosition());
}

bool CSerializer::Seek(uint32_t key) {
  // Plain mode and key 0 read at the current position.
  if (m_plain || key == 0) return true;
  if (m_entered.empty()) return false;
  // Only the innermost entered object's keys are searched; a key of an enclosing object is not
  // found from inside a child.
  const KeyMap& keys = m_index[m_entered.back().scope].keys;
  auto it = keys.find(key);
  if (it == keys.end()) return false;
  return m_stream->SetPosition(it->second);
}

bool CSerializer::ReadRaw(void* data, int32_t length) {
  // Bounded by GetRemaining, so no read reaches the index. `reached` keeps the farthest byte read
  // in the current object, which EndReadObject uses when no end was recorded.
  if (length < 0 || length > GetRemaining()) return false;
  if (!m_stream->Read(data, length)) return false;
  if (!m_entered.empty()) m_entered.back().reached = std::max(m_entered.back().reached, Offset());
  return true;
}

bool CSerializer::ReadBytes(void* data, int32_t length) { return ReadRaw(data, length); }

bool CSerializer::ReadUInt32(uint32_t key, uint32_t& value) {
  const int32_t saved = Offset();
  uint8_t bytes[4];
  // On a missing key or short data the position goes back to where it was, so the next sequential
  // read is not disturbed.
  if (!Seek(key) || !ReadRaw(bytes, 4)) {
    m_stream->SetPosition(saved);
    return false;
  }
  value = LoadU32(bytes);
  return true;
}

bool CSerializer::ReadInt32(uint32_t key, int32_t& value) {
  uint32_t v = 0;
  if (!ReadUInt32(key, v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool CSerializer::ReadInt16(uint32_t key, int16_t& value) {
  const int32_t saved = Offset();
  uint8_t bytes[2];
  if (!Seek(key) || !ReadRaw(bytes, 2)) {
    m_stream->SetPosition(saved);
    return false;
  }
  value = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
  return true;
}

bool CSerializer::ReadFloat(uint32_t key, float& value) {
  uint32_t bits = 0;
  if (!ReadUInt32(key, bits)) return false;
  std::memcpy(&value, &bits, 4);
  return true;
}

bool CSerializer::ReadByte(uint32_t key, uint8_t& value) {
  const int32_t saved = Offset();
  if (!Seek(key) || !ReadRaw(&value, 1)) {
    m_stream->SetPosition(saved);
    return false;
  }
  return true;
}

bool CSerializer::ReadBool(uint32_t key, bool& value) {
  uint8_t byte = 0;
  if (!ReadByte(key, byte)) return false;
  value = byte != 0;
  return true;
}

bool CSerializer::ReadString(uint32_t key, std::string& value) {
  const int32_t saved = Offset();
  uint32_t length = 0;
  // The length is checked against the remaining bytes before the string is allocated, so a damaged
  // length fails without a large allocation.
  if (!ReadUInt32(key, length) || length > GetRemaining()) {
    m_stream->SetPosition(saved);
    return false;
  }
  std::string text(length, '\0');
  if (!ReadRaw(text.data(), static_cast<int32_t>(length))) {
    m_stream->SetPosition(saved);
    return false;
  }
  value = std::move(text);
  return true;
}

// Checks that `n` elements of at least min_element_bytes each still fit: 1000 strings at 4 bytes
// each need 4000 remaining bytes. A minimum of 0 counts as 1.
bool CSerializer::ReadCount(uint32_t key, uint32_t& count, uint32_t min_element_bytes) {
  const int32_t saved = Offset();
  uint32_t n = 0;
  if (!ReadUInt32(key, n)) return false;
  if (static_cast<uint64_t>(n) * std::max<uint32_t>(min_element_bytes, 1) >
      static_cast<uint64_t>(GetRemaining())) {
    m_stream->SetPosition(saved);
    return false;
  }
  count = n;
  return true;
}

bool CSerializer::ReadStrings(uint32_t key, std::vector<std::string>& values) {
  uint32_t count = 0;
  // Each string takes at least its 4-byte length. `values` changes only when every element is
  // read, though the position stays after the elements already read.
  if (!ReadCount(key, count, 4)) return false;
  std::vector<std::string> result(count);
  for (std::string& value : result) {
    if (!ReadString(0, value)) return false;
  }
  values = std::move(result);
  return true;
}

bool CSerializer::ReadByteSet(uint32_t key, std::set<uint8_t>& values) {
  uint32_t count = 0;
  if (!ReadCount(key, count, 1)) return false;
  // Repeated bytes collapse into one element of the set.
  std::set<uint8_t> result;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t byte = 0;
    if (!ReadByte(0, byte)) return false;
    result.insert(byte);
  }
  values = std::move(result);
  return true;
}

bool CSerializer::BeginReadObject(uint32_t key) {
  const int32_t saved = Offset();
  if (!Seek(key)) return false;
  if (m_plain) return true;
  if (m_entered.empty()) return false;
  const int32_t start = Offset();
  // Scopes are ordered by start, an outer scope before the inner ones that
  // start with it. The object is the first scope at this start after the
  // current one and its enclosing scopes.
  const size_t current = m_entered.back().scope;
  auto first = std::lower_bound(m_index.begin(), m_index.end(), start,
                                [](const IndexedScope& s, int32_t v) { return s.start < v; });
  auto last = std::upper_bound(first, m_index.end(), start,
                               [](int32_t v, const IndexedScope& s) { return v < s.start; });
  // Example: the root at 0 holding, under key 1, a child that also starts at 0. Both fall in the
  // range, and skipping past the current scope picks the child.
  if (m_index[current].start == start) first = m_index.begin() + static_cast<ptrdiff_t>(current) + 1;
  // No scope starts here beyond the current ones, so the key named no object and the position goes
  // back.
  if (first >= last) {
    m_stream->SetPosition(saved);
    return false;
  }
  auto chosen = first;
  // Bodies from writers that let an empty object share its start with the
  // next sibling (they record no object ends): the first one not read yet.
  if (first->end < 0) {
    auto fresh = std::find_if(first, last, [](const IndexedScope& s) { return !s.visited; });
    if (fresh != last) chosen = fresh;
  }
  // Marks the scope so that the fallback above hands each same-start scope out once.
  chosen->visited = true;
  // `reached` starts at the object's start.
  m_entered.push_back(Entered{static_cast<size_t>(chosen - m_index.begin()), start});
  return true;
}

void CSerializer::EndReadObject() {
  // The root is never left.
  if (m_plain || m_entered.size() <= 1) return;
  const Entered left = m_entered.back();
  m_entered.pop_back();
  // After the whole object: its recorded end, or, without one, the farthest
  // byte read inside it.
  const int32_t end = m_index[left.scope].end >= 0 ? m_index[left.scope].end : left.reached;
  m_stream->SetPosition(end);
  // The parent counts the whole object as read, so its own fallback end lies past it.
  m_entered.back().reached = std::max(m_entered.back().reached, end);
}

// True when the object was entered, whatever Deserialize read; a missing key leaves the object
// untouched.
bool CSerializer::ReadObject(uint32_t key, ISerializable& object) {
  if (!BeginReadObject(key)) return false;
  object.Deserialize(*this);
  EndReadObject();
  return true;
}

bool CSerializer::ReadExtension(uint32_t key, ISerializerExtension& extension, void* object) {
  if (!BeginReadObject(key)) return false;
  extension.Read(*this, object);
  EndReadObject();
  return true;
}

}  // namespace velmora
