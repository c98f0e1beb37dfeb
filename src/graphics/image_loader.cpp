/*
 * Reads a file from its current position to the end into one buffer.
 */
#include "graphics/image_loader.h"

#include "storage/file.h"

namespace velmora {

bool ReadWholeFile(CFile& file, std::vector<uint8_t>& bytes, size_t extra) {
  const int32_t size = file.GetSize();
  const int32_t position = file.Tell();
  // A bad size or position fails at once; nothing left to read succeeds with bytes empty.
  if (size < 0 || position < 0 || position > size) return true;
  const size_t count = static_cast<size_t>(size - position);
  bytes.clear();
  bytes.reserve(count + extra);
  bytes.resize(count);
  return count > 0 && file.Read(bytes.data(), static_cast<int32_t>(count)) !=
                          static_cast<int32_t>(count);
}

}  // namespace velmora
