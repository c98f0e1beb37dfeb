#pragma once
// CFreeTypeFont: glyphs from a TrueType or OpenType file of the data set,
// rasterised with FreeType. The face name is the file's name; a face is
// loaded once per name and shared by every source of every size in the
// process.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font.h"
#include "fonts/vertical_forms.h"

// FreeType's handles, so that users of this header need not include it.
struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace velmora {

class CFileFactory;

class CFreeTypeFont : public CFont {
 public:
  // One loaded face with its own FreeType library. The font file stays in
  // memory as long as the face.
  class COneFont {
   public:
    // Opens face 0 of the bytes; check IsValid.
    explicit COneFont(std::vector<uint8_t> bytes);
    // Opens face `index` of a font file of the system.
    COneFont(const std::string& systemPath, int32_t index);
    virtual ~COneFont();
    COneFont(const COneFont&) = delete;
    COneFont& operator=(const COneFont&) = delete;

    bool IsValid() const { return m_face != nullptr; }
    FT_FaceRec_* GetFace() const { return m_face; }
    // Requests the pixel size as a cell height (ascender to descender), or
    // with `byEm` as the em, unless it is the request last made; true on
    // failure.
    bool RequestSize(int32_t size, bool byEm = false);
    // The glyph index of the character's vertical form, 0 when the face has
    // none.
    uint32_t FindVerticalForm(char16_t unit);

    int32_t m_users = 1;

   private:
    void OpenFace(bool fromMemory, const std::string& systemPath, int32_t index);

    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
    std::vector<uint8_t> m_bytes;
    int32_t m_requestedSize = 0;
    bool m_requestedByEm = false;
    // Made on first use; goes before the face.
    std::unique_ptr<CVerticalForms> m_forms;
  };

  explicit CFreeTypeFont(std::shared_ptr<CFileFactory> files);
  ~CFreeTypeFont() override;

  bool Select(std::string_view faceName, int32_t gdiCharSet, uint8_t size, bool bold, bool italic,
              bool monochrome) override;
  bool RenderGlyph(uint16_t code, CGlyphBitmap& glyph) override;
  bool RenderUprightGlyph(uint16_t code, bool needsForm, CGlyphBitmap& glyph) override;

  // The number of faces in the process-wide face table (for tests).
  static size_t GetLoadedFaceCount();

 private:
  void ReleaseFace();

  std::shared_ptr<CFileFactory> m_files;
  std::string m_faceName;
  bool m_bold = false;
  bool m_italic = false;
  std::shared_ptr<COneFont> m_font;
  int32_t m_ascent = 0;
  // Glyph rows converted to eight-bit coverage when FreeType hands back
  // another pixel mode.
  std::vector<uint8_t> m_converted;
};

// Rasterises the glyph in the face's slot into eight-bit coverage. Bold
// emboldens the outline, italic slants it by 0.375. The bitmap's rows stay
// in the slot, or in `converted` for pixel modes other than eight-bit grey.
// Fills width, height, pitch, pixels, left (bitmap_left) and top
// (ascent - bitmap_top); true on failure.
bool RasteriseSlot(FT_FaceRec_* face, bool bold, bool italic, int32_t ascent, bool monochrome,
                   std::vector<uint8_t>& converted, CGlyphBitmap& glyph);
// The same for a glyph that stands upright in a vertical line, placed by the
// font's vertical metrics in an upright cell `cellWidth` wide whose top
// middle is the vertical origin: advance = cellWidth, cellHeight = the
// vertical advance. Eight-bit coverage only.
bool RasteriseUprightSlot(FT_FaceRec_* face, bool bold, bool italic, int32_t cellWidth,
                          std::vector<uint8_t>& converted, CGlyphBitmap& glyph);

}  // namespace velmora
