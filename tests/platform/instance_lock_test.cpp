/*
 * Tests CInstanceLock, which takes a lock file whose path is built from a folder and a name, so
 * that only one holder at a time can have it. The fixture makes a temporary folder per process
 * before each test and removes it, with every lock file in it, afterwards. The tests check that a
 * second holder of the same path is refused until the first releases it, that names cannot steer
 * the lock file out of the folder, and that a lock file that cannot be opened gives an error.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace velmora {
namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps two test processes running at once from sharing lock
    // files.
    m_folder = std::filesystem::temp_directory_path() /
               ("velmora-lock-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }

  std::filesystem::path m_folder;
};

TEST_F(InstanceLockTest, SecondHolderOfTheSameNameIsRefusedUntilTheFirstLetsGo) {
  const std::string path = CInstanceLock::GetLockPath(m_folder.string(), "MyGame");
  CInstanceLock first;
  ASSERT_EQ(first.Acquire(path), CInstanceLock::EResult::kAcquired);
  EXPECT_TRUE(first.IsHeld());
  {
    CInstanceLock second;
    // Even inside one process, a second object on the same path gets kHeld and is left not holding
    // the lock.
    EXPECT_EQ(second.Acquire(path), CInstanceLock::EResult::kHeld);
    EXPECT_FALSE(second.IsHeld());
  }
  // Another name is another lock.
  CInstanceLock other;
  EXPECT_EQ(other.Acquire(CInstanceLock::GetLockPath(m_folder.string(), "OtherGame")),
            CInstanceLock::EResult::kAcquired);

  // Once released, the same path can be taken again by a new holder.
  first.Release();
  CInstanceLock third;
  EXPECT_EQ(third.Acquire(path), CInstanceLock::EResult::kAcquired);
}

TEST_F(InstanceLockTest, NamesNeverReachAnotherPath) {
  const std::string folder = m_folder.string();
  // The NUL name is built with an explicit length of 2 so that the embedded NUL is kept rather
  // than ending the string.
  const std::string names[] = {"../../etc/passwd", "a/b", std::string("\0x", 2), "", "名前"};
  for (const std::string& name : names) {
    const std::string path = CInstanceLock::GetLockPath(folder, name);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), m_folder) << path;
    // Whatever the name, the file name is "velmora-" plus 32 characters plus ".lock": 8 + 32 + 5 =
    // 45 characters.
    EXPECT_EQ(std::filesystem::path(path).filename().string().size(),
              std::string("velmora-").size() + 32 + std::string(".lock").size());
  }
  EXPECT_NE(CInstanceLock::GetLockPath(folder, "a"), CInstanceLock::GetLockPath(folder, "A"));
  // A trailing slash on the folder does not change the resulting path, and the case of a name is
  // kept.
  EXPECT_EQ(CInstanceLock::GetLockPath(folder, "a"), CInstanceLock::GetLockPath(folder + "/", "a"));
}

TEST_F(InstanceLockTest, UnopenableLockFileIsAnError) {
  CInstanceLock lock;
  // The "missing" folder does not exist, so the file cannot be opened.
  EXPECT_EQ(lock.Acquire((m_folder / "missing" / "x.lock").string()),
            CInstanceLock::EResult::kError);
  EXPECT_FALSE(lock.IsHeld());
}

}  // namespace
}  // namespace velmora
