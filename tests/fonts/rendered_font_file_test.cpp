// Pre-rendered font files: code ranges per version, the entry window, and
// files whose index or entries do not fit.

#include "fonts/rendered_font_file.h"

#include "font_fixture.h"
#include "rft_builder.h"

namespace velmora {
namespace {

// Each test writes its .rft files into the folder that FontFolderTest sets up and opens them
// through m_files. SetUp also empties the class-wide encoding table of CRenderedFontFile, so no
// test starts with what an earlier test left in it.
class RenderedFontFileTest : public FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    CRenderedFontFile::ClearEncodingTable();
  }

  // Opens the entry of `code` in `file` and returns its bytes. It returns "<failed>" when
  // OpenEntry returns true, which these tests treat as failure; `failed`, if given, receives that
  // result.
  std::string ReadEntry(const std::string& file, uint16_t code, bool* failed = nullptr) {
    CRenderedFontFile entry(m_files);
    const bool fail = entry.OpenEntry(file, code);
    if (failed) *failed = fail;
    if (fail) return "<failed>";
    std::string data(static_cast<size_t>(entry.GetSize()), '\0');
    // Asking for ten bytes more than the entry holds checks that Read stops at the end of the
    // entry's window and does not run into the bytes after it.
    EXPECT_EQ(entry.Read(data.data(), static_cast<int32_t>(data.size()) + 10),
              static_cast<int32_t>(data.size()));
    return data;
  }
};

// FindRftRecord gives the index slot of a code within a layout's ranges, or -1 for a code outside
// them. In kRft3Utf8, code 0 has slot 0 while 0x20 and 0xD800 have none; in kRft0, 0x8140 has no
// slot although 0x8141 has one.
TEST(RftCodeRanges, RecordNumbers) {
  struct Case {
    ERftLayout layout;
    uint16_t code;
    int64_t record;
  };
  const Case cases[] = {
      {ERftLayout::kRft3Utf8, 0x0000, 0},      {ERftLayout::kRft3Utf8, 0x0041, 33},
      {ERftLayout::kRft3Utf8, 0x0080, 95},     {ERftLayout::kRft3Utf8, 0xE000, 55263},
      {ERftLayout::kRft3Utf8, 0xFFFF, 63454},  {ERftLayout::kRft3Utf8, 0x0020, -1},
      {ERftLayout::kRft3Utf8, 0xD800, -1},     {ERftLayout::kRft0, 0x0021, 0},
      {ERftLayout::kRft0, 0x00A1, 94},         {ERftLayout::kRft0, 0x8140, -1},
      {ERftLayout::kRft0, 0x8141, 157},        {ERftLayout::kRft1, 0x8140, 157},
      {ERftLayout::kRft1, 0xE040, 157 + 7869}, {ERftLayout::kRft1, 0xF9FC, 13179},
      {ERftLayout::kRft3ShiftJis, 0x0041, 33}, {ERftLayout::kRft3ShiftJis, 0x8140, 158},
      {ERftLayout::kRft1, 0x0020, -1},         {ERftLayout::kRft1, 0xFA40, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindRftRecord(c.layout, c.code), c.record) << std::hex << c.code;
  }
  // Index record offsets as the file holds them.
  EXPECT_EQ(4 + 8 * FindRftRecord(ERftLayout::kRft3Utf8, 0x0041), 268);
  // The first slot follows the four-byte magic, so slot 95 starts at 4 + 8 * 95 = 764 and slot
  // 55263 at 4 + 8 * 55263 = 442108.
  EXPECT_EQ(4 + 8 * FindRftRecord(ERftLayout::kRft3Utf8, 0x0080), 764);
  EXPECT_EQ(4 + 8 * FindRftRecord(ERftLayout::kRft3Utf8, 0xE000), 442108);
}

// The magic sets the version, and the layout passed to BuildRft decides which codes have slots.
// "rft2" shares the kRft1 layout. An "rft3" file holds a header at code 0, and the test expects
// that header's CHARSET line to pick the UTF-8 or the Shift_JIS ranges.
TEST_F(RenderedFontFileTest, OpensEntriesOfEveryVersion) {
  WriteBytes("a_24.rft", BuildRft("rft0", ERftLayout::kRft0, {{0x41, "A0"}, {0x8141, "sp"}}));
  WriteBytes("b_24.rft", BuildRft("rft1", ERftLayout::kRft1, {{0x41, "A1"}, {0x8140, "ws"}}));
  WriteBytes("c_24.rft", BuildRft("rft2", ERftLayout::kRft1, {{0x41, "A2"}}));
  WriteBytes("d_24.rft", BuildRft("rft3", ERftLayout::kRft3Utf8,
                                  {{0, "[FONT]\nCHARSET=UTF-8\n"}, {0x3042, "a"}, {0x41, "A3"}}));
  WriteBytes("e_24.rft", BuildRft("rft3", ERftLayout::kRft3ShiftJis,
                                  {{0, "[FONT]\nCHARSET=SJIS\n"}, {0x82A0, "a"}, {0x41, "A4"}}));
  EXPECT_EQ(ReadEntry("a_24.rft", 0x41), "A0");
  EXPECT_EQ(ReadEntry("a_24.rft", 0x8141), "sp");
  EXPECT_EQ(ReadEntry("a_24.rft", 0x8140), "<failed>");  // no record in version 0
  EXPECT_EQ(ReadEntry("b_24.rft", 0x8140), "ws");
  EXPECT_EQ(ReadEntry("c_24.rft", 0x41), "A2");
  EXPECT_EQ(ReadEntry("d_24.rft", 0x3042), "a");
  EXPECT_EQ(ReadEntry("d_24.rft", 0x41), "A3");
  EXPECT_EQ(ReadEntry("e_24.rft", 0x82A0), "a");
  EXPECT_EQ(ReadEntry("e_24.rft", 0x41), "A4");
  EXPECT_EQ(ReadEntry("e_24.rft", 0x3042), "<failed>");  // outside the Shift_JIS ranges
  // The name without its extension finds the file too.
  EXPECT_EQ(ReadEntry("b_24", 0x41), "A1");

  struct Case {
    const char* file;
    int32_t version;
    bool color32;
  };
  // An "rft2" file reports version 1 with 32-bit colour. An "rft3" header without a COLOR_32 line
  // leaves IsColor32 false.
  for (const Case& c : {Case{"a_24.rft", 0, false}, Case{"b_24.rft", 1, false},
                        Case{"c_24.rft", 1, true}, Case{"d_24.rft", 3, false}}) {
    CRenderedFontFile entry(m_files);
    ASSERT_FALSE(entry.OpenEntry(c.file, 0x41)) << c.file;
    EXPECT_EQ(entry.GetVersion(), c.version) << c.file;
    EXPECT_EQ(entry.IsColor32(), c.color32) << c.file;
  }
}

// The entry of 0x41 is a ten-byte window that comes after the entry of 0x21. Positions count from
// the window's start, and Seek returns 0 even where the test expects the position to stay where it
// was.
TEST_F(RenderedFontFileTest, TheEntryWindowBehavesAsAFile) {
  WriteBytes("w.rft",
             BuildRft("rft1", ERftLayout::kRft1, {{0x21, "before"}, {0x41, "0123456789"}}));
  CRenderedFontFile entry(m_files);
  ASSERT_FALSE(entry.OpenEntry("w.rft", 0x41));
  EXPECT_EQ(entry.GetSize(), 10);
  EXPECT_EQ(entry.Tell(), 0);
  char buffer[16] = {};
  EXPECT_EQ(entry.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(entry.Seek(2, kSeekFromCurrent), 0);
  EXPECT_EQ(entry.Tell(), 6);
  // Moving outside the window from the current position does nothing.
  EXPECT_EQ(entry.Seek(-20, kSeekFromCurrent), 0);
  EXPECT_EQ(entry.Tell(), 6);
  // Three bytes before the end is position 7, so a read of 16 returns "789" and the next read
  // returns 0.
  EXPECT_EQ(entry.Seek(-3, kSeekFromEnd), 0);
  EXPECT_EQ(entry.Read(buffer, 16), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(entry.Read(buffer, 16), 0);
  // Before the window (the neighbouring entry) nothing is read.
  EXPECT_EQ(entry.Seek(-4, kSeekFromStart), 0);
  // Seeking to -4 from the start lands inside "before", and Tell reports -1 there.
  EXPECT_EQ(entry.Tell(), -1);
  EXPECT_EQ(entry.Read(buffer, 16), 0);

  // The clone reads the same ten-byte window from its start and keeps the name the entry was
  // opened with.
  const std::unique_ptr<CFile> copy = entry.Clone(true);
  EXPECT_EQ(copy->Seek(0, kSeekFromStart), 0);
  EXPECT_EQ(copy->Read(buffer, 16), 10);
  EXPECT_EQ(copy->GetName(), "w.rft");
  EXPECT_TRUE(copy->Open("w.rft"));

  EXPECT_EQ(entry.Close(), 0);
  // A second Close returns -1, and a closed entry reports no size.
  EXPECT_EQ(entry.Close(), -1);
  EXPECT_EQ(entry.GetSize(), -1);
}

// Each broken copy changes one field of the only filled slot. The offset sits at `record` and the
// size at `record` + 4, both as little-endian 32-bit words.
TEST_F(RenderedFontFileTest, FilesThatLieAboutTheirIndexOrEntriesFail) {
  std::vector<uint8_t> good = BuildRft("rft1", ERftLayout::kRft1, {{0x41, "glyph"}});
  const size_t record = 4 + 8 * static_cast<size_t>(FindRftRecord(ERftLayout::kRft1, 0x41));

  std::vector<uint8_t> pastEnd = good;
  PutUint32(pastEnd, record + 4, 6);  // one byte more than the file holds
  std::vector<uint8_t> hugeOffset = good;
  // This offset lies far past the end of the file.
  PutUint32(hugeOffset, record, 0xFFFFFFF0u);
  std::vector<uint8_t> wrapping = good;
  // This size overflows 32 bits when added to the offset.
  PutUint32(wrapping, record + 4, 0xFFFFFFFFu);
  // The file is cut right after the offset field, so the size field is missing.
  const std::vector<uint8_t> shortIndex(good.begin(),
                                        good.begin() + static_cast<std::ptrdiff_t>(record) + 4);
  std::vector<uint8_t> badMagic = good;
  // The magic becomes "rft9".
  badMagic[3] = '9';
  std::vector<uint8_t> rft3 =
      BuildRft("rft3", ERftLayout::kRft3ShiftJis, {{0, "[FONT]\n"}, {0x41, "A"}});
  PutUint32(rft3, 8, 0x7FFFFFFF);  // header entry longer than the file

  const std::pair<const char*, std::vector<uint8_t>> files[] = {
      {"past_end.rft", pastEnd},   {"huge_offset.rft", hugeOffset},
      {"wrapping.rft", wrapping},  {"short_index.rft", shortIndex},
      {"bad_magic.rft", badMagic}, {"header.rft", rft3},
      {"tiny.rft", {'r', 'f'}},    {"empty.rft", {}},
  };
  for (const auto& [name, bytes] : files) {
    WriteBytes(name, bytes);
    bool failed = false;
    ReadEntry(name, 0x41, &failed);
    EXPECT_TRUE(failed) << name;
  }
  // Starting from true proves that ReadEntry wrote false for the good file.
  bool failed = true;
  WriteBytes("good.rft", good);
  EXPECT_EQ(ReadEntry("good.rft", 0x41, &failed), "glyph");
  EXPECT_FALSE(failed);
  ReadEntry("missing.rft", 0x41, &failed);
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace velmora
