#include "storage/save_container.h"

#include <zlib.h>

#include <climits>
#include <cstring>
#include <vector>

namespace velmora {
namespace {

constexpr size_t kHeaderSize = 12;
// zlib cannot expand data by more than about 1032 to 1; a stored length past
// that (or past this ceiling) is a damaged header, not a real body.
constexpr uint64_t kMaxExpansion = 1032;
constexpr uint64_t kMaxBodyLength = 1u << 30;

void StoreU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool EncodeSaveFile(char type, const CMemory& body, MemoryPtr& file, std::string& error,
                    const TZlibMemory& memory) {
  file.reset();
  const auto length = static_cast<uLong>(body.GetLength());
  // Room for a body that does not compress at all.
  const uLong bound = compressBound(length);
  if (bound > static_cast<uLong>(INT32_MAX) - kHeaderSize) {
    error = "save data is too large to compress";
    return true;
  }
  std::vector<uint8_t> compressed(bound);
  z_stream zs{};
  zs.zalloc = memory.allocate;
  zs.zfree = memory.release;
  zs.opaque = memory.opaque;
  int rc = deflateInit2(&zs, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  // Level 9 follows hash chains up to 4096 links: on a body that repeats
  // itself (a backlog of similar pages) that search costs more than a frame
  // and gains under one per cent. The chain is bounded as level 6 bounds it;
  // the stream stays a level-9 stream any reader takes.
  if (rc == Z_OK) rc = deflateTune(&zs, 32, 258, 258, 128);
  if (rc != Z_OK) {
    error = std::string("cannot start compressing the save data (zlib error ") +
            std::to_string(rc) + ")";
    return true;
  }
  zs.next_in = const_cast<Bytef*>(body.GetData());
  zs.avail_in = static_cast<uInt>(length);
  zs.next_out = compressed.data();
  zs.avail_out = static_cast<uInt>(bound);
  rc = deflate(&zs, Z_FINISH);
  const size_t out_length = zs.total_out;
  const int end_rc = deflateEnd(&zs);
  if (rc != Z_STREAM_END || end_rc != Z_OK || zs.avail_in != 0) {
    error = std::string("compressing the save data failed (zlib error ") +
            std::to_string(rc != Z_STREAM_END ? rc : end_rc) + ")";
    return true;
  }

  auto result = std::make_shared<CMemory>(static_cast<int32_t>(kHeaderSize + out_length));
  uint8_t* p = result->GetData();
  std::memcpy(p, "BOW", 3);
  p[3] = static_cast<uint8_t>(type);
  StoreU32(p + 4, static_cast<uint32_t>(kSaveDataVersion));
  StoreU32(p + 8, static_cast<uint32_t>(length));
  std::memcpy(p + kHeaderSize, compressed.data(), out_length);
  file = std::move(result);
  return false;
}

bool DecodeSaveFile(const uint8_t* data, size_t size, SaveFileContents& out, std::string& error) {
  if (size < 8 || std::memcmp(data, "BOW", 3) != 0) {
    error = "not a save file (no BOW header)";
    return true;
  }
  const auto version = static_cast<int32_t>(LoadU32(data + 4));
  if (version / 100 != 10 || version < 1000) {
    error = "unsupported save data version " + std::to_string(version);
    return true;
  }
  if (version == 1000) {
    error = "save data version 1000 is too old to be read";
    return true;
  }
  SaveFileContents result;
  result.type = static_cast<char>(data[3]);
  result.version = version;
  if (size - 8 > static_cast<size_t>(INT32_MAX)) {
    error = "save file is too large";
    return true;
  }
  if (version < 1002) {
    result.body = std::make_shared<CMemory>(data + 8, static_cast<int32_t>(size - 8));
    out = std::move(result);
    return false;
  }
  if (size < kHeaderSize) {
    error = "save file is truncated (no body length)";
    return true;
  }
  const uint64_t length = LoadU32(data + 8);
  const uint64_t compressed = size - kHeaderSize;
  if (length > kMaxBodyLength || length > compressed * kMaxExpansion + 64) {
    error = "save file body length " + std::to_string(length) + " does not fit its data";
    return true;
  }
  // One spare byte tells a body longer than its stated length from an exact one.
  std::vector<uint8_t> inflated(length + 1);
  z_stream zs{};
  if (inflateInit2(&zs, 15) != Z_OK) {
    error = "cannot start decompression";
    return true;
  }
  zs.next_in = const_cast<Bytef*>(data + kHeaderSize);
  zs.avail_in = static_cast<uInt>(compressed);
  zs.next_out = inflated.data();
  zs.avail_out = static_cast<uInt>(inflated.size());
  const int rc = inflate(&zs, Z_FINISH);
  const uint64_t produced = zs.total_out;
  inflateEnd(&zs);
  if (produced > length) {
    error = "save file body is longer than its stated length";
    return true;
  }
  if (rc != Z_STREAM_END) {
    error = "save file body is corrupt or truncated";
    return true;
  }
  if (produced != length) {
    error = "save file body is shorter than its stated length";
    return true;
  }
  auto body = std::make_shared<CMemory>(inflated.data(), static_cast<int32_t>(length));
  result.body = std::move(body);
  out = std::move(result);
  return false;
}

}  // namespace velmora
