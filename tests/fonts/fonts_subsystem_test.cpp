// The fonts subsystem attached to an engine: Lua's restoreFontCache, the var
// tag's installed families, and the log line of a substituted font name.

#include "fonts/fonts_subsystem.h"

#include "../engine/engine_fixture.h"
#include "fonts/font_cache_folder.h"
#include "fonts/font_renderer.h"
#include "golden.h"
#include "graphics/graphics_subsystem.h"

namespace velmora {
namespace {

// Each test attaches a CFontsSubsystem before Start, and the shared glyph cache is emptied around
// each test because it outlives the engine.
class FontsSubsystemTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CGlyphCache::Get().Clear();
    m_subsystems.push_back(m_fonts);
  }
  void TearDown() override {
    EngineTest::TearDown();
    CGlyphCache::Get().Clear();
  }
  // Reads an array result as the var tag stores it: the count in name.size and the items in
  // name.0, name.1 and so on.
  std::vector<std::string> Array(const std::string& name) {
    std::vector<std::string> items;
    const int32_t size = m_engine->GetVariables().GetInt(name + ".size");
    for (int32_t i = 0; i < size; ++i) items.push_back(Var(name + "." + std::to_string(i)));
    return items;
  }

  std::shared_ptr<CFontsSubsystem> m_fonts = std::make_shared<CFontsSubsystem>();
};

TEST_F(FontsSubsystemTest, LuaRestoresASavedGlyphCache) {
  // The pages are read by the image loaders of the graphics side.
  auto graphics = std::make_shared<CGraphicsSubsystem>(0);
  CFontsOptions options;
  // The fonts subsystem gets the graphics subsystem through its options, and the list is replaced
  // so that only these two are attached.
  options.graphics = graphics;
  m_fonts = std::make_shared<CFontsSubsystem>(std::move(options));
  m_subsystems = {graphics, m_fonts};
  // Copied in so that SetFont below finds "game.ttf" in the data folder.
  std::filesystem::copy_file("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                             m_dir / "game.ttf");
  // The restore takes effect only during RunFrames below. This lets the test draw a glyph, save
  // the cache and clear it first.
  Start(
      "[lua]function restore(e) e:restoreFontCache('cache/') end[/lua]"
      "[calllua function=restore]");
  // The fonts subsystem publishes the cache facade, whose Save writes the folder the script reads
  // back.
  ASSERT_NE(m_engine->GetServices().font_cache, nullptr);
  auto renderer = m_fonts->CreateRenderer();
  renderer->SetCharset(kEncodingUtf8);
  ASSERT_FALSE(renderer->SetFont("game.ttf", 24, false, false));
  renderer->SetOutlineWidth(1);
  const CClippedSurface drawn = renderer->GetGlyph(0x3042, 0xFFFFFF, 0, 0x000080);
  const SurfacePtr before = CopyRegion(drawn);
  // Save returns false on success.
  ASSERT_FALSE(m_engine->GetServices().font_cache->Save("cache/"));
  // Emptying the cache ensures that the single entry counted below comes from the restore.
  CGlyphCache::Get().Clear();

  RunFrames(1);
  ASSERT_EQ(CGlyphCache::Get().GetEntries().size(), 1u);
  const CClippedSurface restored = renderer->GetGlyph(0x3042, 0xFFFFFF, 0, 0x000080);
  // The glyph now lies on a restored page, not the atlas it was drawn into, yet its bytes match.
  EXPECT_NE(restored.surface, drawn.surface);
  const SurfacePtr after = CopyRegion(restored);
  ASSERT_EQ(after->GetByteSize(), before->GetByteSize());
  // The copies are compared as one block of GetByteSize bytes, starting at the first row.
  EXPECT_EQ(
      std::memcmp(after->GetRow(0), before->GetRow(0), static_cast<size_t>(before->GetByteSize())),
      0);
}

TEST_F(FontsSubsystemTest, TheVarTagListsInstalledJapaneseFamilies) {
  Start(
      "[var name=f system=get_font][var name=m system=get_font monospace=1]"
      "[var name=v system=get_font vertical=1]");
  RunFrames(1);
  const std::vector<std::string> all = Array("f");
  const std::vector<std::string> mono = Array("m");
  EXPECT_THAT(all,
              ::testing::IsSupersetOf({"IPAGothic", "IPAゴシック", "IPAPGothic", "IPAMincho"}));
  // Families without Japanese names stay off the list, as DejaVu Sans shows.
  EXPECT_THAT(all, ::testing::Not(::testing::Contains("DejaVu Sans")));
  EXPECT_THAT(mono, ::testing::Contains("IPAGothic"));
  // The monospace list keeps IPAGothic but drops IPAPGothic.
  EXPECT_THAT(mono, ::testing::Not(::testing::Contains("IPAPGothic")));
  const std::vector<std::string> vertical = Array("v");
  EXPECT_THAT(vertical, ::testing::IsSupersetOf({"@IPAGothic", "@IPAゴシック", "@IPAPMincho"}));
  // Each vertical name starts with '@', and the list has one entry per family of the full list.
  for (const std::string& name : vertical) EXPECT_EQ(name[0], '@') << name;
  EXPECT_EQ(vertical.size(), all.size());
}

TEST_F(FontsSubsystemTest, ASubstitutedFaceIsLoggedOnceAsAWarning) {
  Start("");
  // A renderer's charset follows the game's encoding: UTF-8 here, and Shift_JIS in the last test.
  EXPECT_EQ(m_fonts->CreateRenderer()->GetCharset(), kEncodingUtf8);
  auto renderer = m_fonts->CreateRenderer();
  auto other = m_fonts->CreateRenderer();
  // A spelling no other test resolves: the catalog remembers names.
  ASSERT_FALSE(renderer->SetFont("ｍｓ　ｐ明朝", 24, false, false));
  // The second renderer asks for the same name at another size, yet the count below expects a
  // single log line naming the substitute.
  ASSERT_FALSE(other->SetFont("ｍｓ　ｐ明朝", 30, false, false));
  int lines = 0;
  for (const std::string& line : m_host->lines) {
    if (line.find("ｍｓ　ｐ明朝") != std::string::npos) {
      ++lines;
      EXPECT_NE(line.find("IPAPMincho"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(lines, 1);
}

TEST_F(FontsSubsystemTest, ShiftJisGamesNameFacesInShiftJis) {
  // Setting m_utf8 to false before Start makes the engine run as a Shift_JIS game.
  m_utf8 = false;
  Start("", 2);

  auto renderer = m_fonts->CreateRenderer();
  EXPECT_EQ(renderer->GetCharset(), kEncodingShiftJis);
  // The face name is passed as Shift_JIS bytes, as a Shift_JIS script would write it.
  const std::string face = Utf8ToShiftJis("ＭＳ　ゴシック");
  ASSERT_FALSE(renderer->SetFont(face, 24, false, false));
  // "あ" in Shift_JIS.
  EXPECT_FALSE(renderer->GetGlyph(renderer->DecodeChar("\x82\xA0"), 0xFFFFFF, 0, 0).IsEmpty());
  // The console shows the Shift_JIS name as it was written.
  int lines = 0;
  for (const std::string& line : m_host->lines) {
    if (line.find("「ＭＳ　ゴシック」") != std::string::npos &&
        line.find("「IPAGothic」") != std::string::npos) {
      ++lines;
    }
  }
  // Exactly one log line pairs the requested name with IPAGothic.
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace velmora
