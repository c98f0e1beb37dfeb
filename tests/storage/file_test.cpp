/*
 * Exercises the plain-file side of the storage layer. It covers path splitting in CFileName, chunk
 * growth and reading in CBinaryStream, and loose-file opening by CFile and CVelmoraPackFile,
 * including case folding and a cached folder listing. It also covers Shift_JIS names turned into
 * system paths, the helpers that create, time, remove and replace files, and the mapping of
 * special-folder ids to XDG folders. Open-style calls return zero on success and nonzero on
 * failure, so ASSERT_FALSE marks an expected success. Fixture tests share StorageTest's helpers
 * and its folder m_dir, and a folder listing stays cached until ClearPackCache runs.
 */
#include "storage/file.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "storage/binary_stream.h"
#include "storage/file_name.h"
#include "storage/file_system.h"
#include "storage/velmora_pack_file.h"
#include "storage_fixture.h"

namespace velmora {
namespace {

// The last backslash splits directory from name, and the last dot in the name splits stem from
// extension. For "a\\b.tar.gz" the backslash at index 1 gives directory "a" and name "b.tar.gz",
// whose last dot gives stem "b.tar" and extension "gz". For "dir\\" the name is empty, so stem and
// extension are empty and the path without extension keeps the trailing separator.
TEST(FileName, SplitsFromTheRight) {
  struct Case {
    const char* path;
    const char* directory;
    const char* directory_with_separator;
    const char* stem;
    const char* extension;
    const char* without_extension;
  };
  const Case cases[] = {
      {"C:\\game\\data\\bg01.png", "C:\\game\\data", "C:\\game\\data\\", "bg01", "png",
       "C:\\game\\data\\bg01"},
      {"readme", "", "", "readme", "", "readme"},
      {"dir.d\\file", "dir.d", "dir.d\\", "file", "", "dir.d\\file"},
      {"a\\b.tar.gz", "a", "a\\", "b.tar", "gz", "a\\b.tar"},
      {"x/y.txt", "", "", "x/y", "txt", "x/y"},  // slashes are not separators
      {"dir\\", "dir", "dir\\", "", "", "dir\\"},
      // Shift_JIS: the trail byte 0x5C of "表" is not a separator.
      {"\x95\x5C\\\x95\x5C.txt", "\x95\x5C", "\x95\x5C\\", "\x95\x5C", "txt", "\x95\x5C\\\x95\x5C"},
  };
  for (const Case& c : cases) {
    // Constructing with Shift_JIS is what makes the last case read the 0x5C trail byte as part of
    // a two-byte character instead of as a backslash.
    const CFileName name(c.path, kEncodingShiftJis);
    EXPECT_EQ(name.GetDirectory(), c.directory) << c.path;
    EXPECT_EQ(name.GetDirectoryWithSeparator(), c.directory_with_separator) << c.path;
    EXPECT_EQ(name.GetStem(), c.stem) << c.path;
    EXPECT_EQ(name.GetExtension(), c.extension) << c.path;
    EXPECT_EQ(name.GetPathWithoutExtension(), c.without_extension) << c.path;
  }
}

// One large write yields a single chunk of exactly that length, while small writes go into chunks
// of growing size. Here 2000 bytes are spread over a 1024-byte chunk and a 2048-byte one, so the
// second has only 976 bytes in use. GetMemory joins just the used bytes, in write order, into one
// 2000-byte block.
TEST(BinaryStream, ChunksGrowAndReadsAreAllOrNothing) {
  CBinaryStream one;
  const std::vector<uint8_t> big = Pattern(3000);
  one.Write(big.data(), 3000);
  ASSERT_EQ(one.GetChunks().size(), 1u);
  EXPECT_EQ(one.GetChunks()[0]->GetLength(), 3000);

  CBinaryStream many;
  std::vector<uint8_t> expected;
  for (int i = 0; i < 200; ++i) {
    const std::vector<uint8_t> piece = Pattern(10, static_cast<uint8_t>(i));
    many.Write(piece.data(), 10);
    expected.insert(expected.end(), piece.begin(), piece.end());
  }
  ASSERT_EQ(many.GetChunks().size(), 2u);
  EXPECT_EQ(many.GetChunks()[0]->GetLength(), 1024);
  EXPECT_EQ(many.GetChunks()[1]->GetLength(), 2048);
  MemoryPtr memory = many.GetMemory();
  ASSERT_TRUE(memory);
  ASSERT_EQ(memory->GetLength(), 2000);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), memory->GetData()));

  // Reads are all or nothing: 11 bytes from 1990 would pass the 2000-byte end, so the read fails
  // and the position stays put, while 10 bytes fit exactly and move it to 2000.
  CBinaryStream reader;
  reader.Attach(memory);
  uint8_t buffer[16];
  ASSERT_TRUE(reader.SetPosition(1990));
  EXPECT_FALSE(reader.Read(buffer, 11));
  EXPECT_EQ(reader.GetPosition(), 1990);
  EXPECT_TRUE(reader.Read(buffer, 10));
  EXPECT_EQ(reader.GetPosition(), 2000);

  // A stream with nothing written gives a null memory pointer rather than an empty block.
  EXPECT_EQ(CBinaryStream().GetMemory(), nullptr);
}

class FileTest : public StorageTest {};

TEST_F(FileTest, OpenReadSeekTellAndSize) {
  WriteFile("dir/plain.bin", Pattern(100));
  CFile file;
  // A missing name and a folder both fail with a nonzero result; GetName then reports the name
  // exactly as it was passed.
  EXPECT_TRUE(file.Open("dir\\missing.bin"));
  EXPECT_TRUE(file.Open("dir"));  // a folder is not a file
  ASSERT_FALSE(file.Open("dir\\plain.bin"));
  EXPECT_EQ(file.GetName(), "dir\\plain.bin");
  // Tell still reads 10 after GetSize, so asking the size does not move the position.
  EXPECT_EQ(file.Seek(10, kSeekFromStart), 0);
  EXPECT_EQ(file.GetSize(), 100);
  EXPECT_EQ(file.Tell(), 10);
  uint8_t bytes[5];
  EXPECT_EQ(file.Read(bytes, 5), 5);
  EXPECT_EQ(bytes[0], Pattern(100)[10]);
  // Seeking -1 from the end of the 100-byte file lands on 99.
  EXPECT_EQ(file.Seek(-1, kSeekFromEnd), 0);
  EXPECT_EQ(file.Tell(), 99);
  // Close returns 0 and clears the name; closing a handle that is already closed returns -1.
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(file.GetName(), "");
  EXPECT_EQ(file.Close(), -1);
}

// A request whose letter case differs from the name on disk still opens the file. The cache must
// be cleared after the second file is written, or the cached listing of Data/BG would not contain
// it. The .jpg request fails because case folding does not bridge different letters.
TEST_F(FileTest, LooseFilesAreFoundIgnoringCase) {
  WriteFile("Data/BG/Title.PNG", Bytes("title"));
  CVelmoraPackFile file;
  ASSERT_FALSE(file.Open("data\\bg\\title.png"));
  EXPECT_EQ(file.GetSize(), 5);
  // The exact spelling wins over a case-folded one.
  WriteFile("Data/BG/title.png", Bytes("lower"));
  ClearPackCache();
  ASSERT_FALSE(file.Open("Data/BG/title.png"));
  EXPECT_EQ(file.GetSize(), 5 /* "lower" */);
  ASSERT_FALSE(file.Open("data/bg/TITLE.PNG"));
  EXPECT_TRUE(file.Open("data/bg/title.jpg"));
}

// The listing of "se" is taken at the first case-folded lookup and reused afterwards. So B.wav,
// written later, stays invisible to the folded name "b.wav" until the cache is cleared, while its
// exact spelling opens straight from disk.
TEST_F(FileTest, FolderListingIsKeptUntilTheCacheIsCleared) {
  WriteFile("se/A.wav", Bytes("a"));
  CFile file;
  ASSERT_FALSE(file.Open("se/a.wav"));
  WriteFile("se/B.wav", Bytes("b"));
  EXPECT_TRUE(file.Open("se/b.wav"));   // the listing of "se" is the old one
  EXPECT_FALSE(file.Open("se/B.wav"));  // exact names never need it
  ClearPackCache();
  EXPECT_FALSE(file.Open("se/b.wav"));
}

// After SetEncoding, a name is first tried converted to UTF-8 and then as its raw bytes, which is
// why both the UTF-8 file and the raw-byte file open. ToSystemPaths shows those two candidates in
// that order, under m_dir and with slashes. A UTF-8 name has a single candidate, and a leading
// backslash makes it absolute instead of placing it under m_dir.
TEST_F(FileTest, ShiftJisNamesBecomeUtf8AndRawBytesAreTried) {
  // "表.txt" in Shift_JIS, whose trail byte is 0x5C.
  const std::string sjis = "\x95\x5C.txt";
  WriteFile("dir/\xE8\xA1\xA8.txt", Bytes("utf8"));
  CFile file;
  file.SetEncoding(kEncodingShiftJis);
  ASSERT_FALSE(file.Open("dir\\" + sjis));
  EXPECT_EQ(file.GetSize(), 4);
  // A file whose name is stored as raw Shift_JIS bytes.
  WriteFile("raw/" + sjis, Bytes("raw bytes"));
  ASSERT_FALSE(file.Open("raw\\" + sjis));
  EXPECT_EQ(file.GetSize(), 9);

  const std::vector<std::string> paths = ToSystemPaths("a\\" + sjis, kEncodingShiftJis);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], m_dir.string() + "/a/\xE8\xA1\xA8.txt");
  EXPECT_EQ(paths[1], m_dir.string() + "/a/" + sjis);
  EXPECT_EQ(ToSystemPaths("\\abs\\x", kEncodingUtf8), std::vector<std::string>{"/abs/x"});
}

// CreateFileForWriting accepts either separator, creates missing folders, returns 0 and hands back
// an open stdio stream that the caller must close.
TEST_F(FileTest, CreateFileForWritingMakesFolders) {
  std::FILE* stream = nullptr;
  ASSERT_FALSE(CreateFileForWriting("save\\slot/one.dat", &stream, kEncodingUtf8));
  ASSERT_NE(stream, nullptr);
  std::fputs("data", stream);
  std::fclose(stream);
  CFile file;
  ASSERT_FALSE(file.Open("save\\slot\\one.dat"));
  EXPECT_EQ(file.GetSize(), 4);
  file.Close();

  std::tm when{};
  // A nonzero result means the file's time was found and written into the tm; tm_year counts years
  // since 1900.
  EXPECT_NE(GetFileModificationTime("save\\slot\\one.dat", &when, kEncodingUtf8), 0);
  EXPECT_GE(when.tm_year, 120);
  // A missing file gives 0, and a null tm pointer is accepted.
  EXPECT_EQ(GetFileModificationTime("save\\none.dat", nullptr, kEncodingUtf8), 0);

  // Removing succeeds once with 0; the second call finds nothing and returns -1.
  EXPECT_EQ(RemoveFile("save\\slot\\one.dat", kEncodingUtf8), 0);
  EXPECT_EQ(RemoveFile("save\\slot\\one.dat", kEncodingUtf8), -1);
  WriteFile("blocker", Bytes("file"));
  // A plain file stands where the folder "blocker" would have to be created, so the call fails; it
  // accepts a null stream pointer.
  EXPECT_TRUE(CreateFileForWriting("blocker\\x.dat", nullptr, kEncodingUtf8));
}

// Writing twice to the same name replaces the contents. Afterwards the folder holds exactly one
// file, sized like the second write.
TEST_F(FileTest, WriteFileReplacingLeavesNoTemporaryFile) {
  const std::vector<uint8_t> first = Bytes("first");
  const std::vector<uint8_t> second = Bytes("second!");
  ASSERT_FALSE(WriteFileReplacing("out\\f.bin", first.data(), first.size(), kEncodingUtf8));
  ASSERT_FALSE(WriteFileReplacing("out\\f.bin", second.data(), second.size(), kEncodingUtf8));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir / "out")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
  EXPECT_EQ(std::filesystem::file_size(m_dir / "out/f.bin"), second.size());
}

// GetExecutablePath gives an absolute path to the running test binary.
TEST(FileSystem, ExecutablePathIsThisProgram) {
  const std::string path = GetExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_NE(path.find("storage_tests"), std::string::npos);
}

TEST(FileSystem, SpecialFoldersMapToXdgFolders) {
  const char* old_home = std::getenv("HOME");
  // The value is copied because setenv can invalidate the pointer that getenv returned.
  const std::string saved_home = old_home ? old_home : "";
  setenv("HOME", "/home/tester", 1);
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  setenv("XDG_CACHE_HOME", "relative/ignored", 1);
  setenv("XDG_CONFIG_HOME", "/nonexistent-config", 1);
  // A relative XDG_CACHE_HOME is ignored, so the cache folder falls back to HOME/.cache. The
  // create flag 0x8000 is masked off, and ids with no mapping, including an unknown one, give an
  // empty string.
  const std::pair<int32_t, const char*> cases[] = {
      {kCsidlAppData, "/xdg/data"},
      {kCsidlLocalAppData | 0x8000, "/xdg/data"},  // CSIDL_FLAG_CREATE is ignored
      {kCsidlPersonal, "/home/tester/Documents"},
      {kCsidlDesktopDirectory, "/home/tester/Desktop"},
      {kCsidlInternetCache, "/home/tester/.cache"},
      {kCsidlFonts, "/xdg/data/fonts"},
      {kCsidlProfile, "/home/tester"},
      {kCsidlWindows, ""},
      {kCsidlSystem, ""},
      {0x7F, ""},
  };
  for (const auto& [csidl, expected] : cases) {
    EXPECT_EQ(GetSpecialFolderPath(csidl), expected) << csidl;
  }
  // The environment is put back so that later tests see the original folders.
  setenv("HOME", saved_home.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CACHE_HOME");
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace velmora
