// The surface manager: binds, the cache of released images, the loader
// thread and cancellation; and the Lua surface methods through an engine.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "../lua/lua_fixture.h"
#include "graphics/graphics_subsystem.h"
#include "graphics/image_loaders.h"
#include "graphics/png.h"
#include "graphics/software_renderer.h"
#include "graphics/surface_image_source.h"
#include "graphics/surface_manager.h"
#include "image_fixture.h"

namespace velmora {
namespace {

using namespace testing_images;

// Loaders that make a w x 1 grey image from a name "img<w>" (no files), count
// the reads, fail names starting with "bad", and can hold the loader thread
// at a gate.
class CFakeLoaders final : public CImageLoaders {
 public:
  CFakeLoaders() : CImageLoaders(std::make_shared<CFileFactory>()) {}

  // Each read is counted and announced to WaitForLoader, then blocks while the gate is closed. The
  // thread that built this object, the test thread, always passes, so a synchronous Bind there is
  // never held. Names starting with "bad" fail with the reason "broken". Any other name gives a
  // grey image one row high, with its width taken from the text after the first three characters:
  // "img10" gives 10 x 1, which the manager counts as 10 bytes.
  bool LoadFile(ISurface& surface, std::string_view name, std::string* error) override {
    {
      std::unique_lock lock(m_mutex);
      ++reads;
      ++waiting;
      m_changed.notify_all();
      // The predicate is checked again after every notify_all, so Open releases all held reads at
      // once.
      m_changed.wait(lock, [&] { return !gated || std::this_thread::get_id() == main; });
      --waiting;
    }
    if (name.rfind("bad", 0) == 0) return LoadFailed(error, "broken");
    return surface.Create(std::stoi(std::string(name.substr(3))), 1, kFormatGrey, 0);
  }
  // Setting the gate does not notify: reads already past the wait go on, and only later reads stop
  // at it.
  void Close() {
    std::lock_guard lock(m_mutex);
    gated = true;
  }
  void Open() {
    std::lock_guard lock(m_mutex);
    gated = false;
    m_changed.notify_all();
  }
  // Waits until the loader thread sits at the gate.
  void WaitForLoader() {
    // LoadFile raises waiting and notifies under the same mutex before it blocks, so this returns
    // once a read is held at the gate.
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return waiting > 0; });
  }
  int Reads() {
    std::lock_guard lock(m_mutex);
    return reads;
  }

  // Set when the fixture is built on the test thread. LoadFile compares against it to let that
  // thread through the gate.
  std::thread::id main = std::this_thread::get_id();

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool gated = false;
  int reads = 0;
  int waiting = 0;
};

class SurfaceManagerTest : public ::testing::Test {
 protected:
  // The budget is the byte limit for released images the manager keeps cached. The failure log is
  // installed before Start, and it stores entries as "name: reason".
  void Make(int64_t budget) {
    m_manager = std::make_unique<CSurfaceManager>(m_loaders, budget);
    m_manager->SetFailureLog([this](const std::string& name, const std::string& reason) {
      m_log.push_back(name + ": " + reason);
    });
    m_manager->Start();
  }
  // Polls about once a millisecond for up to 2000 tries, then fails the test if loads are still
  // pending.
  void WaitIdle() {
    for (int i = 0; i < 2000 && m_manager->IsLoadingAny(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(m_manager->IsLoadingAny());
  }

  std::shared_ptr<CFakeLoaders> m_loaders = std::make_shared<CFakeLoaders>();
  std::unique_ptr<CSurfaceManager> m_manager;
  std::vector<std::string> m_log;
};

TEST_F(SurfaceManagerTest, BindsCountAndReleasedImagesAreCached) {
  Make(1000);
  SurfacePtr a = m_manager->Bind("img10");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(m_manager->Bind("img10"), a);
  EXPECT_EQ(m_manager->GetBindCount(a), 2);
  m_manager->UnbindByName("img10");
  EXPECT_EQ(m_manager->GetBound().count("img10"), 1u);
  m_manager->Unbind(a);
  EXPECT_EQ(m_manager->GetBound().count("img10"), 0u);
  EXPECT_EQ(m_manager->GetCached().count("img10"), 1u);
  EXPECT_EQ(m_manager->GetTotalBytes(), 10);
  // Bound again from the cache, without a read.
  EXPECT_EQ(m_manager->Bind("img10"), a);
  EXPECT_EQ(m_loaders->Reads(), 1);
  EXPECT_EQ(m_manager->GetTotalBytes(), 10);
  EXPECT_TRUE(m_manager->GetCached().empty());
}

TEST_F(SurfaceManagerTest, ZeroBudgetFreesAtTheLastUnbind) {
  Make(0);
  SurfacePtr a = m_manager->Bind("img10");
  m_manager->Unbind(a);
  EXPECT_TRUE(m_manager->GetCached().empty());
  EXPECT_EQ(m_manager->GetTotalBytes(), 0);
  EXPECT_NE(m_manager->Bind("img10"), a);
  EXPECT_EQ(m_loaders->Reads(), 2);
}

TEST_F(SurfaceManagerTest, CacheDropsTheOldestFirst) {
  // Byte sizes equal the widths. img10 and img11 cached give 21. Binding img12 makes 33. Binding
  // img1 trims the oldest cached image, img10, leaving 11 + 12 + 1 = 24, which is within the
  // budget of 25.
  Make(25);
  m_manager->Unbind(m_manager->Bind("img10"));  // cached: 10 bytes
  m_manager->Unbind(m_manager->Bind("img11"));  // cached: 21 bytes
  EXPECT_EQ(m_manager->GetCached().size(), 2u);
  SurfacePtr c = m_manager->Bind("img12");  // 33 bytes in all
  SurfacePtr d = m_manager->Bind("img1");   // trimmed first: img10 goes
  EXPECT_EQ(m_manager->GetCached().count("img10"), 0u);
  EXPECT_EQ(m_manager->GetCached().count("img11"), 1u);
  EXPECT_EQ(m_manager->GetTotalBytes(), 24);
  m_manager->Unbind(d);  // within budget: cached
  m_manager->Unbind(c);
  EXPECT_EQ(m_manager->GetCached().count("img12"), 1u);
  m_manager->Unbind(m_manager->Bind("img30"));  // over budget: dropped at once
  EXPECT_EQ(m_manager->GetCached().count("img30"), 0u);
  EXPECT_EQ(m_manager->GetTotalBytes(), 24);
  m_manager->Purge("img11");
  EXPECT_EQ(m_manager->GetTotalBytes(), 13);
  m_manager->PurgeAll();
  EXPECT_EQ(m_manager->GetTotalBytes(), 0);
}

TEST_F(SurfaceManagerTest, AsyncLoadBindsOnceAndFailuresAreLoggedOnTheCaller) {
  Make(1000);
  // An asynchronous load returns no surface at once; the result is bound later by the loader
  // thread.
  EXPECT_EQ(m_manager->Load("img5", true), nullptr);
  EXPECT_EQ(m_manager->Load("bad1", true), nullptr);
  WaitIdle();
  const auto bound = m_manager->GetBound();
  ASSERT_EQ(bound.count("img5"), 1u);
  EXPECT_EQ(m_manager->GetBindCount(bound.at("img5")), 1);
  EXPECT_EQ(bound.count("bad1"), 0u);
  EXPECT_EQ(m_log, std::vector<std::string>{"bad1: broken"});
  // A failed read leaves nothing behind; a synchronous bind tries again.
  EXPECT_EQ(m_manager->Bind("bad1"), nullptr);
  EXPECT_EQ(m_log.size(), 2u);
}

TEST_F(SurfaceManagerTest, UnbindAndClearCancelQueuedLoads) {
  Make(1000);
  // From here img1 is held inside LoadFile, while img2 and img3 wait in the queue behind it.
  m_loaders->Close();
  m_manager->Load("img1", true);
  m_loaders->WaitForLoader();
  m_manager->Load("img2", true);
  m_manager->Load("img3", true);
  EXPECT_TRUE(m_manager->IsLoading("img2"));
  m_manager->UnbindByName("img2");  // waiting: removed
  EXPECT_FALSE(m_manager->IsLoading("img2"));
  m_manager->UnbindByName("img1");  // being read: the read is dropped
  EXPECT_FALSE(m_manager->IsLoading("img1"));
  EXPECT_TRUE(m_manager->IsLoadingAny());
  // Drops img3, the last queued name. The held read of img1 no longer counts as loading, because
  // it was cancelled above.
  m_manager->ClearQueue();
  EXPECT_FALSE(m_manager->IsLoadingAny());
  m_loaders->Open();
  // A fresh request still loads after the cancelled read finished.
  m_manager->Load("img4", true);
  WaitIdle();
  const auto bound = m_manager->GetBound();
  EXPECT_EQ(bound.size(), 1u);
  // Only img4 is bound: the img1 read finished after the gate opened, but its result was thrown
  // away.
  EXPECT_EQ(bound.count("img4"), 1u);
}

TEST_F(SurfaceManagerTest, SynchronousBindOfAQueuedName) {
  Make(1000);
  m_loaders->Close();
  m_manager->Load("img1", true);
  m_loaders->WaitForLoader();
  m_manager->Load("img2", true);
  // Not yet being read: loaded now, on this thread, and taken off the queue.
  SurfacePtr two = m_manager->Bind("img2");
  ASSERT_NE(two, nullptr);
  EXPECT_FALSE(m_manager->IsLoading("img2"));
  // Being read: the bind waits for the loader and shares its surface.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_loaders->Open();
  });
  SurfacePtr one = m_manager->Bind("img1");
  opener.join();
  ASSERT_NE(one, nullptr);
  // Two binds: one from the asynchronous load and one from this synchronous call, which shares the
  // same surface.
  EXPECT_EQ(m_manager->GetBindCount(one), 2);
}

TEST_F(SurfaceManagerTest, TheLayerTreesImageSourceSharesBoundImages) {
  Make(1000);
  // The no-op deleter leaves ownership of the manager with m_manager, so the source never deletes
  // it.
  CSurfaceImageSource source(std::shared_ptr<CSurfaceManager>(m_manager.get(), [](CSurfaceManager*) {}));
  SurfacePtr a = source.Bind("img4");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(source.IsShared(*a));
  CSurface mine;
  EXPECT_FALSE(source.IsShared(mine));
  source.Unbind(a);
  EXPECT_FALSE(source.IsShared(*a));  // released into the cache
  std::vector<uint8_t> png;
  // EncodePng reports failure as true, like Create in these tests. The released surface still
  // holds its 4 x 1 pixels and encodes; the never-created one does not.
  EXPECT_FALSE(CPngEncoder().EncodePng(*a, png));
  EXPECT_TRUE(CPngEncoder().EncodePng(mine, png));  // no pixels
}

class GraphicsLuaTest : public LuaTest {
 protected:
  void StartGraphics(int64_t budget) {
    // The budget goes to the subsystem's surface manager. Start("") runs the Lua fixture with this
    // subsystem as its only one.
    m_graphics = std::make_shared<CGraphicsSubsystem>(budget);
    m_subsystems = {m_graphics};
    Start("");
  }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }
  std::shared_ptr<CGraphicsSubsystem> m_graphics;
};

TEST_F(GraphicsLuaTest, SurfaceMethodsWorkThroughTheManager) {
  // A 2 x 2 RGB picture of twelve bytes, all 5, with a "Title" text entry that loadPngComments
  // reads back below.
  CPngPicture picture = Picture(2, 2, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(12, 5));
  picture.texts = {{"Title", "first"}};
  WriteBytes("a.png", EncodePng(picture));
  WriteBytes("b.png", EncodePng(picture));
  // Only four bytes, too short to be read as a picture, so binding it fails and loadPngComments
  // returns nil.
  WriteBytes("broken.png", {137, 80, 78, 71});
  StartGraphics(1 << 20);
  CSurfaceManager& manager = *m_graphics->GetSurfaceManager();
  Run("E:bindSurface('a')");
  ASSERT_EQ(manager.GetBound().count("a"), 1u);
  EXPECT_TRUE(m_graphics->GetImageSource()->IsShared(*manager.GetBound().at("a")));
  Run("E:bindSurfaceAsync('b')");
  // Spins in Lua until 'b' stops loading or 100000 checks have passed. The C++ loop below then
  // waits with sleeps until nothing is loading.
  Run("for i = 1, 100000 do if not E:isLoadingSurface('b') then break end end");
  for (int i = 0; i < 2000 && Eval("E:isLoadingSurface()") == "true"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(Eval("E:isLoadingSurface('b')"), "false");
  EXPECT_EQ(manager.GetBound().count("b"), 1u);
  Run("E:unbindSurface('a') E:unbindSurface('b')");
  EXPECT_TRUE(manager.GetBound().empty());
  // Both images fit the 1 MiB budget, so unbinding moves them into the cache instead of freeing
  // them.
  EXPECT_EQ(manager.GetCached().size(), 2u);
  Run("E:bindSurface('broken.png')");
  EXPECT_TRUE(Logged("broken.png"));
  EXPECT_TRUE(manager.GetBound().empty());
  Run("E:clearSurfaceLoadQueue()");
  EXPECT_EQ(Eval("E:loadPngComments('a.png').Title"), "first");
  EXPECT_EQ(Eval("E:loadPngComments('none.png')"), "nil");
  EXPECT_TRUE(Logged("loadPngCommentsで対象のファイルが見つかりません"));
  EXPECT_EQ(Eval("E:loadPngComments('broken.png')"), "nil");
  EXPECT_TRUE(Logged("loadPngCommentsで対象のファイルからコメントを読み込めません"));
}

}  // namespace
}  // namespace velmora
