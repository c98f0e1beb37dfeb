#pragma once
// The process-wide glyph cache: every finished glyph, keyed by everything
// that affects its pixels, as a rectangle of a 32-bit atlas page. Atlas
// families group glyph sizes by eight (size / 8); each family fills 512 x
// 512 pages row by row, leaving one empty column and row between regions.
// Entries are never evicted. An optional budget (system.ini
// FONT_CACHE_SIZE, in bytes) caps the atlas pages: once less than 1 MiB of
// it is left, new glyphs get surfaces of their own and are not cached.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "layers/surface.h"

namespace velmora {

// Makes an empty surface (the graphics renderer's kind of surface).
using SurfaceFactory = std::function<SurfacePtr()>;
SurfacePtr MakeMemorySurface();

struct CGlyphKey {
  std::string faceName;
  int32_t size = 0;
  int32_t shadowOffset = 0;
  int32_t outlineWidth = 0;
  uint32_t textColour = 0;
  uint32_t shadowColour = 0;
  uint32_t outlineColour = 0;
  // style * 65536 + character code.
  uint32_t styleCode = 0;

  bool operator==(const CGlyphKey&) const = default;
};

struct CGlyphKeyHash {
  size_t operator()(const CGlyphKey& key) const;
};

// A rectangle of a surface (right = left + width - 1, bottom = top +
// height - 1). An empty one has no surface and a zero rectangle.
struct CClippedSurface {
  SurfacePtr surface;
  float left = 0, top = 0, width = 0, height = 0, right = 0, bottom = 0;

  static CClippedSurface Make(SurfacePtr surface, float left, float top, float width, float height);
  bool IsEmpty() const { return surface == nullptr; }
};

// One family of atlas pages.
class CFontAtlas {
 public:
  static constexpr int32_t kPageWidth = 512;
  static constexpr int32_t kPageHeight = 512;

  // Creates the first page; check GetPage.
  CFontAtlas(const SurfaceFactory& factory, int64_t& byteCount);

  // A w x h region (both at most the page size); on a new row or page as
  // needed. Null surface when a page cannot be made.
  CClippedSurface Allocate(int32_t width, int32_t height, const SurfaceFactory& factory,
                           int64_t& byteCount);
  const SurfacePtr& GetPage() const { return m_page; }

 private:
  bool NewPage(const SurfaceFactory& factory, int64_t& byteCount);

  SurfacePtr m_page;
  int32_t m_cursorX = 0;
  int32_t m_cursorY = 0;
  int32_t m_rowHeight = 0;
};

class CGlyphCache {
 public:
  using Map = std::unordered_map<CGlyphKey, CClippedSurface, CGlyphKeyHash>;
  // Below this much budget left, glyphs are no longer cached.
  static constexpr int64_t kBudgetReserve = 0x100000;

  static CGlyphCache& Get();

  const CClippedSurface* Find(const CGlyphKey& key) const;
  void Store(const CGlyphKey& key, CClippedSurface glyph);

  // A region for a new glyph of that size. `cached` tells whether the glyph
  // may be stored: false once the budget is spent (the region is then a
  // surface of its own).
  CClippedSurface Allocate(int32_t size, int32_t width, int32_t height,
                           const SurfaceFactory& factory, bool& cached);

  // 0 or less: no budget.
  void SetBudget(int64_t bytes) { m_budget = bytes; }
  int64_t GetBudget() const { return m_budget; }
  int64_t GetAtlasBytes() const { return m_atlasBytes; }
  const Map& GetEntries() const { return m_entries; }
  // Forgets every glyph and atlas (tests and benchmarks).
  void Clear();

 private:
  CGlyphCache() = default;

  Map m_entries;
  std::map<int32_t, CFontAtlas> m_atlases;
  int64_t m_atlasBytes = 0;
  int64_t m_budget = 0;
};

}  // namespace velmora
