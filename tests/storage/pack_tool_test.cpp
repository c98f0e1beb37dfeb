/*
 * Runs the built velmora-pack executable through the shell against files in the fixture's
 * temporary folder, then checks its exit code, its captured stdout and stderr, and the files it
 * writes. Run quotes the tool and redirects both streams into files under m_dir, then reads them
 * back, so each test sees only the output of its latest call. Two tests also load the written
 * packs through the engine's own readers, so tool and engine must agree on the format.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "storage/velmora_pack_file.h"
#include "storage_fixture.h"

namespace velmora {
namespace {

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened yields an empty string rather than an error.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PackToolTest : public StorageTest {
 protected:
  RunResult Run(const std::string& arguments) {
    // VELMORA_BINARY_DIR must expand to a string literal, since it is joined to the rest of the
    // path by literal concatenation.
    const std::string tool = VELMORA_BINARY_DIR "/tools/velmora-pack/velmora-pack";
    const std::filesystem::path out = m_dir / "stdout.txt";
    const std::filesystem::path err = m_dir / "stderr.txt";
    // The tool and both output paths are wrapped in single quotes so names with spaces reach it
    // intact; arguments are spliced in as given, which is why callers quote paths with Path.
    const std::string command =
        "'" + tool + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    RunResult result;
    // A process ended by a signal has no exit status, so it is reported as -1, which no test
    // expects.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(out);
    result.err = ReadText(err);
    return result;
  }
  // Absolute path under the test folder, single-quoted for the command that Run builds.
  std::string Path(const std::string& relative) { return "'" + (m_dir / relative).string() + "'"; }
};

TEST_F(PackToolTest, CreateAndExtractRoundTripEveryVersion) {
  WriteFile("in/a.txt", Bytes("alpha"));
  WriteFile("in/bg/B01.png", Pattern(5000));
  WriteFile("in/\xE6\x97\xA5\xE6\x9C\xAC/\xE8\xA1\xA8.txt", Bytes("japanese"));  // 日本/表.txt
  WriteFile("in/empty", {});
  // create accepts every version from 0 to 9; version 12 is refused in
  // ErrorsExitWithOneAndNameTheFile.
  for (int version = 0; version <= 9; ++version) {
    SCOPED_TRACE(version);
    const std::string pack = "p" + std::to_string(version) + ".pfs";
    const std::string out = "out" + std::to_string(version);
    ASSERT_EQ(
        Run("create --version " + std::to_string(version) + " " + Path(pack) + " " + Path("in"))
            .exit_code,
        0);
    ASSERT_EQ(Run("extract " + Path(pack) + " " + Path(out)).exit_code, 0);
    // The list includes the zero-length file, so packing and extracting must handle an entry with
    // no data.
    for (const char* file :
         {"a.txt", "bg/B01.png", "\xE6\x97\xA5\xE6\x9C\xAC/\xE8\xA1\xA8.txt", "empty"}) {
      EXPECT_EQ(ReadText(m_dir / out / file), ReadText(m_dir / "in" / file)) << file;
    }
    // cat takes the entry name with forward slashes and writes only the entry's bytes to stdout.
    const RunResult cat =
        Run("cat " + Path(pack) + " " + "'\xE6\x97\xA5\xE6\x9C\xAC/\xE8\xA1\xA8.txt'");
    EXPECT_EQ(cat.exit_code, 0);
    EXPECT_EQ(cat.out, "japanese");
    const RunResult list = Run("list " + Path(pack));
    // list prints names with a backslash separator, even though the input folder used slashes.
    EXPECT_NE(list.out.find("bg\\B01.png"), std::string::npos) << list.out;
  }
  // The engine reads the Shift_JIS name from the pack the tool wrote.
  SetDefaultNameEncoding(kEncodingShiftJis);
  std::string error;
  std::vector<uint8_t> bytes;
  CPackFile::PackFileInfoPtr index;
  {
    CPackFile file;
    // GetPackIndex is called while the archive's lock is held; the inner block releases the lock
    // before the assertions run.
    std::lock_guard lock(CPackArchive::Get().m_lock);
    index = file.GetPackIndex("p9.pfs");
  }
  ASSERT_TRUE(index);
  // The index key uses the backslash separator seen in the list output, and the name bytes are in
  // the encoding set above rather than in UTF-8.
  EXPECT_TRUE(index->m_entries.contains("\x93\xFA\x96\x7B\\\x95\x5C.txt"));
}

TEST_F(PackToolTest, PackInsideItsFolderIsNeverPackedIntoItself) {
  WriteFile("game/a.txt", Bytes("alpha"));
  WriteFile("game/bg/b.png", Pattern(300));
  // On the second run, root.pfs already exists inside game from the first run, so excluding it
  // only while it does not yet exist would fail here.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run);
    const RunResult create = Run("create " + Path("game/root.pfs") + " " + Path("game"));
    ASSERT_EQ(create.exit_code, 0) << create.err;
    // The two entries are a.txt and bg/b.png, with no third entry for the pack itself.
    EXPECT_NE(create.err.find("wrote 2 entries"), std::string::npos) << create.err;
    const RunResult list = Run("list " + Path("game/root.pfs"));
    EXPECT_EQ(list.out.find("root.pfs"), std::string::npos) << list.out;
  }
  // Nor when it is named through another path to the same file.
  const RunResult again =
      Run("create " + Path("game/bg/../root.pfs") + " " + Path("game"));
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.err.find("wrote 2 entries"), std::string::npos) << again.err;
}

TEST_F(PackToolTest, PatchPackWrittenByTheToolOverridesTheRootPack) {
  WriteFile("base/a.png", Bytes("base"));
  WriteFile("patch/a.png", Bytes("patched"));
  // The two packs use different versions, so the engine must accept a patch pack whose version
  // differs from its root's.
  ASSERT_EQ(Run("create --version 8 " + Path("root.pfs") + " " + Path("base")).exit_code, 0);
  ASSERT_EQ(Run("create --version 3 " + Path("root.pfs.002") + " " + Path("patch")).exit_code, 0);
  SetRootPackPath("root.pfs");
  CVelmoraPackFile file;
  // Open returns false on success; with both packs present, the a.png from the patch pack is the
  // one that is read.
  ASSERT_FALSE(file.Open("a.png"));
  std::string text(static_cast<size_t>(file.GetSize()), '\0');
  file.Read(text.data(), file.GetSize());
  EXPECT_EQ(text, "patched");
}

TEST_F(PackToolTest, ExtractRefusesNamesThatLeaveTheFolder) {
  // When extracting into out/deep, "..\\evil.txt" and "a\\..\\..\\evil.txt" would both land at
  // out/evil.txt, and the rooted names would land at or above the test folder; each of these
  // places is checked below.
  for (const char* name : {"..\\evil.txt", "a\\..\\..\\evil.txt", "\\abs.txt", "C:\\x.txt"}) {
    SCOPED_TRACE(name);
    // The pack is built as version 6, with fine.txt added first, so an extractor that wrote
    // entries as it went would already have written it before reaching the bad name.
    CPackWriter writer(6);
    writer.Add("fine.txt", Bytes("fine"));
    writer.Add(name, Bytes("evil"));
    WritePack("evil.pfs", writer);
    const RunResult result = Run("extract " + Path("evil.pfs") + " " + Path("out/deep"));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("evil.pfs"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(m_dir / "out/evil.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "evil.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "out/deep/fine.txt"));  // nothing written
  }
}

TEST_F(PackToolTest, ErrorsExitWithOneAndNameTheFile) {
  WriteFile("text.txt", Bytes("hello"));
  // Bytes 3 to 6 form the little-endian value 16, which the file claims as its index block size
  // although the file holds only 7 bytes.
  WriteFile("truncated.pfs", Bytes(std::string_view("pf6\x10\x00\x00\x00", 7)));
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"list " + Path("text.txt"), "text.txt: bad magic"},
      {"list " + Path("truncated.pfs"), "truncated.pfs: index block size 16 exceeds the file"},
      {"list " + Path("missing.pfs"), "missing.pfs: cannot open"},
      {"create --version 12 " + Path("x.pfs") + " " + Path("."), "is not a version"},
      {"create " + Path("x.pfs") + " " + Path("nothing"), "nothing: not a folder"},
      {"frobnicate", "unknown command"},
      {"cat " + Path("text.txt"), "needs PACK and NAME"},
  };
  for (const Case& c : cases) {
    const RunResult result = Run(c.arguments);
    EXPECT_EQ(result.exit_code, 1) << c.arguments;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << ": " << result.err;
  }
  // Each subcommand's --help exits 0 and prints a usage line naming that subcommand on stdout.
  for (const char* command : {"create", "list", "extract", "cat"}) {
    const RunResult help = Run(std::string(command) + " --help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find(std::string("velmora-pack ") + command), std::string::npos);
  }
}

}  // namespace
}  // namespace velmora
