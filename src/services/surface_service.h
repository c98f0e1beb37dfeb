#pragma once
// ISurfaceService: what Lua scripts ask of the surface manager: keeping
// images resident, background loading, and the text chunks of PNG files. It
// knows image names, not layers or scripts.

#include <map>
#include <string>
#include <string_view>

namespace velmora {

class ISurfaceService {
 public:
  virtual ~ISurfaceService() = default;

  // Loads the image now and keeps it resident.
  virtual void Bind(std::string_view name) = 0;
  // Queues the image for the loader thread and keeps it resident.
  virtual void BindAsync(std::string_view name) = 0;
  virtual void Unbind(std::string_view name) = 0;
  virtual void ClearLoadQueue() = 0;
  // Whether that image (empty name: any image) is still queued or loading.
  virtual bool IsLoading(std::string_view name) = 0;

  enum class EPngComments { kRead, kMissing, kUnreadable };
  // The tEXt chunks of a PNG file of the data set (keyword -> text).
  virtual EPngComments LoadPngComments(std::string_view path,
                                       std::map<std::string, std::string>& comments) = 0;
};

}  // namespace velmora
