#pragma once
// Reading the header and index of a pack archive from its bytes: locating the
// archive (a pack on its own or appended to an "MZ" executable), the version
// 0 entry table, and the index block of versions 1-9 (mask, serializer
// stream, key). Every count, length and offset is checked against the bytes
// there are; a bad pack gives null and a message, never a large allocation.
// Knows nothing of the pack cache or of patches.

#include <cstdint>
#include <functional>
#include <string>

#include "storage/pack_file.h"

namespace velmora {

// Random access to the bytes of one physical file.
class CPackSource {
 public:
  virtual ~CPackSource() = default;
  virtual int64_t GetSize() const = 0;
  // Reads exactly `length` bytes at `position`; false when it cannot.
  virtual bool ReadAt(int64_t position, void* buffer, size_t length) = 0;
};

// A source over bytes in memory (for tests and fuzzing).
class CMemoryPackSource final : public CPackSource {
 public:
  CMemoryPackSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  int64_t GetSize() const override { return static_cast<int64_t>(m_size); }
  bool ReadAt(int64_t position, void* buffer, size_t length) override;

 private:
  const uint8_t* m_data;
  size_t m_size;
};

// Why a file gave no index: it cannot be opened, it is no pack at all (no
// "pf" header where one should be), or it is a pack that is damaged.
enum class EPackRefusal { kNone, kMissing, kNotAPack, kDamaged };

// Reads the index of the pack in `source`; every entry gets `path` as its
// physical path. Null on rejection, with the fault in `error` and its kind
// in `refusal` when given.
CPackFile::PackFileInfoPtr ReadPackIndex(CPackSource& source, const std::string& path,
                                         std::string* error, EPackRefusal* refusal = nullptr);

// Reads the index of the pack file at `path` (an engine name, without its
// patches). As ReadPackIndex; a file that cannot be opened is kMissing.
CPackFile::PackFileInfoPtr ReadPackIndexFile(const std::string& path, int32_t encoding,
                                             std::string* error,
                                             EPackRefusal* refusal = nullptr);

}  // namespace velmora
