#pragma once
// IFontCacheService: the font side as scripts reach it: the glyph cache's
// persistent form and the installed font families. It knows cache files and
// family names, not text layout.
//
// GetFontFamilies answers "not available" (nullopt) unless the font side
// overrides it; a script operation that gets that answer writes nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// An installed font family that can show Japanese text.
struct CFontFamily {
  std::string name;  // UTF-8; vertical variants begin with "@"
  bool fixed_pitch = false;
};

class IFontCacheService {
 public:
  virtual ~IFontCacheService() = default;

  // Restores the glyph cache from that file; true on failure.
  virtual bool Restore(std::string_view path) = 0;

  // Writes the glyph cache into that folder (pages and index); true when a
  // file could not be written or there is no font side.
  virtual bool Save(std::string_view folder) { return true; }

  // Installed font families able to show Japanese text, in any order and
  // possibly repeated.
  virtual std::optional<std::vector<CFontFamily>> GetFontFamilies() { return std::nullopt; }
};

}  // namespace velmora
