// A process killed in the middle of saving never loses the slot: whenever
// the kill lands, the slot or its backup reads back whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "save/save_file_store.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Large enough that writing takes a while (a slot with a long backlog), and
// incompressible, so that the file on disk is as large.
constexpr int32_t kBodySize = 3 << 20;

// The body of save number `n`: its number, then bytes that follow from it.
std::vector<uint8_t> MakeBody(uint32_t n) {
  std::vector<uint8_t> body(kBodySize);
  std::memcpy(body.data(), &n, sizeof n);
  std::minstd_rand bytes(n + 1);
  for (size_t i = sizeof n; i < body.size(); ++i) {
    body[i] = static_cast<uint8_t>(bytes());
  }
  return body;
}

bool IsWholeBody(const SaveFileContents& contents) {
  if (!contents.body || contents.body->GetLength() != kBodySize) return false;
  uint32_t n = 0;
  std::memcpy(&n, contents.body->GetData(), sizeof n);
  const std::vector<uint8_t> expected = MakeBody(n);
  return std::memcmp(expected.data(), contents.body->GetData(), expected.size()) == 0;
}

TEST(SaveKillTest, KilledWhileSavingTheSlotOrItsBackupAlwaysLoads) {
  const fs::path folder = fs::temp_directory_path() / ("velmora-kill-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::mt19937 random(7);
  uint32_t next = 0;
  // The size of the largest whole slot seen.
  uintmax_t largest = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const uint32_t first = next;
    next += 1000;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves one slot over and over until it is killed.
      CSaveFileStore store(folder.string(), kEncodingUtf8, [](int32_t, const std::string&) {});
      for (uint32_t n = first;; ++n) {
        const std::vector<uint8_t> body = MakeBody(n);
        store.Write("slot.dat", kSaveTypeSlot, CMemory(body.data(), kBodySize));
      }
    }
    // Kill it in the middle of a write: as soon as the folder shows one
    // going on (a temporary file, or a slot shorter than a whole one), at
    // a random one of those moments, or at the latest after a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const uint32_t chances = random() % 5;
    uint32_t seen = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code ignored;
      bool writing = false;
      for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos && !fs::exists(folder / "slot.dat")) {
          continue;  // the very first slot is not there yet
        }
        if (name.find(".tmp") != std::string::npos) writing = true;
        if (name == "slot.dat") {
          const auto size = fs::file_size(entry.path(), ignored);
          if (!ignored && size < largest * 9 / 10) writing = true;
          if (!ignored) largest = std::max<uintmax_t>(largest, size);
        }
      }
      if (writing && seen++ >= chances) break;
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    CSaveFileStore store(folder.string(), kEncodingUtf8, [](int32_t, const std::string&) {});
    SaveFileContents contents;
    const CSaveFileStore::EResult result = store.Read("slot.dat", contents, IsWholeBody);
    EXPECT_TRUE(result == CSaveFileStore::EResult::kRead ||
                result == CSaveFileStore::EResult::kFromBackup);
    EXPECT_TRUE(IsWholeBody(contents));
  }
  // The next whole write clears away what the killed writes left behind.
  CSaveFileStore store(folder.string(), kEncodingUtf8, [](int32_t, const std::string&) {});
  const std::vector<uint8_t> body = MakeBody(next);
  ASSERT_TRUE(store.Write("slot.dat", kSaveTypeSlot, CMemory(body.data(), kBodySize)));
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velmora
