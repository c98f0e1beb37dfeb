#pragma once
// IFontCacheService: the glyph cache's persistent form as scripts reach it.
// It knows cache files, not text layout.

#include <string_view>

namespace velmora {

class IFontCacheService {
 public:
  virtual ~IFontCacheService() = default;

  // Restores the glyph cache from that file; true on failure.
  virtual bool Restore(std::string_view path) = 0;
};

}  // namespace velmora
