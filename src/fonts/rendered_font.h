#pragma once
// CRenderedFont: a pre-rendered bitmap font, one file per face and pixel
// size named face + "_" + size + ".rft", each glyph a cell-sized image that
// the image loaders decode. Codes without an entry fail, except the spaces,
// which advance by half the size (ASCII) or the whole size (full-width).
// Glyph images of colour fonts ("rft2", or COLOR_32 in an "rft3" header)
// keep their colours; those of other fonts are coverage (a grey image, or
// the alpha of a colour one).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font.h"
#include "fonts/glyph_cache.h"

namespace velmora {

class CFileFactory;
class IImageLoader;

class CRenderedFont : public CFont {
 public:
  CRenderedFont(std::shared_ptr<IImageLoader> loader, std::shared_ptr<CFileFactory> files,
                const SurfaceFactory& factory);
  ~CRenderedFont() override;

  bool Select(std::string_view faceName, int32_t gdiCharSet, uint8_t size, bool bold, bool italic,
              bool monochrome) override;
  bool RenderGlyph(uint16_t code, CGlyphBitmap& glyph) override;

  const std::string& GetFileName() const { return m_fileName; }
  bool IsColor32() const { return m_color32; }

 private:
  std::shared_ptr<IImageLoader> m_loader;
  std::shared_ptr<CFileFactory> m_files;
  SurfacePtr m_surface;
  std::vector<uint8_t> m_coverage;
  std::string m_fileName;
  uint8_t m_renderedSize = 0;
  bool m_color32 = false;
};

}  // namespace velmora
