#include "storage/pack_format.h"

#include <openssl/evp.h>

#include <cstring>

namespace velmora {

void ApplyPackKey(uint8_t* bytes, size_t length, const PackKey& key, uint64_t position) {
  // 160 bytes is a whole number of key periods (20 bytes) and of 32-byte
  // vector registers: lay the key out from the starting phase over one block
  // and XOR the data a block of words at a time.
  constexpr size_t kBlock = 8 * kPackKeyLength;
  constexpr size_t kWords = kBlock / sizeof(uint64_t);
  const size_t phase = static_cast<size_t>(position % kPackKeyLength);
  uint8_t pattern[kBlock];
  for (size_t i = 0; i < kBlock; ++i) pattern[i] = key[(phase + i) % kPackKeyLength];
  uint64_t words[kWords];
  std::memcpy(words, pattern, kBlock);

  size_t done = 0;
  for (; done + kBlock <= length; done += kBlock) {
    uint64_t data[kWords];
    std::memcpy(data, bytes + done, kBlock);
    for (size_t w = 0; w < kWords; ++w) data[w] ^= words[w];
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
