/*
 * Tests the save file container. EncodeSaveFile wraps a body in a header made of a magic, a
 * little-endian 32-bit version and a length, followed by compressed data, and DecodeSaveFile
 * reverses this. Both return false on success, and true on failure with a message in error. The
 * tests cover round trips at several sizes, allocation failures injected into zlib, the
 * uncompressed layout of version 1001, and damaged files.
 */
#include "storage/save_container.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Copies a CMemory's bytes into a vector so that whole bodies can be compared with EXPECT_EQ.
std::vector<uint8_t> Bytes(const CMemory& m) {
  return std::vector<uint8_t>(m.GetData(), m.GetData() + m.GetLength());
}

TEST(SaveContainer, RoundTripsBodiesOfEverySize) {
  // Size 0 checks that an empty body still produces a full header and decodes to an empty body.
  for (int32_t size : {0, 1, 1000, 300000}) {
    CMemory body(size);
    for (int32_t i = 0; i < size; ++i) body.GetData()[i] = static_cast<uint8_t>(i * 7 + i / 13);
    MemoryPtr file;
    std::string encode_error;
    ASSERT_FALSE(EncodeSaveFile(kSaveTypeGlobal, body, file, encode_error)) << encode_error;
    ASSERT_GE(file->GetLength(), 12);
    // Bytes 4 to 7 read as little-endian 0x03EB, which is 1003, the version asserted after
    // decoding.
    EXPECT_EQ(std::memcmp(file->GetData(), "BOWG\xEB\x03\x00\x00", 8), 0);
    SaveFileContents out;
    std::string error;
    ASSERT_FALSE(DecodeSaveFile(file->GetData(), static_cast<size_t>(file->GetLength()), out, error))
        << error;
    EXPECT_EQ(out.type, 'G');
    EXPECT_EQ(out.version, 1003);
    EXPECT_EQ(Bytes(*out.body), Bytes(body));
  }
}

// zlib's memory functions failing from the n-th request on.
struct TFailingMemory {
  int allowed = 0;
  static void* Allocate(void* opaque, unsigned items, unsigned size) {
    auto* self = static_cast<TFailingMemory*>(opaque);
    // Because of the post-decrement, with allowed set to n the first n requests succeed and every
    // later one returns nullptr.
    if (self->allowed-- <= 0) return nullptr;
    return std::calloc(items, size);
  }
  static void Release(void*, void* address) { std::free(address); }
};

TEST(SaveContainer, FailedCompressionIsAnErrorNotAFile) {
  CMemory body(4000);
  for (int allowed : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << allowed << " allocations allowed");
    TFailingMemory failing{allowed};
    MemoryPtr file = std::make_shared<CMemory>(3);  // left over from before
    std::string error;
    // The last argument supplies zlib's allocation and release functions together with the opaque
    // pointer passed to them.
    EXPECT_TRUE(EncodeSaveFile(kSaveTypeSlot, body, file, error,
                               {&TFailingMemory::Allocate, &TFailingMemory::Release, &failing}));
    // A failed encode clears the pointer passed in instead of leaving the earlier 3-byte buffer in
    // place.
    EXPECT_FALSE(file);
    EXPECT_NE(error.find("zlib error"), std::string::npos) << error;
  }
}

TEST(SaveContainer, Version1001IsReadUncompressed) {
  // Version 1001 (0xE9, 0x03) has no length field, so the body follows the eight header bytes
  // directly.
  const uint8_t file[] = {'B', 'O', 'W', 'S', 0xE9, 0x03, 0, 0, 'a', 'b', 'c'};
  SaveFileContents out;
  std::string error;
  ASSERT_FALSE(DecodeSaveFile(file, sizeof file, out, error)) << error;
  EXPECT_EQ(out.version, 1001);
  EXPECT_EQ(Bytes(*out.body), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(SaveContainer, BadFilesAreRefusedWithAReason) {
  CMemory body(5000);
  MemoryPtr good;
  std::string encode_error;
  ASSERT_FALSE(EncodeSaveFile(kSaveTypeSlot, body, good, encode_error));
  std::vector<uint8_t> valid = Bytes(*good);
  auto with = [&](auto change) {
    std::vector<uint8_t> copy = valid;
    change(copy);
    return copy;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The offsets follow the layout: version in bytes 4 to 7, length in bytes 8 to 11, compressed
  // data from byte 12. "header only" keeps 10 bytes, short of the 12-byte header. "length too
  // small" sets the length to 16, "huge length claim" sets its top byte to 0x7F, and "corrupt
  // stream" flips bytes inside the compressed data.
  const Case cases[] = {
      {"empty", {}},
      {"no magic", with([](auto& b) { b[0] = 'X'; })},
      {"version 1100", with([](auto& b) { b[4] = 0x4C; b[5] = 0x04; })},
      {"version 1000", with([](auto& b) { b[4] = 0xE8; })},
      {"header only", std::vector<uint8_t>(valid.begin(), valid.begin() + 10)},
      {"truncated body", std::vector<uint8_t>(valid.begin(), valid.end() - 3)},
      {"length too small", with([](auto& b) { b[8] = 0x10; b[9] = 0; })},
      {"length too large", with([](auto& b) { b[9] = 0x20; })},
      {"huge length claim", with([](auto& b) { b[11] = 0x7F; })},
      {"corrupt stream", with([](auto& b) { b[14] ^= 0xFF; b[15] ^= 0x55; })},
  };
  for (const Case& c : cases) {
    SaveFileContents out;
    std::string error;
    EXPECT_TRUE(DecodeSaveFile(c.bytes.data(), c.bytes.size(), out, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // A refused file never leaves a partial body behind.
    EXPECT_FALSE(out.body) << c.what;
  }
}

}  // namespace
}  // namespace velmora
