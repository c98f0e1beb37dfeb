// The glyph cache folder: saved pages and index read back into an empty
// cache give the same keys and pixels; indexes that lie about their lengths
// and missing pages restore nothing wrong.

#include "fonts/font_cache_folder.h"

#include <map>

#include "font_fixture.h"
#include "fonts/font_renderer.h"
#include "golden.h"
#include "graphics/png.h"
#include "renderer_fixture.h"

namespace velmora {
namespace {

using Pixels = std::map<std::string, std::vector<uint8_t>>;

// Joins the face name and the seven numeric key fields with slashes, giving the Pixels map a
// printable key that changes whenever a numeric field changes.
std::string Describe(const CGlyphKey& key) {
  return key.faceName + "/" + std::to_string(key.size) + "/" + std::to_string(key.shadowOffset) +
         "/" + std::to_string(key.outlineWidth) + "/" + std::to_string(key.textColour) + "/" +
         std::to_string(key.shadowColour) + "/" + std::to_string(key.outlineColour) + "/" +
         std::to_string(key.styleCode);
}

// Every cached glyph's pixels by its key.
Pixels Snapshot(const CGlyphCache& cache) {
  // Each region is copied out of its atlas page first, so the compared bytes depend on the glyph's
  // pixels and not on where the cache placed it. Rows are taken whole, by pitch.
  Pixels pixels;
  for (const auto& [key, glyph] : cache.GetEntries()) {
    const SurfacePtr copy = CopyRegion(glyph);
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < copy->GetHeight(); ++y) {
      bytes.insert(bytes.end(), copy->GetRow(y), copy->GetRow(y) + copy->GetPitch());
    }
    pixels[Describe(key)] = std::move(bytes);
  }
  return pixels;
}

// The glyph cache is a process-wide singleton, so it is emptied before and after each test to keep
// entries from carrying over between tests.
class FontCacheFolderTest : public FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    CGlyphCache::Get().Clear();
  }
  void TearDown() override {
    CGlyphCache::Get().Clear();
    FontFolderTest::TearDown();
  }

  // Reads the folder's index and pages through a new PNG codec and the fixture's file factory. The
  // result is the number of entries put back into the shared cache.
  size_t Restore(const std::string& folder) {
    CPng png;
    return RestoreFontCache(CGlyphCache::Get(), folder, *m_files, png, SurfaceFactory());
  }
  // Fills the cache with glyphs of two atlas families in several styles.
  void RenderSome() {
    // Copied into the data folder so the renderer finds the font by its file name.
    CopySystemFont(kIpaGothicPath, "game.ttf");
    auto renderer = CFontRenderer::Create(m_files, std::make_shared<CPng>(), SurfaceFactory());
    renderer->SetCharset(kEncodingUtf8);
    // Sizes 16 and 32 fall in different atlas families, which is why the save below writes two
    // pages. Outline width and shadow offset are size / 16, giving 1 at size 16 and 2 at size 32,
    // so the keys carry styles as well.
    for (const int32_t size : {16, 32}) {
      ASSERT_FALSE(renderer->SetFont("game.ttf", size, false, false));
      renderer->SetOutlineWidth(size / 16);
      renderer->SetShadowOffset(size / 16);
      // The range over the literal array also visits its terminating zero.
      for (const char16_t c : u"あい漢字 A") renderer->GetGlyph(c, 0xFFFFFF, 0x303030, 0x0000C0);
      renderer->SetUnderline(true);
      // The underlined red glyph adds one more key per size.
      renderer->GetGlyph(u'字', 0xFF0000, 0, 0);
      renderer->SetUnderline(false);
    }
  }
};

TEST_F(FontCacheFolderTest, SavedGlyphsReadBackWithTheSameKeysAndPixels) {
  RenderSome();
  const Pixels before = Snapshot(CGlyphCache::Get());
  // Requiring more than ten entries keeps the round trip from passing on a nearly empty cache.
  ASSERT_GT(before.size(), 10u);
  // SaveFontCache returns false on success, like the Select and SetFont calls in these tests.
  ASSERT_FALSE(SaveFontCache(CGlyphCache::Get(), "_font_cache/", kEncodingUtf8));
  // One page per atlas family: 0.png and 1.png for the two families, and no third page.
  EXPECT_TRUE(std::filesystem::exists(m_dir / "_font_cache/0.png"));
  EXPECT_TRUE(std::filesystem::exists(m_dir / "_font_cache/1.png"));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "_font_cache/2.png"));
  EXPECT_TRUE(std::filesystem::exists(m_dir / "_font_cache/index.dat"));

  CGlyphCache::Get().Clear();
  // Restore counts each entry read back, and that count must equal the number of glyphs
  // snapshotted before.
  EXPECT_EQ(Restore("_font_cache/"), before.size());
  EXPECT_EQ(Snapshot(CGlyphCache::Get()), before);
  // Restored pages take no new glyphs: a new glyph opens a fresh atlas.
  EXPECT_EQ(CGlyphCache::Get().GetAtlasBytes(), 0);
}

TEST_F(FontCacheFolderTest, IndexRoundTripsThroughItsCodec) {
  std::vector<CFontCacheEntry> entries(2);
  // The style code is an arbitrary 32-bit value here. The codec must carry it, and the non-ASCII
  // face name, unchanged.
  entries[0].key = {"ＭＳ ゴシック", 24, 1, 2, 0xFFFFFF, 0x102030, 0x405060, 8 * 65536 + 0x82A0};
  entries[0].page = 3;
  entries[0].left = 10;
  entries[0].top = 20;
  entries[0].right = 33;
  entries[0].bottom = 47;
  // The second entry keeps an empty face name and default fields, so a zero-length name is tested
  // too.
  entries[1].key.faceName = "";
  std::vector<uint8_t> bytes;
  EncodeFontCacheIndex(entries, bytes);
  // Layout: a 4-byte count, then for each entry a 4-byte name length and 48 bytes of fixed fields,
  // plus the name bytes. The second entry's empty name adds nothing.
  EXPECT_EQ(bytes.size(), 4 + 2 * (4 + 48) + entries[0].key.faceName.size());
  // The count, then the first name's length and bytes, little-endian.
  EXPECT_EQ(bytes[0], 2);
  // The name is shorter than 256 bytes, so its whole length sits in the low byte of the
  // little-endian length field.
  EXPECT_EQ(bytes[4], entries[0].key.faceName.size());
  std::vector<CFontCacheEntry> read;
  // Decoding also returns false on success.
  ASSERT_FALSE(DecodeFontCacheIndex(bytes.data(), bytes.size(), read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].key, entries[0].key);
  EXPECT_EQ(read[0].page, 3);
  EXPECT_EQ(read[0].right, 33);
  EXPECT_EQ(read[1].key, entries[1].key);
}

TEST_F(FontCacheFolderTest, IndexesThatLieAboutTheirLengthsRestoreNothing) {
  std::vector<CFontCacheEntry> entries(1);
  entries[0].key.faceName = "face";
  entries[0].page = 0;
  entries[0].right = 3;
  entries[0].bottom = 3;
  std::vector<uint8_t> good;
  EncodeFontCacheIndex(entries, good);

  std::vector<uint8_t> bigCount = good;
  // Claims two entries while only one entry's bytes follow.
  bigCount[0] = 2;
  std::vector<uint8_t> hugeCount = good;
  // Byte 3 is the high byte of the little-endian count, so the count becomes 0xFF000001.
  hugeCount[3] = 0xFF;
  std::vector<uint8_t> longName = good;
  // A name length of 200 while the name "face" has 4 bytes, so the read would run past the
  // buffer's end.
  longName[4] = 200;
  std::vector<uint8_t> hugeName = good;
  // The high byte of the name length, which makes the length over four billion.
  hugeName[7] = 0xFF;
  std::vector<uint8_t> trailing = good;
  // One extra byte after the last entry is refused too, so the input must be consumed exactly.
  trailing.push_back(0);
  // The last byte is cut off.
  const std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  for (const auto& bytes : {bigCount, hugeCount, longName, hugeName, trailing, cut,
                            std::vector<uint8_t>{}, std::vector<uint8_t>{1, 0}}) {
    std::vector<CFontCacheEntry> read;
    // Failure returns true and leaves read empty rather than holding a partial list.
    EXPECT_TRUE(DecodeFontCacheIndex(bytes.data(), bytes.size(), read));
    EXPECT_TRUE(read.empty());
  }

  CSurface page;
  // A readable page 0, so any failure below comes from the index alone.
  page.Create(8, 8, kFormatAlpha, 0);
  page.Fill(0xFF123456u);
  ASSERT_FALSE(CPng::SaveFile(page, (m_dir / "lying/0.png").string(), kEncodingUtf8));
  WriteBytes("lying/index.dat", longName);
  // The lying index restores nothing and leaves the cache empty.
  EXPECT_EQ(Restore("lying/"), 0u);
  EXPECT_TRUE(CGlyphCache::Get().GetEntries().empty());
  WriteBytes("lying/index.dat", good);
  // The same page with the good index restores its one entry, which shows the page itself was
  // usable.
  EXPECT_EQ(Restore("lying/"), 1u);
}

TEST_F(FontCacheFolderTest, EntriesWithoutTheirPageOrOutsideItAreLeftOut) {
  CSurface page;
  page.Create(16, 16, kFormatAlpha, 0);
  page.Fill(0x80FFFFFFu);
  ASSERT_FALSE(CPng::SaveFile(page, (m_dir / "c/0.png").string(), kEncodingUtf8));
  // Page 1 is not a PNG: pages stop there, page 2 is never read.
  WriteBytes("c/1.png", {1, 2, 3});
  ASSERT_FALSE(CPng::SaveFile(page, (m_dir / "c/2.png").string(), kEncodingUtf8));
  struct Case {
    int32_t page;
    float left, top, right, bottom;
    bool kept;
  };
  // In these cases an entry is kept when its page was loaded and its rectangle lies inside the 16
  // by 16 page, with left <= right and top <= bottom. Right and bottom are inclusive, so 15 is the
  // last column and 16 is outside. Page 1 failed to load and page 2 lies past it. A NaN left is
  // refused as well.
  const Case cases[] = {
      {0, 0, 0, 15, 15, true}, {0, 4, 4, 7, 9, true},
      {1, 0, 0, 3, 3, false},  {2, 0, 0, 3, 3, false},
      {-1, 0, 0, 3, 3, false}, {0, 0, 0, 16, 3, false},
      {0, -1, 0, 3, 3, false}, {0, 0, 0, 3, 99, false},
      {0, 5, 5, 2, 2, false},  {0, std::numeric_limits<float>::quiet_NaN(), 0, 3, 3, false},
  };
  std::vector<CFontCacheEntry> entries;
  for (const Case& c : cases) {
    CFontCacheEntry entry;
    // The style code doubles as the case's index, so each entry gets its own key and the loop
    // below can look each one up.
    entry.key.styleCode = static_cast<uint32_t>(entries.size());
    entry.page = c.page;
    entry.left = c.left;
    entry.top = c.top;
    entry.right = c.right;
    entry.bottom = c.bottom;
    entries.push_back(entry);
  }
  std::vector<uint8_t> index;
  EncodeFontCacheIndex(entries, index);
  WriteBytes("c/index.dat", index);
  // Two of the ten cases are kept.
  EXPECT_EQ(Restore("c/"), 2u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    CGlyphKey key;
    // The rest of the key stays default, matching the keys built for the entries.
    key.styleCode = static_cast<uint32_t>(i);
    EXPECT_EQ(CGlyphCache::Get().Find(key) != nullptr, cases[i].kept) << i;
  }
  // No index: nothing, silently.
  EXPECT_EQ(Restore("nothing/"), 0u);
}

}  // namespace
}  // namespace velmora
