// The save files as whole units: durable writes with a backup, damaged files
// refused and replaced by their backup, readable names.
#include "save/save_file_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "storage/encoding.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

CMemory Body(const std::string& text) { return CMemory(text.data(), static_cast<int32_t>(text.size())); }

std::string BodyText(const SaveFileContents& contents) {
  return std::string(reinterpret_cast<const char*>(contents.body->GetData()),
                     static_cast<size_t>(contents.body->GetLength()));
}

class SaveFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() /
               ("velmora-store-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }

  CSaveFileStore MakeStore(int32_t encoding = kEncodingUtf8) {
    return CSaveFileStore(m_folder.string(), encoding,
                          [this](int32_t level, const std::string& text) {
                            m_messages.emplace_back(level, text);
                          });
  }

  fs::path m_folder;
  std::vector<std::pair<int32_t, std::string>> m_messages;
};

TEST_F(SaveFileStoreTest, WritesWholeFilesAndKeepsThePreviousAsBackup) {
  CSaveFileStore store = MakeStore();
  ASSERT_TRUE(store.Write("slot1", kSaveTypeSlot, Body("first")));
  EXPECT_FALSE(fs::exists(m_folder / "slot1.bak"));
  ASSERT_TRUE(store.Write("slot1", kSaveTypeSlot, Body("second")));
  SaveFileContents contents;
  ASSERT_EQ(store.Read("slot1", contents), CSaveFileStore::EResult::kRead);
  EXPECT_EQ(contents.type, kSaveTypeSlot);
  EXPECT_EQ(BodyText(contents), "second");
  // The backup is the version before, itself a whole save file.
  SaveFileContents backup;
  ASSERT_EQ(store.Read("slot1.bak", backup), CSaveFileStore::EResult::kRead);
  EXPECT_EQ(BodyText(backup), "first");
  // No temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(m_folder)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
  }
  EXPECT_TRUE(m_messages.empty());
}

// Every way a file can be damaged: its header, its zlib body, or a body the
// reader's check refuses. The backup then stands in for it, says so, and
// becomes the file again; the damaged one is kept aside.
TEST_F(SaveFileStoreTest, DamagedFileFallsBackToItsBackup) {
  struct Case {
    const char* what;
    void (*damage)(std::string& bytes);
    bool refused_by_check;
  };
  const Case cases[] = {
      {"header", [](std::string& b) { b[0] = 'X'; }, false},
      {"version", [](std::string& b) { b[5] = 0x7f; }, false},
      {"zlib body", [](std::string& b) { b[b.size() / 2 + 6] ^= 0x5a; }, false},
      {"cut short", [](std::string& b) { b.resize(b.size() - 3); }, false},
      {"record", [](std::string&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    m_messages.clear();
    CSaveFileStore store = MakeStore();
    const std::string good(200, 'g');
    std::string bad(200, 'b');
    ASSERT_TRUE(store.Write("slot", kSaveTypeSlot, Body(good)));
    ASSERT_TRUE(store.Write("slot", kSaveTypeSlot, Body(bad)));
    std::string bytes = ReadWhole(m_folder / "slot");
    c.damage(bytes);
    WriteWhole(m_folder / "slot", bytes);
    const auto check = [&](const SaveFileContents& contents) {
      return !c.refused_by_check || BodyText(contents) != bad;
    };
    SaveFileContents contents;
    ASSERT_EQ(store.Read("slot", contents, check), CSaveFileStore::EResult::kFromBackup);
    EXPECT_EQ(BodyText(contents), good);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0].first, 1);
    EXPECT_NE(m_messages[0].second.find((m_folder / "slot").string()), std::string::npos);
    EXPECT_EQ(m_messages[1].first, 2);
    EXPECT_TRUE(fs::exists(m_folder / "slot.damaged"));
    // The backup is the slot again: the next read needs no fallback.
    m_messages.clear();
    SaveFileContents again;
    ASSERT_EQ(store.Read("slot", again, check), CSaveFileStore::EResult::kRead);
    EXPECT_EQ(BodyText(again), good);
    EXPECT_TRUE(m_messages.empty());
  }
}

TEST_F(SaveFileStoreTest, DamagedWithoutGoodBackupRestoresNothing) {
  CSaveFileStore store = MakeStore();
  ASSERT_TRUE(store.Write("slot", kSaveTypeSlot, Body("only")));
  const char damaged[] = "BOWS\xeb\x03\x00\x00\x10\x00\x00\x00garbage-garbage";
  WriteWhole(m_folder / "slot", std::string(damaged, sizeof damaged - 1));
  SaveFileContents contents;
  EXPECT_EQ(store.Read("slot", contents), CSaveFileStore::EResult::kDamaged);
  EXPECT_EQ(contents.body, nullptr);
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].first, 1);
  // Missing, or too short to be a save file: nothing, silently.
  m_messages.clear();
  EXPECT_EQ(store.Read("none", contents), CSaveFileStore::EResult::kMissing);
  WriteWhole(m_folder / "tiny", "BOWS");
  EXPECT_EQ(store.Read("tiny", contents), CSaveFileStore::EResult::kMissing);
  EXPECT_TRUE(m_messages.empty());
}

TEST_F(SaveFileStoreTest, ReadOnlyStoreWritesNothing) {
  CSaveFileStore store = MakeStore();
  store.SetReadOnly(true);
  EXPECT_FALSE(store.Write("slot", kSaveTypeSlot, Body("x")));
  EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(SaveFileStoreTest, ShiftJisNamesAreStoredUnderTheirUtf8Name) {
  CSaveFileStore store = MakeStore(kEncodingShiftJis);
  const std::string name = Utf8ToShiftJis("セーブ1.dat");
  ASSERT_TRUE(store.Write(name, kSaveTypeSlot, Body("x")));
  EXPECT_TRUE(fs::exists(m_folder / "セーブ1.dat"));
  SaveFileContents contents;
  EXPECT_EQ(store.Read(name, contents), CSaveFileStore::EResult::kRead);
  // Names that would leave the folder are no names.
  EXPECT_EQ(store.PathOf("../x"), "");
  EXPECT_EQ(store.PathOf("/etc/x"), "");
  EXPECT_FALSE(store.Write("a/../../x", kSaveTypeSlot, Body("x")));
  // Sub-folders are made on the way.
  EXPECT_TRUE(store.Write("sub/slot", kSaveTypeSlot, Body("x")));
  EXPECT_TRUE(fs::exists(m_folder / "sub" / "slot"));
}

}  // namespace
}  // namespace velmora
