/*
 * Exercises the pack layer. CPackWriter builds packs in versions 0 through 9, some of them
 * scrambled with a key, and ReadPackIndex validates and indexes them. CVelmoraPackFile resolves a
 * name in order: magic-path keys, then loose files, then the root pack with its numbered patches,
 * then a pack named after a leading folder of the name. Loaded indexes, refused packs and names
 * found missing are remembered until ClearPackCache runs. Refused packs are reported once each
 * through the pack message handler.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "storage/file_factory.h"
#include "storage/file_system.h"
#include "storage/pack_index.h"
#include "storage/pack_messages.h"
#include "storage/velmora_pack_file.h"
#include "storage_fixture.h"

namespace velmora {
namespace {

// Reads everything from an open handle.
std::vector<uint8_t> ReadAll(CFile& file) {
  // A closed handle reports size -1, which is clamped to 0; the buffer is then cut to the count
  // actually read.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max(file.GetSize(), 0)));
  const int32_t read = file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max(read, 0)));
  return bytes;
}

// Opens a name through full resolution and returns its bytes; nullopt when
// the open fails.
std::optional<std::vector<uint8_t>> OpenAndRead(std::string_view name) {
  CVelmoraPackFile file;
  // Open returns nonzero on failure, which is mapped to nullopt so it differs from an empty entry.
  if (file.Open(name)) return std::nullopt;
  return ReadAll(file);
}

// Entries are added in the listed order; the seek test relies on a later entry sitting after
// earlier ones in the pack.
CPackWriter MakePack(int version,
                     std::initializer_list<std::pair<std::string, std::vector<uint8_t>>> entries) {
  CPackWriter writer(version);
  for (const auto& [name, bytes] : entries) writer.Add(name, bytes);
  return writer;
}

class PackTest : public StorageTest {};

class PackVersionTest : public StorageTest, public ::testing::WithParamInterface<int> {};

// A slash in a request matches a backslash in the stored name, an empty entry reads back as an
// empty vector, and the name with trail byte 0x5C is matched whole. ListEntries returns 0 on
// success with the stored names. The index's m_encrypted follows IsPackScrambled for the version,
// and each entry's m_path names the pack that holds it.
TEST_P(PackVersionTest, RoundTripsEveryEntry) {
  const int version = GetParam();
  CPackWriter writer(version);
  writer.Add("a.txt", Bytes("alpha"));
  writer.Add("bg\\b01.png", Pattern(1000, 3));
  writer.Add("empty", {});
  writer.Add("\x95\x5C.txt", Bytes("sjis name"));  // trail byte 0x5C
  WritePack("root.pfs", writer);
  SetRootPackPath("root.pfs");

  EXPECT_EQ(OpenAndRead("a.txt"), Bytes("alpha"));
  EXPECT_EQ(OpenAndRead("bg/b01.png"), Pattern(1000, 3));
  EXPECT_EQ(OpenAndRead("empty"), std::vector<uint8_t>());
  EXPECT_EQ(OpenAndRead("\x95\x5C.txt"), Bytes("sjis name"));
  EXPECT_FALSE(OpenAndRead("missing.txt"));

  CPackFile lister;
  std::vector<std::string> names;
  ASSERT_FALSE(lister.ListEntries("root.pfs", names));
  std::vector<std::string> expected = {"a.txt", "bg\\b01.png", "empty", "\x95\x5C.txt"};
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);

  CPackFile::PackFileInfoPtr index = lister.GetPackIndex("root.pfs");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->m_encrypted, IsPackScrambled(version));
  EXPECT_EQ(index->m_entries.at("a.txt").m_path, "root.pfs");
}

// With raw reading on, bytes come back as stored, so they differ from the plain pattern exactly
// when the version scrambles.
TEST_P(PackVersionTest, ScrambledBytesAreStoredScrambledAndRawReadKeepsThem) {
  const int version = GetParam();
  WritePack("root.pfs", MakePack(version, {{"x.bin", Pattern(64)}}));
  SetRootPackPath("root.pfs");
  CVelmoraPackFile file;
  ASSERT_FALSE(file.Open("x.bin"));
  file.SetRawRead(true);
  const std::vector<uint8_t> raw = ReadAll(file);
  EXPECT_EQ(raw != Pattern(64), IsPackScrambled(version));
}

// Range(0, 10) runs both tests above once for each version from 0 to 9.
INSTANTIATE_TEST_SUITE_P(AllVersions, PackVersionTest, ::testing::Range(0, 10));

// Reads starting mid-entry must still descramble correctly, so the key has to line up with the
// read position rather than restart at each read. Three bytes from 0, then 25 from 17, leave Tell
// at 42. Seeking -5 from the end of 100 bytes lands on 95, where a 50-byte read returns only 5 and
// the next read returns 0.
TEST_F(PackTest, EncryptedEntryReadInPiecesMatchesWholeRead) {
  const std::vector<uint8_t> data = Pattern(100, 11);
  WritePack("root.pfs", MakePack(9, {{"e.bin", data}}));
  SetRootPackPath("root.pfs");
  CVelmoraPackFile file;
  ASSERT_FALSE(file.Open("e.bin"));
  uint8_t head[3];
  ASSERT_EQ(file.Read(head, 3), 3);
  EXPECT_TRUE(std::equal(head, head + 3, data.begin()));
  ASSERT_EQ(file.Seek(17, kSeekFromStart), 0);
  uint8_t piece[25];
  ASSERT_EQ(file.Read(piece, 25), 25);
  EXPECT_TRUE(std::equal(piece, piece + 25, data.begin() + 17));
  EXPECT_EQ(file.Tell(), 42);
  // A read is cut at the entry's end.
  ASSERT_EQ(file.Seek(-5, kSeekFromEnd), 0);
  uint8_t tail[50];
  ASSERT_EQ(file.Read(tail, 50), 5);
  EXPECT_TRUE(std::equal(tail, tail + 5, data.end() - 5));
  EXPECT_EQ(file.Read(tail, 1), 0);
}

TEST_F(PackTest, SeekAndTellStayInsideTheEntry) {
  // The entry sits after another one, so its offset in the pack is not 0.
  WritePack("root.pfs", MakePack(2, {{"first", Pattern(50)}, {"second", Pattern(30, 1)}}));
  SetRootPackPath("root.pfs");
  CVelmoraPackFile file;
  ASSERT_FALSE(file.Open("second"));
  EXPECT_EQ(file.Tell(), 0);
  EXPECT_EQ(file.GetSize(), 30);
  // From the current position, a target before the entry is refused without moving.
  EXPECT_EQ(file.Seek(-1, kSeekFromCurrent), 0);
  EXPECT_EQ(file.Tell(), 0);
  // From position 0, a seek of 31 would pass the 30-byte end and is refused; 30 lands exactly on
  // the end and is accepted.
  EXPECT_EQ(file.Seek(31, kSeekFromCurrent), 0);
  EXPECT_EQ(file.Tell(), 0);
  EXPECT_EQ(file.Seek(30, kSeekFromCurrent), 0);
  EXPECT_EQ(file.Tell(), 30);
  // -10 from the end of 30 bytes gives 20.
  EXPECT_EQ(file.Seek(-10, kSeekFromEnd), 0);
  EXPECT_EQ(file.Tell(), 20);
  // From the start, a position past the entry is accepted, and Tell says -1.
  EXPECT_EQ(file.Seek(40, kSeekFromStart), 0);
  EXPECT_EQ(file.Tell(), -1);
  uint8_t byte = 0;
  EXPECT_EQ(file.Read(&byte, 1), 0);
  // GetSize does not move the position.
  EXPECT_EQ(file.Seek(5, kSeekFromStart), 0);
  EXPECT_EQ(file.GetSize(), 30);
  EXPECT_EQ(file.Tell(), 5);
}

// A handle that was never opened gives -1 from Seek, Tell, GetSize and Close, 0 from Read, and an
// empty pack path.
TEST_F(PackTest, ClosedHandleAnswersWithoutTouchingAnything) {
  CVelmoraPackFile file;
  uint8_t byte = 0;
  EXPECT_EQ(file.Read(&byte, 1), 0);
  EXPECT_EQ(file.Seek(0, kSeekFromStart), -1);
  EXPECT_EQ(file.Tell(), -1);
  EXPECT_EQ(file.GetSize(), -1);
  EXPECT_EQ(file.Close(), -1);
  EXPECT_EQ(file.GetPackPath(), "");
}

// Loose files are tried before the root pack. The empty pack path shows the bytes came from disk,
// and GetName reports the name with backslashes.
TEST_F(PackTest, LooseFileWinsOverRootPackEntry) {
  WritePack("root.pfs", MakePack(6, {{"sys\\config.txt", Bytes("packed")}}));
  WriteFile("sys/config.txt", Bytes("loose"));
  SetRootPackPath("root.pfs");
  CVelmoraPackFile file;
  ASSERT_FALSE(file.Open("sys/config.txt"));
  EXPECT_EQ(ReadAll(file), Bytes("loose"));
  EXPECT_EQ(file.GetPackPath(), "");
  EXPECT_EQ(file.GetName(), "sys\\config.txt");
}

// Unlike loose files, pack entries match case exactly; mixed separators are turned into
// backslashes before the lookup.
TEST_F(PackTest, EntryNamesMatchExactlyAndSlashesAreNormalised) {
  WritePack("root.pfs", MakePack(8, {{"BG\\a\\b.png", Bytes("upper")}}));
  SetRootPackPath("root.pfs");
  EXPECT_EQ(OpenAndRead("BG/a\\b.png"), Bytes("upper"));
  EXPECT_FALSE(OpenAndRead("bg\\a\\b.png"));
  CVelmoraPackFile file;
  ASSERT_FALSE(file.Open("BG/a/b.png"));
  EXPECT_EQ(file.GetName(), "BG\\a\\b.png");
  EXPECT_EQ(file.GetPackPath(), "root.pfs");
}

// A root pack that cannot be loaded is dropped, so GetRootPackPath becomes empty and later lookups
// skip it.
TEST_F(PackTest, UnloadableRootPackIsNotTriedAgain) {
  WriteFile("root.pfs", Bytes("not a pack"));
  SetRootPackPath("root.pfs");
  EXPECT_FALSE(OpenAndRead("a.txt"));
  EXPECT_EQ(GetRootPackPath(), "");
}

// Patches named root.pfs.NNN are read in number order, each overriding earlier ones, and missing
// numbers are skipped. So a.png, present in the base, .001 and .003, comes from .003. b.png,
// present in the base and .001, comes from .001, and c.png only from the base. Each patch is built
// with its own version and descrambled by its own rule.
TEST_F(PackTest, PatchesOverrideInNumberOrderWithTheirOwnScrambling) {
  // A gap at .000 and .002; .001 scrambled, .003 plain, the pack masked.
  WritePack("root.pfs", MakePack(7, {{"a.png", Bytes("base")},
                                     {"b.png", Bytes("base b")},
                                     {"c.png", Bytes("base c")}}));
  WritePack("root.pfs.001",
            MakePack(9, {{"a.png", Bytes("patch 1")}, {"b.png", Bytes("patch 1 b")}}));
  WritePack("root.pfs.003",
            MakePack(2, {{"a.png", Bytes("patch 3")}, {"new.png", Bytes("added")}}));
  SetRootPackPath("root.pfs");

  EXPECT_EQ(OpenAndRead("a.png"), Bytes("patch 3"));
  EXPECT_EQ(OpenAndRead("b.png"), Bytes("patch 1 b"));
  EXPECT_EQ(OpenAndRead("c.png"), Bytes("base c"));
  EXPECT_EQ(OpenAndRead("new.png"), Bytes("added"));

  CVelmoraPackFile file;
  ASSERT_FALSE(file.Open("b.png"));
  EXPECT_EQ(file.GetPackPath(), "root.pfs.001");
  EXPECT_EQ(file.GetEntry().m_path, "root.pfs.001");
}

// A leading folder of the name selects a pack, named either with ".pfs" (bgm.pfs) or without an
// extension (data/voice). A directory pack's numbered patches add entries as well.
TEST_F(PackTest, DirectoryPacksServeNamesUnderTheirFolder) {
  WritePack("bgm.pfs", MakePack(5, {{"title.ogg", Bytes("music")}}));
  WritePack("data/voice", MakePack(0, {{"ch1\\v001.ogg", Bytes("voice")}}));
  WritePack("data/voice.001", MakePack(4, {{"ch1\\v002.ogg", Bytes("patched")}}));
  EXPECT_EQ(OpenAndRead("bgm/title.ogg"), Bytes("music"));
  EXPECT_EQ(OpenAndRead("data\\voice\\ch1\\v001.ogg"), Bytes("voice"));
  EXPECT_EQ(OpenAndRead("data/voice/ch1/v002.ogg"), Bytes("patched"));
  EXPECT_FALSE(OpenAndRead("bgm/missing.ogg"));
  // A name without a separator never reaches the directory packs.
  EXPECT_FALSE(OpenAndRead("title.ogg"));
}

// After the failed lookup the name stays in the missing set, so the pack that appears later is not
// consulted for it. other.wav was never looked up, so the new pack serves it.
TEST_F(PackTest, MissingNameFailsAgainUntilTheCacheIsCleared) {
  EXPECT_FALSE(OpenAndRead("se/click.wav"));
  // The pack appears afterwards: the name is still in the missing set.
  WritePack("se.pfs", MakePack(1, {{"click.wav", Bytes("click")}, {"other.wav", Bytes("o")}}));
  EXPECT_EQ(OpenAndRead("se/other.wav"), Bytes("o"));
  EXPECT_FALSE(OpenAndRead("se/click.wav"));
  // A loose file is still found, as loose files come first.
  WriteFile("se/click.wav", Bytes("loose"));
  // Loose files are checked before the missing set.
  EXPECT_EQ(OpenAndRead("se/click.wav"), Bytes("loose"));
  std::filesystem::remove(m_dir / "se/click.wav");
  ClearPackCache();
  EXPECT_EQ(OpenAndRead("se/click.wav"), Bytes("click"));
}

// The fake executable starts with "MZ" and has a zero field at offset 28, and BuildAppended puts
// the pack after it for each tested version. In the second part the pack is built for base 200 and
// placed right after the 200-byte image. Setting offset 28's low byte to 200 (the rest stay zero)
// points the reader straight at the pack.
TEST_F(PackTest, PackAppendedToAnExecutable) {
  std::vector<uint8_t> executable = Pattern(200);
  executable[0] = 'M';
  executable[1] = 'Z';
  std::fill(executable.begin() + 28, executable.begin() + 32, 0);
  for (int version : {0, 6, 9}) {
    SCOPED_TRACE(version);
    CPackWriter writer = MakePack(version, {{"start.iet", Bytes("[s]")}, {"x", Pattern(33)}});
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_FALSE(writer.BuildAppended(executable, bytes, error)) << error;
    const std::string name = "game" + std::to_string(version) + ".exe";
    WriteFile(name, bytes);
    SetRootPackPath(name);
    EXPECT_EQ(OpenAndRead("start.iet"), Bytes("[s]"));
    EXPECT_EQ(OpenAndRead("x"), Pattern(33));
  }
  // The field at offset 28 gives the archive base directly.
  std::vector<uint8_t> pack;
  std::string error;
  ASSERT_FALSE(MakePack(0, {{"y", Bytes("why")}}).Build(pack, error, 200));
  std::vector<uint8_t> direct = executable;
  direct[28] = 200;
  direct.insert(direct.end(), pack.begin(), pack.end());
  WriteFile("direct.exe", direct);
  SetRootPackPath("direct.exe");
  EXPECT_EQ(OpenAndRead("y"), Bytes("why"));
}

// The key "data" is replaced by "assets", so the literal data/x.png is never read. Either
// separator may follow the key, and GetName shows the replaced path with backslashes.
TEST_F(PackTest, MagicPathsReplaceTheirKey) {
  WriteFile("assets/x.png", Bytes("x"));
  WriteFile("data/x.png", Bytes("literal"));
  SetMagicPath("data", "assets");
  EXPECT_EQ(OpenAndRead(":data/x.png"), Bytes("x"));
  EXPECT_EQ(OpenAndRead(":data\\x.png"), Bytes("x"));
  CVelmoraPackFile file;
  ASSERT_FALSE(file.Open(":data/x.png"));
  EXPECT_EQ(file.GetName(), "assets\\x.png");
  // Unknown or empty keys fail without trying the literal name.
  for (const char* name : {":other/x.png", ":/x.png", ":", ":\\data"}) {
    EXPECT_FALSE(OpenAndRead(name)) << name;
  }
  // Once the mapping is cleared, the key no longer resolves and the name fails.
  ClearMagicPaths();
  EXPECT_FALSE(OpenAndRead(":data/x.png"));
}

// Each factory returns a closed handle of its own class, and only the pack-aware class resolves
// magic keys.
TEST_F(PackTest, FactoriesMakeClosedHandlesOfTheirClass) {
  WriteFile("f.txt", Bytes("f"));
  SetMagicPath("m", ".");
  CFileFactory plain;
  CVelmoraPackFileFactory packed;
  std::shared_ptr<CFile> a = plain.Create();
  std::shared_ptr<CFile> b = packed.Create();
  EXPECT_FALSE(a->IsOpen());
  EXPECT_TRUE(a->Open(":m/f.txt"));  // a plain file knows no magic paths
  EXPECT_FALSE(b->Open(":m/f.txt"));
  // A clone with state shares the stream; the stream outlives the source.
  std::unique_ptr<CFile> clone = b->Clone(true);
  b.reset();
  EXPECT_EQ(ReadAll(*clone), Bytes("f"));
  EXPECT_FALSE(clone->Clone(false)->IsOpen());
}

// Three readers each open a root-pack entry and a directory-pack entry 100 times while another
// thread clears the cache without pause. Any wrong or missing content counts in bad, so an open
// needs its index to stay alive through a concurrent clear.
TEST_F(PackTest, HandlesKeepTheirIndexWhileTheCacheIsClearedOnAnotherThread) {
  WritePack("root.pfs", MakePack(9, {{"a.bin", Pattern(300, 1)}}));
  WritePack("dir.pfs", MakePack(5, {{"b.bin", Pattern(200, 2)}}));
  SetRootPackPath("root.pfs");
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        if (OpenAndRead("a.bin") != Pattern(300, 1)) ++bad;
        if (OpenAndRead("dir/b.bin") != Pattern(200, 2)) ++bad;
      }
    });
  }
  std::thread clearer([&] {
    while (!stop) ClearPackCache();
  });
  for (std::thread& reader : readers) reader.join();
  stop = true;
  clearer.join();
  EXPECT_EQ(bad, 0);
}

// ApplyPackKey must equal XOR with key[(position + i) % 20] for every byte. The positions and
// lengths straddle multiples of 20 and the length 160 so that any word-sized shortcut meets
// misaligned starts and tails.
TEST(PackFormat, WordWiseKeyMatchesTheBytewiseRule) {
  PackKey key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(0xA5 ^ (i * 29));
  for (uint64_t position : {0u, 1u, 19u, 20u, 37u, 1000003u}) {
    for (size_t length : {0u, 1u, 39u, 159u, 160u, 161u, 1000u}) {
      std::vector<uint8_t> bytes = Pattern(length, 5);
      std::vector<uint8_t> expected = bytes;
      for (size_t i = 0; i < length; ++i) expected[i] ^= key[(position + i) % 20];
      ApplyPackKey(bytes.data(), bytes.size(), key, position);
      EXPECT_EQ(bytes, expected) << position << " " << length;
    }
  }
}

struct BadPackCase {
  const char* label;
  std::vector<uint8_t> bytes;
  const char* fault;  // part of the message
};

// Overwrites bytes from offset at, first growing the buffer with zero bytes when the patch would
// run past its end.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with) {
  if (bytes.size() < at + with.size()) bytes.resize(at + with.size());
  std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

// Build returns nonzero on failure; the failure is reported and whatever bytes were produced are
// still returned.
std::vector<uint8_t> Built(const CPackWriter& writer) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(writer.Build(bytes, error)) << error;
  return bytes;
}

// ReadPackIndex must refuse each case, and its error must contain the case's fault text; an empty
// fault only checks the refusal. The v0 cases patch a 4-byte count at offset 3 and a table from
// offset 7, whose 260-byte name is followed by offset and size fields. The v2 cases patch fields
// at 3, 7 and 11. The MZ cases set the little-endian field at 28 to zero or to 0x10000000.
TEST(PackIndex, BadPacksAreRejectedWithAFault) {
  const std::vector<uint8_t> v0 = Built(MakePack(0, {{"a", Pattern(10)}}));
  const std::vector<uint8_t> v2 = Built(MakePack(2, {{"a", Pattern(10)}}));
  const std::vector<uint8_t> v6 = Built(MakePack(6, {{"a", Pattern(10)}}));
  std::vector<uint8_t> v0_unterminated = v0;
  // Filling the 260-byte name field with 'x' leaves it without a terminating NUL.
  std::fill(v0_unterminated.begin() + 7, v0_unterminated.begin() + 7 + 260, 'x');
  const std::vector<BadPackCase> cases = {
      {"empty", {}, "too short"},
      {"MX", Bytes("MXpf0"), "magic"},
      {"pfA", Bytes(std::string_view("pfA\0\0\0\0", 7)), "version"},
      {"xy", Bytes(std::string_view("xy0\0\0\0\0", 7)), "magic"},
      {"header cut", Bytes("pf0\1"), "truncated"},
      {"v0 count too big", Patched(v0, 3, {0xFF, 0xFF, 0xFF, 0x7F}), "exceeds"},
      {"v0 truncated table", std::vector<uint8_t>(v0.begin(), v0.begin() + 100), "exceeds"},
      {"v0 name without NUL", v0_unterminated, "terminated"},
      {"v0 offset outside", Patched(v0, 7 + 260, {0xF0, 0xFF, 0, 0}), "outside"},
      {"v0 size outside", Patched(v0, 7 + 264, {11, 0, 0, 0}), "outside"},
      {"v2 block too big", Patched(v2, 3, {0xFF, 0xFF, 0, 0}), "exceeds"},
      {"v2 count too big", Patched(v2, 7, {0xFF, 0xFF, 0xFF, 0xFF}), "count"},
      {"v2 name too long", Patched(v2, 11, {0xFF, 0xFF, 0, 0}), "truncated"},
      {"v2 data cut", std::vector<uint8_t>(v2.begin(), v2.end() - 1), "outside"},
      {"v6 data cut", std::vector<uint8_t>(v6.begin(), v6.end() - 1), "outside"},
      {"v6 trailer broken", Patched(v6, v6.size() - 14, {0xFF, 0xFF, 0xFF, 0x7F}), ""},
      {"MZ without base", Patched(Bytes("MZ"), 28, {0, 0, 0, 0}), "magic"},
      {"MZ base outside", Patched(Bytes("MZ"), 28, {0, 0, 0, 0x10}), "outside"},
  };
  for (const BadPackCase& c : cases) {
    CMemoryPackSource source(c.bytes.data(), c.bytes.size());
    std::string error;
    EXPECT_FALSE(ReadPackIndex(source, "p.pfs", &error)) << c.label;
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.label << ": " << error;
  }
}

// Collects the pack layer's messages while it lives.
class CPackMessages {
 public:
  // Installs a handler that records each message as text and then runs the optional callback,
  // keeping the previous handler so it can be restored.
  explicit CPackMessages(std::function<void()> also = nullptr) {
    m_previous = SetPackMessageHandler([this, also](const TPackMessage& message) {
      lines.push_back(message.ToText());
      if (also) also();
    });
  }
  // Restoring the previous handler keeps messages from later tests out of this destroyed object.
  ~CPackMessages() { SetPackMessageHandler(m_previous); }
  std::vector<std::string> lines;

 private:
  PackMessageHandler m_previous;
};

// Three packs are refused, each giving exactly one message. The patch .001, cut short by 4 bytes,
// is refused whole, so a.png comes from the base and c.png is missing. The empty .003 and
// data.pfs, with its bad version byte, are refused too. "notes" and the bgm folder are tried as
// directory packs without a message. Each message also opens b.png, which works only because the
// handler runs outside the archive lock.
TEST_F(PackTest, RefusedPacksAreNamedWithTheirFaultOnceAndStayRefusedWhole) {
  WritePack("root.pfs", MakePack(6, {{"a.png", Bytes("base")}, {"b.png", Bytes("base b")}}));
  // A patch cut short: its index is whole but its last entry runs past the
  // end. Its other entry is good, but the patch is refused whole.
  std::vector<uint8_t> patch;
  std::string error;
  ASSERT_FALSE(MakePack(9, {{"a.png", Bytes("patched")}, {"c.png", Bytes("new entry")}})
                   .Build(patch, error));
  // Dropping the last 4 bytes makes the final entry, c.png, run past the end while the index stays
  // whole.
  patch.resize(patch.size() - 4);
  WriteFile("root.pfs.001", patch);
  WriteFile("root.pfs.003", {});  // an empty patch
  WriteFile("data.pfs", Bytes("pfX0000"));
  // Not packs, and not named as packs: tried by directory lookups in silence.
  WriteFile("notes", Bytes("plain text"));
  WriteFile("bgm/readme.txt", Bytes("a folder"));
  SetRootPackPath("root.pfs");

  // The handler may itself open files: it is called outside the archive lock.
  CPackMessages messages([] { OpenAndRead("b.png"); });
  EXPECT_EQ(OpenAndRead("a.png"), Bytes("base"));
  EXPECT_FALSE(OpenAndRead("c.png"));
  EXPECT_FALSE(OpenAndRead("data/x.png"));
  EXPECT_FALSE(OpenAndRead("notes/x.png"));
  EXPECT_FALSE(OpenAndRead("bgm/none.ogg"));
  ASSERT_EQ(messages.lines.size(), 3u) << ::testing::PrintToString(messages.lines);
  EXPECT_EQ(messages.lines[0].rfind("patch pack root.pfs.001 was not loaded: entry \"c.png\"", 0),
            0u)
      << messages.lines[0];
  EXPECT_NE(messages.lines[0].find("outside"), std::string::npos) << messages.lines[0];
  EXPECT_EQ(messages.lines[1].rfind("patch pack root.pfs.003 was not loaded: ", 0), 0u)
      << messages.lines[1];
  EXPECT_EQ(messages.lines[2], "pack data.pfs was not loaded: bad version (not a digit)");

  // Said once; again after the cache is cleared, when the packs are read anew.
  EXPECT_FALSE(OpenAndRead("data/y.png"));
  EXPECT_EQ(messages.lines.size(), 3u);
  ClearPackCache();
  EXPECT_FALSE(OpenAndRead("data/z.png"));
  EXPECT_EQ(messages.lines.size(), 6u);
}

// ToText starts with "pack " or, when the last field is true, "patch pack ". It then gives the
// name converted from its encoding to UTF-8, "was not loaded: " and the fault.
TEST(PackMessage, NamesThePackInUtf8) {
  const TPackMessage sjis{"\x83\x66\x81\x5B\x83\x5E.pfs", "bad magic", kEncodingShiftJis, false};
  EXPECT_EQ(sjis.ToText(), "pack \xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.pfs was not loaded: bad magic");
  const TPackMessage patch{"root.pfs.002", "index block is truncated", kEncodingUtf8, true};
  EXPECT_EQ(patch.ToText(), "patch pack root.pfs.002 was not loaded: index block is truncated");
}

// AddFile streams an entry from disk, and the written pack must be byte-identical to one built
// from the same bytes held in memory. The file spans two chunk boundaries, so scrambling has to
// continue across chunks. The written pack is then read back as a directory pack.
TEST_F(PackTest, EntriesStreamedFromFilesMatchEntriesHeldInMemory) {
  // Larger than one copy chunk, so the scrambling goes on across chunks.
  const std::vector<uint8_t> big = Pattern(kCopyChunkSize * 2 + 123, 5);
  WriteFile("src/big.bin", big);
  WriteFile("src/empty", {});
  for (int version : {0, 2, 6, 9}) {
    SCOPED_TRACE(version);
    CPackWriter held(version);
    held.Add("big.bin", big);
    held.Add("empty", {});
    CPackWriter streamed(version);
    streamed.AddFile("big.bin", (m_dir / "src/big.bin").string(), big.size());
    streamed.AddFile("empty", (m_dir / "src/empty").string(), 0);
    std::vector<uint8_t> expected;
    std::string error;
    ASSERT_FALSE(held.Build(expected, error)) << error;
    const std::string pack = "p" + std::to_string(version) + ".pfs";
    // WriteFile returns 0 on success.
    ASSERT_FALSE(streamed.WriteFile((m_dir / pack).string(), error)) << error;
    CFile file;
    ASSERT_FALSE(file.Open(pack));
    std::vector<uint8_t> written(static_cast<size_t>(file.GetSize()));
    file.Read(written.data(), static_cast<int32_t>(written.size()));
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(OpenAndRead(pack + "/big.bin"), big);
  }
}

// A claimed size of 50 or 200 for a 100-byte file makes WriteFile fail with a message naming the
// entry, and no output file is left behind.
TEST_F(PackTest, FileThatChangedSizeLeavesNoPack) {
  WriteFile("src/a.bin", Pattern(100));
  for (uint64_t claimed : {50u, 200u}) {
    CPackWriter writer(9);
    writer.AddFile("a.bin", (m_dir / "src/a.bin").string(), claimed);
    std::string error;
    EXPECT_TRUE(writer.WriteFile((m_dir / "out.pfs").string(), error));
    EXPECT_NE(error.find("a.bin: the file became"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(m_dir / "out.pfs"));
  }
}

// A rejected index is not remembered, so once the file is rewritten as a valid pack, the same
// CPackFile loads it.
TEST_F(PackTest, RejectedPackIsNotCached) {
  WriteFile("bad.pfs", Bytes("pf9\xff\xff\xff\xff"));
  CPackFile file;
  EXPECT_FALSE(file.GetPackIndex("bad.pfs"));
  WritePack("bad.pfs", MakePack(9, {{"ok", Bytes("ok")}}));
  EXPECT_TRUE(file.GetPackIndex("bad.pfs"));
}

}  // namespace
}  // namespace velmora
