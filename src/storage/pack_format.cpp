#include "storage/pack_format.h"

#include <openssl/evp.h>

#include <cstring>

namespace velmora {

void ApplyPackKey(uint8_t* bytes, size_t length, const PackKey& key, uint64_t position) {
  // 40 bytes is a whole number of both key periods and 8-byte words: lay the
  // key out twice from the starting phase and XOR five words per step.
  constexpr size_t kBlock = 2 * kPackKeyLength;
  const size_t phase = static_cast<size_t>(position % kPackKeyLength);
  alignas(8) uint8_t pattern[kBlock];
  for (size_t i = 0; i < kBlock; ++i) pattern[i] = key[(phase + i) % kPackKeyLength];
  uint64_t words[kBlock / 8];
  std::memcpy(words, pattern, kBlock);

  size_t done = 0;
  for (; done + kBlock <= length; done += kBlock) {
    uint64_t data[kBlock / 8];
    std::memcpy(data, bytes + done, kBlock);
    for (size_t w = 0; w < kBlock / 8; ++w) data[w] ^= words[w];
    std::memcpy(bytes + done, data, kBlock);
  }
  for (size_t i = 0; done + i < length; ++i) bytes[done + i] ^= pattern[i];
}

PackKey ComputePackKey(const uint8_t* block, size_t length) {
  PackKey key{};
  unsigned int size = 0;
  EVP_Digest(block, length, key.data(), &size, EVP_sha1(), nullptr);
  return key;
}

}  // namespace velmora
