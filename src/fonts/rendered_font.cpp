/*
 * Turns entries of a pre-rendered .rft file into glyph bitmaps. Select names the file and reads
 * its line metrics and colour flag. Each RenderGlyph call then opens one entry through
 * CRenderedFontFile and decodes it with the image loader into the font's surface. The bitmap's
 * pixels point into that surface or into m_coverage, and both are reused from glyph to glyph.
 */
#include "fonts/rendered_font.h"

#include <string>

#include "fonts/rendered_font_file.h"
#include "graphics/image_loader.h"
#include "storage/ini.h"

namespace velmora {
namespace {

// The header entry of an "rft3" file is a short ini text.
constexpr int32_t kMaxHeaderBytes = 1024 * 1024;

}  // namespace

CRenderedFont::CRenderedFont(std::shared_ptr<IImageLoader> loader,
                             std::shared_ptr<CFileFactory> files, const SurfaceFactory& factory)
    : m_loader(std::move(loader)),
      m_files(std::move(files)),
      m_surface(factory ? factory() : MakeMemorySurface()) {}

CRenderedFont::~CRenderedFont() = default;

bool CRenderedFont::Select(std::string_view faceName, int32_t /*gdiCharSet*/, uint8_t size,
                           bool /*bold*/, bool /*italic*/, bool /*monochrome*/) {
  std::string fileName = std::string(faceName) + "_" + std::to_string(size) + ".rft";
  // Selecting the file already in use changes nothing, not even the size, and is reported as
  // success.
  if (fileName == m_fileName) return false;
  CRenderedFontFile entry(m_files);
  entry.SetEncoding(m_charset);
  // Code 0 has a record only in the "rft3" layouts, where it is the ini header, so success here
  // means a version 3 file. Older files fail here and are probed again below with code 0x41, which
  // every layout holds.
  if (!entry.OpenEntry(fileName, 0)) {
    // Version 3: the metrics come from the header entry.
    const int32_t length = entry.GetSize();
    // A header over the cap fails the selection before any text is allocated for it.
    if (length < 0 || length > kMaxHeaderBytes) return true;
    std::string text(static_cast<size_t>(length), '\0');
    if (entry.Read(text.data(), length) != length) return true;
    CIni ini(m_charset);
    ini.Parse(text);
    m_strikeoutSize = ini.GetInt("FONT", "STRIKEOUT_SIZE", 0);
    m_strikeoutPosition = ini.GetInt("FONT", "STRIKEOUT_POSITION", 0);
    m_underlineSize = ini.GetInt("FONT", "UNDERSCORE_SIZE", 0);
    m_underlinePosition = ini.GetInt("FONT", "UNDERSCORE_POSITION", 0);
    m_color32 = ini.GetInt("FONT", "COLOR_32", 0) != 0;
  } else {
    if (entry.OpenEntry(fileName, 0x41)) return true;
    // Older files carry no line metrics, so these are zeroed, and the colour flag comes from the
    // magic ("rft2").
    m_strikeoutSize = m_strikeoutPosition = m_underlineSize = m_underlinePosition = 0;
    m_color32 = entry.IsColor32();
  }
  m_fileName = std::move(fileName);
  m_renderedSize = size;
  m_size = size;
  return false;
}

bool CRenderedFont::RenderGlyph(uint16_t code, CGlyphBitmap& glyph) {
  if (m_fileName.empty()) return true;
  glyph = CGlyphBitmap();
  CRenderedFontFile entry(m_files);
  entry.SetEncoding(m_charset);
  // A code without an entry still gets the cell height. It succeeds only as an ASCII space,
  // advancing half the size rounded up (15 gives 8), or as whatever IsFullWidthSpace accepts,
  // advancing the whole size.
  if (entry.OpenEntry(m_fileName, code)) {
    glyph.cellHeight = m_renderedSize;
    if (code == 0x20) {
      glyph.advance = (m_renderedSize + 1) / 2;
      return false;
    }
    if (IsFullWidthSpace(code)) {
      glyph.advance = m_renderedSize;
      return false;
    }
    return true;
  }
  if (!m_loader || !m_surface || m_loader->Load(*m_surface, entry, nullptr)) return true;
  const int32_t width = m_surface->GetWidth();
  const int32_t height = m_surface->GetHeight();
  if (width <= 0 || height <= 0) return true;
  glyph.pixels = m_surface->GetRow(0);
  glyph.advance = glyph.width = width;
  glyph.cellHeight = glyph.height = height;
  glyph.bytesPerPixel = m_surface->GetBytesPerPixel();
  glyph.pitch = m_surface->GetPitch();
  if (glyph.pixels == nullptr) return true;
  if (!m_color32 && glyph.bytesPerPixel == 4) {
    // A coverage font stored as a colour image: its alpha (or, when opaque,
    // its brightness) is the coverage.
    const bool alpha = m_surface->GetFormat() == kFormatAlpha;
    // Each pixel becomes one byte of m_coverage, so the glyph ends up one byte per pixel with its
    // pitch equal to its width. An opaque pixel with B, G, R of 30, 60, 90 gives (30 + 60 + 90) /
    // 3 = 60.
    m_coverage.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = m_surface->GetRow(y);
      uint8_t* out = m_coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* pixel = row + x * 4;
        out[x] = alpha ? pixel[3] : static_cast<uint8_t>((pixel[0] + pixel[1] + pixel[2]) / 3);
      }
    }
    glyph.pixels = m_coverage.data();
    glyph.bytesPerPixel = 1;
    glyph.pitch = width;
  }
  return false;
}

}  // namespace velmora
