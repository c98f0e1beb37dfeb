#pragma once
// IImageLoader: one image file format read into a surface. Loaders are
// stateless between calls, so the surface manager's loader thread and the
// main thread may use the same loader at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "layers/surface.h"

namespace velmora {

class CFile;

class IImageLoader {
 public:
  virtual ~IImageLoader() = default;

  // Appends the file extensions it reads, without the dot, in order.
  virtual void GetExtensions(std::vector<std::string>& extensions) const = 0;
  // Reads the rest of the open file into `surface`. True on failure; the
  // reason, when `error` is given, is a short text for the log.
  virtual bool Load(ISurface& surface, CFile& file, std::string* error) = 0;
  // Reads a whole image held in memory. True on failure.
  virtual bool Decode(ISurface& surface, const uint8_t* data, size_t size,
                      std::string* error) = 0;
};

// Reads the rest of an open file into `bytes`, reserving `extra` more bytes of
// room. True on failure (a short read or a size the file layer cannot give).
bool ReadWholeFile(CFile& file, std::vector<uint8_t>& bytes, size_t extra = 0);

// Sets *error (when given) and answers true: the failure result of loaders.
inline bool LoadFailed(std::string* error, const char* reason) {
  if (error != nullptr) *error = reason;
  return true;
}

}  // namespace velmora
