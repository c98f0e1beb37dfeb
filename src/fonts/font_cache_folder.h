#pragma once
// The glyph cache on disk: a folder with one PNG file per atlas page ("0.png",
// "1.png", ...) and "index.dat", a flat little-endian list of the cache
// entries: uint32 count, then per entry uint32 face name length, the name's
// bytes, int32 size, shadow offset, outline width, uint32 text, shadow and
// outline colours, uint32 style * 65536 + code, int32 page number and
// float32 left, top, right, bottom of the glyph in its page. A game can ship
// its glyphs pre-rendered this way.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "fonts/glyph_cache.h"

namespace velmora {

class CFileFactory;
class IImageLoader;

struct CFontCacheEntry {
  CGlyphKey key;
  int32_t page = -1;
  float left = 0, top = 0, right = 0, bottom = 0;
};

void EncodeFontCacheIndex(const std::vector<CFontCacheEntry>& entries, std::vector<uint8_t>& out);
// True on failure: a count or a name length that runs past the end, or
// bytes left over. Nothing is kept from a malformed index.
bool DecodeFontCacheIndex(const uint8_t* data, size_t size, std::vector<CFontCacheEntry>& entries);

// Writes every page the cache refers to and the index into `folder` (an
// engine name ending in "/" or "\"), each through a temporary file renamed
// into place; a file that cannot be written is skipped. True when any file
// failed.
bool SaveFontCache(const CGlyphCache& cache, std::string_view folder, int32_t encoding);

// Reads the pages and the index of `folder` through the data set's files
// and stores every entry in the cache. Pages are read until the first
// missing or undecodable one; an entry whose page was not read, or whose
// rectangle does not lie inside its page, is left out (that glyph is drawn
// when first used). Answers the number of entries stored.
size_t RestoreFontCache(CGlyphCache& cache, std::string_view folder, CFileFactory& files,
                        IImageLoader& loader, const SurfaceFactory& factory);

}  // namespace velmora
