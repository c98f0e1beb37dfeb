#pragma once
// The byte layout of a pack archive, shared by the reader and the writer:
// header fields, the version table, the 20-byte index mask and the entry
// scrambling with the pack key. Knows nothing of files or of the cache.

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

using PackKey = std::array<uint8_t, 20>;

inline constexpr size_t kPackKeyLength = 20;
inline constexpr size_t kPackHeaderSize = 7;  // "pf", version digit, 32-bit field
inline constexpr size_t kPackVersion0EntrySize = 268;
inline constexpr size_t kPackVersion0NameSize = 260;
inline constexpr size_t kExecutableBaseOffset = 28;  // archive base inside an "MZ" file
inline constexpr int kPackMaxVersion = 9;
inline constexpr int kPackMaxPatch = 999;

// The fixed table XORed over the index block of versions 3, 5, 7 and 9.
inline constexpr PackKey kPackIndexMask = {0x5A, 0x1E, 0xC3, 0x77, 0x09, 0xB4, 0x62,
                                           0xD8, 0x2F, 0x91, 0x4C, 0xE6, 0x13, 0xA7,
                                           0x3D, 0x88, 0xF0, 0x55, 0x6B, 0xCE};

inline constexpr bool IsPackIndexMasked(int version) {
  return version == 3 || version == 5 || version == 7 || version == 9;
}
inline constexpr bool IsPackScrambled(int version) {
  return version == 4 || version == 5 || version == 8 || version == 9;
}
// Versions 6-9 read their index with the keyed serializer, 1-5 sequentially.
inline constexpr bool IsPackIndexKeyed(int version) { return version >= 6; }

// XORs bytes with `key`, byte i with key[(position + i) mod 20]. The entry
// scrambling and the index mask both use it; applying it twice restores the
// bytes. Works a machine word at a time.
void ApplyPackKey(uint8_t* bytes, size_t length, const PackKey& key, uint64_t position);

// The pack key: the SHA-1 digest of the (unmasked) index block.
PackKey ComputePackKey(const uint8_t* block, size_t length);

}  // namespace velmora
