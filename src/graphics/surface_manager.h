#pragma once
// CSurfaceManager: loads images by name, shares them between users by bind
// count, keeps released ones in a cache limited in bytes, and loads queued
// images on one background thread.
//
// Every bind (a Load that returned a surface) is matched by one unbind; the
// manager never releases a bound image by itself. The loader thread only
// reads files into surfaces made for it on the calling thread; every map and
// queue change happens under one lock, and the read itself runs outside it,
// so a frame waits on the loader only for a synchronous bind of the name the
// loader is reading.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "layers/surface.h"

namespace velmora {

class CImageLoaders;

class CSurfaceManager {
 public:
  // Makes an empty surface for a load (the renderer's kind of surface).
  using SurfaceFactory = std::function<SurfacePtr()>;
  // Receives a failed load: the image name and the reason.
  using FailureLog = std::function<void(const std::string& name, const std::string& reason)>;

  CSurfaceManager(std::shared_ptr<CImageLoaders> loader, int64_t cache_limit,
                  SurfaceFactory factory = nullptr);
  ~CSurfaceManager();
  CSurfaceManager(const CSurfaceManager&) = delete;
  CSurfaceManager& operator=(const CSurfaceManager&) = delete;

  // Load(name, false).
  SurfacePtr Bind(std::string_view name);
  // The bound surface (its bind count raised), or a synchronous read, or
  // with `async` a queued request (answers null).
  SurfacePtr Load(std::string_view name, bool async);
  // Cancels a queued request for `name`, or else unbinds its surface.
  void UnbindByName(std::string_view name);
  void Unbind(const SurfacePtr& surface);
  void Purge(std::string_view name);
  void Purge(const SurfacePtr& surface);
  void PurgeAll();
  void Start();
  void Stop();
  void ClearQueue();
  bool IsLoading(std::string_view name);
  bool IsLoadingAny();
  int32_t GetBindCount(const SurfacePtr& surface);
  // Whether the surface is bound through the manager.
  bool Holds(const ISurface& surface);
  // Copies, for diagnostics and tests.
  std::map<std::string, SurfacePtr> GetBound();
  std::map<std::string, SurfacePtr> GetCached();
  int64_t GetTotalBytes();
  void TrimCache();

  // Failed loads are reported through `log` on the thread that calls
  // FlushLog (or Load), never on the loader thread.
  void SetFailureLog(FailureLog log);
  void FlushLog();

 private:
  struct CRequest {
    std::string name;
    SurfacePtr surface;
  };

  void Run();
  void TrimLocked();
  void BindLocked(const std::string& name, const SurfacePtr& surface);
  void DropCachedLocked(const std::string& name);

  std::thread m_worker;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stopping = false;
  SurfaceFactory m_factory;
  std::shared_ptr<CImageLoaders> m_loader;
  int64_t m_cacheLimit;
  int64_t m_totalBytes = 0;
  std::unordered_map<std::string, SurfacePtr> m_bound;
  std::unordered_map<const ISurface*, std::string> m_nameOf;
  std::unordered_map<const ISurface*, int32_t> m_bindCount;
  std::unordered_map<std::string, SurfacePtr> m_cached;
  std::deque<std::string> m_cacheOrder;
  std::deque<CRequest> m_queue;
  std::vector<std::pair<std::string, std::string>> m_failures;
  FailureLog m_log;
};

}  // namespace velmora
