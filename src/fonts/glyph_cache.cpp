/*
 * Keeps the process-wide glyph cache: a hash map from glyph keys to rectangles, and atlas families
 * keyed by size / 8. Allocate first decides from the budget whether a glyph may be cached.
 * Oversized or uncached glyphs get a surface of their own; the others get a region of their
 * family's current page, which CFontAtlas fills row by row and replaces when it is full.
 * m_atlasBytes counts pages at four bytes per pixel, plus the own surfaces of cached glyphs, and
 * the budget check reads it.
 */
#include "fonts/glyph_cache.h"

#include <algorithm>

namespace velmora {
namespace {

size_t Mix(size_t seed, size_t value) {
  // Folds each field into the seed with the 64-bit golden-ratio constant and two shifts, so fields
  // equal in value but in different positions still change the hash.
  return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

SurfacePtr MakeSurface(const SurfaceFactory& factory) {
  // An empty factory gives memory surfaces.
  return factory ? factory() : MakeMemorySurface();
}

}  // namespace

SurfacePtr MakeMemorySurface() { return std::make_shared<CSurface>(); }

size_t CGlyphKeyHash::operator()(const CGlyphKey& key) const {
  size_t seed = std::hash<std::string>()(key.faceName);
  seed = Mix(seed, static_cast<uint32_t>(key.size));
  seed = Mix(seed, static_cast<uint32_t>(key.shadowOffset));
  seed = Mix(seed, static_cast<uint32_t>(key.outlineWidth));
  seed = Mix(seed, key.textColour);
  seed = Mix(seed, key.shadowColour);
  seed = Mix(seed, key.outlineColour);
  return Mix(seed, key.styleCode);
}

CClippedSurface CClippedSurface::Make(SurfacePtr surface, float left, float top, float width,
                                      float height) {
  CClippedSurface clipped;
  clipped.surface = std::move(surface);
  clipped.left = left;
  clipped.top = top;
  clipped.width = width;
  clipped.height = height;
  // Right and bottom are inclusive: left 10 and width 5 give right 14.
  clipped.right = left + width - 1;
  clipped.bottom = top + height - 1;
  return clipped;
}

// --- CFontAtlas --------------------------------------------------------------

CFontAtlas::CFontAtlas(const SurfaceFactory& factory, int64_t& byteCount) {
  NewPage(factory, byteCount);
}

bool CFontAtlas::NewPage(const SurfaceFactory& factory, int64_t& byteCount) {
  SurfacePtr page = MakeSurface(factory);
  // If the page cannot be made, the current page and cursor are left unchanged.
  if (!page || page->Create(kPageWidth, kPageHeight, kFormatAlpha, 0)) return false;
  page->Lock();
  page->Clear();
  // Each page counts 512 * 512 * 4 = 1,048,576 bytes against the budget.
  byteCount += int64_t{kPageWidth} * kPageHeight * 4;
  m_page = std::move(page);
  m_cursorX = 0;
  m_cursorY = 0;
  m_rowHeight = 0;
  return true;
}

CClippedSurface CFontAtlas::Allocate(int32_t width, int32_t height, const SurfaceFactory& factory,
                                     int64_t& byteCount) {
  // A region too wide for the row starts a new row below the tallest region of the current one,
  // plus the one-pixel gap.
  if (m_cursorX + width > kPageWidth) {
    m_cursorY += m_rowHeight + 1;
    m_cursorX = 0;
    m_rowHeight = 0;
  }
  // Rows that run past the bottom start a new page; the atlas keeps only that page, and earlier
  // pages are still held by the regions that point into them.
  if (!m_page || m_cursorY + height > kPageHeight) {
    if (!NewPage(factory, byteCount)) return {};
  }
  m_rowHeight = std::max(m_rowHeight, height);
  CClippedSurface region =
      CClippedSurface::Make(m_page, static_cast<float>(m_cursorX), static_cast<float>(m_cursorY),
                            static_cast<float>(width), static_cast<float>(height));
  // The one-pixel gap keeps neighbouring glyphs from bleeding into each other when sampled.
  m_cursorX += width + 1;
  return region;
}

// --- CGlyphCache -------------------------------------------------------------

CGlyphCache& CGlyphCache::Get() {
  static CGlyphCache cache;
  return cache;
}

const CClippedSurface* CGlyphCache::Find(const CGlyphKey& key) const {
  const auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : &it->second;
}

void CGlyphCache::Store(const CGlyphKey& key, CClippedSurface glyph) {
  m_entries.insert_or_assign(key, std::move(glyph));
}

CClippedSurface CGlyphCache::Allocate(int32_t size, int32_t width, int32_t height,
                                      const SurfaceFactory& factory, bool& cached) {
  // Caching stays on while at least 1 MiB of the budget is left: a 3 MiB budget with two pages
  // counted (2 MiB) still caches, and a third page stops it.
  cached = m_budget <= 0 || m_budget - m_atlasBytes >= kBudgetReserve;
  // A glyph larger than a page, or one past the budget, gets a surface of
  // its own.
  if (!cached || width > CFontAtlas::kPageWidth || height > CFontAtlas::kPageHeight) {
    SurfacePtr own = MakeSurface(factory);
    if (!own || own->Create(width, height, kFormatAlpha, 0)) return {};
    own->Lock();
    own->Clear();
    // Own surfaces count against the budget only for glyphs that will be stored.
    if (cached) m_atlasBytes += own->GetByteSize();
    return CClippedSurface::Make(std::move(own), 0, 0, static_cast<float>(width),
                                 static_cast<float>(height));
  }
  // Sizes 16 to 23 share family 2, so glyphs of similar height share rows.
  auto it = m_atlases.find(size / 8);
  if (it == m_atlases.end()) {
    // The new family's first page is counted when it is made.
    it = m_atlases.emplace(size / 8, CFontAtlas(factory, m_atlasBytes)).first;
  }
  return it->second.Allocate(width, height, factory, m_atlasBytes);
}

void CGlyphCache::Clear() {
  m_entries.clear();
  m_atlases.clear();
  // With every page forgotten the count starts again from zero, so caching resumes under the
  // budget.
  m_atlasBytes = 0;
}

}  // namespace velmora
