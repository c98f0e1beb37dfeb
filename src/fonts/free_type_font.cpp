/*
 * Loads TrueType or OpenType faces from data-set files with FreeType and turns their glyphs into
 * eight-bit coverage bitmaps. Select looks up the face name in a process-wide table and reads and
 * checks the file only on a miss. It counts the users of each shared COneFont and derives ascent,
 * underline and strikeout metrics from font units at the pixel size. The two render methods map a
 * script character code to UTF-16, load the outline unhinted and without embedded bitmaps, and
 * rasterise it, the upright one placing it by vertical metrics. ReleaseFace drops a face from the
 * table when its last user lets go.
 */
#include "fonts/free_type_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>

#include "storage/file.h"
#include "storage/file_factory.h"

namespace velmora {
namespace {

// Faces by name (exact bytes), shared by every CFreeTypeFont of the process.
std::map<std::string, std::shared_ptr<CFreeTypeFont::COneFont>, std::less<>>& FaceTable() {
  // std::less<> lets a string_view face name be looked up without building a std::string.
  static std::map<std::string, std::shared_ptr<CFreeTypeFont::COneFont>, std::less<>> table;
  return table;
}

// Files above this size are not fonts a game ships; refusing them keeps a
// broken data set from allocating without bound.
constexpr int32_t kMaxFontFileBytes = 256 * 1024 * 1024;

bool ReadWholeFile(CFileFactory& files, std::string_view name, std::vector<uint8_t>& bytes) {
  const std::shared_ptr<CFile> file = files.Create();
  // A file that cannot be created, or whose Open returns nonzero, counts as unreadable.
  if (!file || file->Open(name)) return false;
  const int32_t size = file->GetSize();
  // Empty or oversized files are refused before any buffer is allocated.
  if (size <= 0 || size > kMaxFontFileBytes) {
    file->Close();
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  const int32_t read = file->Read(bytes.data(), size);
  file->Close();
  // A short read fails; `bytes` then holds whatever part was read.
  return read == size;
}

// Eight-bit coverage of a bitmap of any pixel mode FreeType produces.
void ConvertToGrey(const FT_Bitmap& bitmap, std::vector<uint8_t>& out) {
  const uint32_t width = bitmap.width;
  const uint32_t rows = bitmap.rows;
  // The output is packed at `width` bytes per row, whatever the source pitch.
  out.assign(static_cast<size_t>(width) * rows, 0);
  // A negative pitch stores the rows bottom-up from the buffer's start.
  const std::ptrdiff_t pitch = bitmap.pitch;
  for (uint32_t y = 0; y < rows; ++y) {
    // With a negative pitch, output row y comes from stored row rows - 1 - y, at a stride of
    // |pitch|; with 3 rows, y = 0 reads stored row 2.
    const std::ptrdiff_t rowIndex = pitch < 0 ? static_cast<std::ptrdiff_t>(rows - 1 - y) : y;
    const uint8_t* row = bitmap.buffer + rowIndex * (pitch < 0 ? -pitch : pitch);
    uint8_t* target = out.data() + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
          // Eight pixels per byte, most significant bit first: x = 10 reads byte 1 with mask 0x20.
          target[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          break;
        case FT_PIXEL_MODE_GRAY2:
          // Four pixels per byte; the two-bit level 0..3 times 85 gives 0, 85, 170, 255. x = 5
          // reads byte 1 shifted right by 4.
          target[x] = static_cast<uint8_t>(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
          break;
        case FT_PIXEL_MODE_GRAY4:
          // Two pixels per byte, high nibble first; the level 0..15 times 17 gives 0..255.
          target[x] = static_cast<uint8_t>(((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
          break;
        case FT_PIXEL_MODE_BGRA:
          // For colour bitmaps only the alpha byte is kept as coverage.
          target[x] = row[x * 4 + 3];
          break;
        default:
          target[x] = row[x];
          break;
      }
    }
  }
}

// One-bit rows, most significant bit first, rows padded to four bytes.
void ConvertToMono(const FT_Bitmap& bitmap, std::vector<uint8_t>& out, int32_t& pitch) {
  std::vector<uint8_t> grey;
  ConvertToGrey(bitmap, grey);
  const int32_t width = static_cast<int32_t>(bitmap.width);
  // Whole bytes rounded down to a multiple of four: width 10 gives (41 >> 3) & ~3 = 4, and width
  // 33 gives 8.
  pitch = ((width + 31) >> 3) & ~3;
  out.assign(static_cast<size_t>(pitch) * bitmap.rows, 0);
  for (uint32_t y = 0; y < bitmap.rows; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Coverage of 128 or more becomes a set bit.
      if (grey[y * static_cast<size_t>(width) + static_cast<size_t>(x)] >= 128) {
        out[y * static_cast<size_t>(pitch) + static_cast<size_t>(x >> 3)] |=
            static_cast<uint8_t>(0x80 >> (x & 7));
      }
    }
  }
}

}  // namespace

// --- COneFont ----------------------------------------------------------------

CFreeTypeFont::COneFont::COneFont(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {
  // FreeType reads the face from m_bytes, which is a member and so lives as long as the face.
  OpenFace(true, std::string(), 0);
}

CFreeTypeFont::COneFont::COneFont(const std::string& systemPath, int32_t index) {
  OpenFace(false, systemPath, index);
}

void CFreeTypeFont::COneFont::OpenFace(bool fromMemory, const std::string& systemPath,
                                       int32_t index) {
  // Each COneFont has its own FreeType library; if that fails both handles stay null and IsValid
  // is false.
  if (FT_Init_FreeType(&m_library)) {
    m_library = nullptr;
    return;
  }
  FT_Error error = fromMemory ? FT_New_Memory_Face(m_library, m_bytes.data(),
                                                   static_cast<FT_Long>(m_bytes.size()), 0, &m_face)
                              : FT_New_Face(m_library, systemPath.c_str(), index, &m_face);
  if (error) m_face = nullptr;
  // Only scalable faces are sized by cell height and measured in font units.
  if (m_face && (!FT_IS_SCALABLE(m_face) || m_face->units_per_EM == 0)) {
    FT_Done_Face(m_face);
    m_face = nullptr;
  }
}

CFreeTypeFont::COneFont::~COneFont() {
  // The vertical forms are built from the face, so they go before FT_Done_Face.
  m_forms.reset();
  if (m_face) FT_Done_Face(m_face);
  if (m_library) FT_Done_FreeType(m_library);
}

bool CFreeTypeFont::COneFont::RequestSize(int32_t size, bool byEm) {
  if (!m_face) return true;
  // A repeat of the last successful request does nothing, which keeps the per-glyph calls in the
  // render methods cheap.
  if (size == m_requestedSize && byEm == m_requestedByEm) return false;
  FT_Size_RequestRec request{};
  request.type = byEm ? FT_SIZE_REQUEST_TYPE_NOMINAL : FT_SIZE_REQUEST_TYPE_CELL;
  request.width = 0;
  // FreeType takes 26.6 fixed point, so 24 pixels becomes 1536; zero resolutions make the height a
  // pixel count.
  request.height = static_cast<FT_Long>(size) * 64;
  request.horiResolution = 0;
  request.vertResolution = 0;
  if (FT_Request_Size(m_face, &request)) return true;
  // The remembered request changes only after FreeType accepts it.
  m_requestedSize = size;
  m_requestedByEm = byEm;
  return false;
}

uint32_t CFreeTypeFont::COneFont::FindVerticalForm(char16_t unit) {
  if (!m_face || !m_face->charmap) return 0;
  // Built on first use and then reused for later lookups.
  if (!m_forms) m_forms = std::make_unique<CVerticalForms>(m_face);
  return m_forms->Find(unit);
}

// --- rasterising -------------------------------------------------------------

bool RasteriseSlot(FT_FaceRec_* face, bool bold, bool italic, int32_t ascent, bool monochrome,
                   std::vector<uint8_t>& converted, CGlyphBitmap& glyph) {
  FT_GlyphSlot slot = face->glyph;
  // Emboldening comes first, so the slant applies to the thickened outline.
  if (bold) FT_GlyphSlot_Embolden(slot);
  if (italic && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // A 16.16 shear: x gains 0x6000 / 0x10000 = 0.375 times y. Bitmap glyphs are left upright.
    FT_Matrix slant{0x10000, 0x6000, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &slant);
  }
  if (FT_Render_Glyph(slot, monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL)) return true;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.width = static_cast<int32_t>(bitmap.width);
  glyph.height = static_cast<int32_t>(bitmap.rows);
  glyph.left = slot->bitmap_left;
  // Top is measured down from the top of the cell: ascent 20 and bitmap_top 18 give 2.
  glyph.top = ascent - slot->bitmap_top;
  glyph.bytesPerPixel = 1;
  if (monochrome) {
    ConvertToMono(bitmap, converted, glyph.pitch);
    glyph.pixels = converted.data();
  } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch >= 0) {
    // Eight-bit grey rows stored top-down are used in place, so `pixels` points into the slot
    // until the next glyph load.
    glyph.pixels = bitmap.buffer;
    glyph.pitch = bitmap.pitch;
  } else {
    ConvertToGrey(bitmap, converted);
    glyph.pixels = converted.data();
    glyph.pitch = glyph.width;
  }
  // A blank glyph, such as a space, has no pixels but keeps its metrics.
  if (glyph.width == 0 || glyph.height == 0) glyph.pixels = nullptr;
  return false;
}

bool RasteriseUprightSlot(FT_FaceRec_* face, bool bold, bool italic, int32_t cellWidth,
                          std::vector<uint8_t>& converted, CGlyphBitmap& glyph) {
  // The vertical origin in the outline's coordinates (26.6, y up), before
  // emboldening moves the metrics.
  const FT_Glyph_Metrics metrics = face->glyph->metrics;
  const FT_Pos originX = metrics.horiBearingX - metrics.vertBearingX;
  const FT_Pos originY = metrics.horiBearingY + metrics.vertBearingY;
  // With ascent 0, top comes back as -bitmap_top and left as bitmap_left, both from the horizontal
  // origin.
  if (RasteriseSlot(face, bold, italic, 0, false, converted, glyph)) return true;
  // RasteriseSlot measured from the horizontal origin: left = bitmap_left,
  // top = -bitmap_top.
  glyph.left = static_cast<int32_t>(
      (static_cast<FT_Pos>(cellWidth) * 32 + static_cast<FT_Pos>(glyph.left) * 64 - originX + 32) >>
      6);
  // Left was moved so that the vertical origin sits at the middle of the cell, rounding in 26.6:
  // cellWidth 24, bitmap_left 1 and originX 640 give (768 + 64 - 640 + 32) >> 6 = 3. Top gains
  // originY rounded to pixels in the same way.
  glyph.top += static_cast<int32_t>((originY + 32) >> 6);
  glyph.advance = cellWidth;
  const auto vertical = static_cast<int32_t>((metrics.vertAdvance + 32) >> 6);
  // A missing or negative vertical advance gives a square cell.
  glyph.cellHeight = vertical > 0 ? vertical : cellWidth;
  return false;
}

// --- CFreeTypeFont -------------------------------------------------------------

CFreeTypeFont::CFreeTypeFont(std::shared_ptr<CFileFactory> files) : m_files(std::move(files)) {}

CFreeTypeFont::~CFreeTypeFont() { ReleaseFace(); }

size_t CFreeTypeFont::GetLoadedFaceCount() { return FaceTable().size(); }

void CFreeTypeFont::ReleaseFace() {
  if (!m_font) return;
  // The entry is erased only if the table still maps the name to this very face.
  if (--m_font->m_users <= 0) {
    auto& table = FaceTable();
    const auto it = table.find(m_faceName);
    if (it != table.end() && it->second == m_font) table.erase(it);
  }
  m_font.reset();
}

bool CFreeTypeFont::Select(std::string_view faceName, int32_t /*gdiCharSet*/, uint8_t size,
                           bool bold, bool italic, bool /*monochrome*/) {
  // An unchanged selection keeps the metrics it has and does not touch the face.
  if (m_font && size == m_size && faceName == m_faceName && bold == m_bold && italic == m_italic) {
    return false;
  }
  std::shared_ptr<COneFont> font;
  auto& table = FaceTable();
  if (const auto it = table.find(faceName); it != table.end()) {
    font = it->second;
    // The count goes up only when this font switches to a face it did not already hold.
    if (font != m_font) ++font->m_users;
  } else {
    if (!m_files) return true;
    std::vector<uint8_t> bytes;
    // The face name is the file name within the data set.
    if (!ReadWholeFile(*m_files, faceName, bytes)) return true;
    font = std::make_shared<COneFont>(std::move(bytes));
    // A file FreeType cannot open is no font: the selection fails.
    if (!font->IsValid()) return true;
    // A new face starts with m_users = 1, which counts this font.
    table.emplace(std::string(faceName), font);
  }
  if (font != m_font) {
    // Releasing first lowers the old face's count; if it was the last user, the old face leaves
    // the table.
    ReleaseFace();
    m_font = std::move(font);
  }
  m_faceName = std::string(faceName);
  m_size = size;
  m_bold = bold;
  m_italic = italic;

  m_font->RequestSize(size);
  const FT_Face face = m_font->GetFace();
  const int64_t unitsPerEm = face->units_per_EM;
  const int64_t ppem = face->size->metrics.y_ppem;
  const int64_t thickness = face->underline_thickness;
  // Font units are scaled by ppem / units_per_EM: ascender 880 at 25 ppem in a 1000-unit em gives
  // 22.
  m_ascent = static_cast<int32_t>(face->ascender * ppem / unitsPerEm);
  m_underlineSize = std::max<int32_t>(1, static_cast<int32_t>(thickness * ppem / unitsPerEm));
  m_underlinePosition = static_cast<int32_t>(
      ppem * (face->ascender - thickness / 2 - face->underline_position) / unitsPerEm);
  // An underline that would start below the cell is moved up to end at its bottom.
  if (m_underlinePosition >= size) m_underlinePosition = size - m_underlineSize;
  m_strikeoutSize = m_underlineSize;
  m_strikeoutPosition = m_ascent * 7 / 10;
  return false;
}

bool CFreeTypeFont::RenderGlyph(uint16_t code, CGlyphBitmap& glyph) {
  if (!m_font) return true;
  // The face is shared, so another font may have set a different size since; the size is requested
  // again before every glyph.
  if (m_font->RequestSize(m_size)) return true;
  const FT_Face face = m_font->GetFace();
  const char16_t unit = CharacterCodeToUtf16(m_charset, code);
  // Without a charmap, the UTF-16 unit is used as the glyph index.
  const FT_UInt index = face->charmap ? FT_Get_Char_Index(face, unit) : unit;
  // A glyph that does not load draws nothing.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return true;
  glyph = CGlyphBitmap();
  if (RasteriseSlot(face, m_bold, m_italic, m_ascent, false, m_converted, glyph)) return true;
  // The advance is truncated from 26.6 to whole pixels.
  glyph.advance = static_cast<int32_t>(face->glyph->advance.x >> 6);
  glyph.cellHeight = m_size;
  glyph.Normalize();
  return false;
}

bool CFreeTypeFont::RenderUprightGlyph(uint16_t code, bool needsForm, CGlyphBitmap& glyph) {
  if (!m_font) return true;
  if (m_font->RequestSize(m_size)) return true;
  const FT_Face face = m_font->GetFace();
  const char16_t unit = CharacterCodeToUtf16(m_charset, code);
  // The vertical form comes first; when `needsForm` is set and the face has none, the call fails.
  FT_UInt index = m_font->FindVerticalForm(unit);
  if (index == 0 && needsForm) return true;
  // Without a charmap there is no fallback, unlike RenderGlyph.
  if (index == 0) index = face->charmap ? FT_Get_Char_Index(face, unit) : 0;
  // A character the font lacks turns with the line as its horizontal glyph.
  if (index == 0) return true;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return true;
  glyph = CGlyphBitmap();
  if (RasteriseUprightSlot(face, m_bold, m_italic, m_size, m_converted, glyph)) return true;
  glyph.Normalize();
  return false;
}

}  // namespace velmora
