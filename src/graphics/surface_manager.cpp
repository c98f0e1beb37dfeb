/*
 * Shares loaded images by name with bind counts under one mutex. Load finds a bound surface,
 * revives a cached one, reads the file at once, or queues a request that the Run thread reads
 * outside the lock and binds on success. Unbind lowers the count and, at zero, moves the surface
 * into a byte-limited cache kept in release order, which TrimLocked empties from the oldest end.
 * m_totalBytes counts bound and cached surfaces together. Failures are gathered under the lock and
 * handed to the log by FlushLog on the calling thread.
 */
#include "graphics/surface_manager.h"

#include <algorithm>

#include "graphics/image_loaders.h"

namespace velmora {

CSurfaceManager::CSurfaceManager(std::shared_ptr<CImageLoaders> loader, int64_t cache_limit,
                                 SurfaceFactory factory)
    : m_factory(std::move(factory)), m_loader(std::move(loader)), m_cacheLimit(cache_limit) {
  // Without a factory, every load gets a plain CSurface.
  if (!m_factory) m_factory = [] { return std::make_shared<CSurface>(); };
}

// Stopping joins the loader thread before the maps it works on are destroyed.
CSurfaceManager::~CSurfaceManager() { Stop(); }

SurfacePtr CSurfaceManager::Bind(std::string_view name) { return Load(name, false); }

SurfacePtr CSurfaceManager::Load(std::string_view view, bool async) {
  const std::string name(view);
  SurfacePtr surface;
  {
    std::unique_lock lock(m_lock);
    while (true) {
      // A bound name only gains one more bind; no file is read.
      if (auto found = m_bound.find(name); found != m_bound.end()) {
        ++m_bindCount[found->second.get()];
        return found->second;
      }
      // A cached surface becomes bound again. Its bytes are taken off here and added back by
      // BindLocked, so the total ends where it was.
      if (auto found = m_cached.find(name); found != m_cached.end()) {
        surface = found->second;
        m_cached.erase(found);
        m_cacheOrder.erase(std::find(m_cacheOrder.begin(), m_cacheOrder.end(), name));
        m_totalBytes -= surface->GetByteSize();
        BindLocked(name, surface);
        return surface;
      }
      // On every miss the cache is cut back to the limit before a new read adds to the total.
      TrimLocked();
      auto queued = std::find_if(m_queue.begin(), m_queue.end(),
                                 [&](const CRequest& r) { return r.name == name; });
      if (queued == m_queue.end()) break;
      // An async request for a name already queued is not queued a second time.
      if (async) return nullptr;
      // Without a loader thread nobody reads the front request either.
      if (queued != m_queue.begin() || !m_worker.joinable()) {
        m_queue.erase(queued);
        break;
      }
      // The loader is reading it: wait for the outcome, then look again.
      m_wake.wait(lock);
    }
    // The request carries a surface made on this thread, so the loader thread never calls the
    // factory.
    if (async) {
      m_queue.push_back({name, m_factory()});
      m_wake.notify_all();
      return nullptr;
    }
    surface = m_factory();
    std::string error;
    // A true answer from LoadFile counts as a failure: the name and reason are stored for the log,
    // and null is returned with nothing bound.
    if (m_loader->LoadFile(*surface, name, &error)) {
      m_failures.emplace_back(name, error);
      surface.reset();
    } else {
      BindLocked(name, surface);
    }
  }
  // Failures are reported after the lock is released, so a log that calls back into the manager
  // does not block on m_lock.
  FlushLog();
  return surface;
}

void CSurfaceManager::BindLocked(const std::string& name, const SurfacePtr& surface) {
  m_bound[name] = surface;
  m_nameOf[surface.get()] = name;
  m_bindCount[surface.get()] = 1;
  m_totalBytes += surface->GetByteSize();
}

void CSurfaceManager::UnbindByName(std::string_view view) {
  SurfacePtr surface;
  {
    std::lock_guard lock(m_lock);
    // A request is cancelled even while the loader reads it: the read is
    // then dropped (the loader checks that its request is still queued).
    auto queued = std::find_if(m_queue.begin(), m_queue.end(),
                               [&](const CRequest& r) { return r.name == view; });
    // While a request for the name is queued, only the request is cancelled; a surface bound under
    // the same name keeps its count.
    if (queued != m_queue.end()) {
      m_queue.erase(queued);
      m_wake.notify_all();
      return;
    }
    auto found = m_bound.find(std::string(view));
    if (found == m_bound.end()) return;
    surface = found->second;
  }
  // Unbind takes m_lock itself, so it is called only after the lock above is released.
  Unbind(surface);
}

void CSurfaceManager::Unbind(const SurfacePtr& surface) {
  if (!surface) return;
  std::lock_guard lock(m_lock);
  auto count = m_bindCount.find(surface.get());
  // An unknown surface, or one still bound by others, is left as it is; only the last unbind
  // releases the name.
  if (count == m_bindCount.end() || --count->second > 0) return;
  const std::string name = m_nameOf[surface.get()];
  m_bindCount.erase(count);
  m_nameOf.erase(surface.get());
  m_bound.erase(name);
  // The total still counts this surface. When the total already exceeds the limit, or caching is
  // off (limit 0 or less), the surface is let go and its bytes subtracted: with limit 1000 and
  // total 1200 it is dropped, while with total 800 it is cached and the total stays 800.
  if (m_cacheLimit < m_totalBytes || m_cacheLimit <= 0) {
    m_totalBytes -= surface->GetByteSize();
    return;
  }
  // An older cache entry under the same name goes first, so the order deque holds each name once.
  DropCachedLocked(name);
  m_cached[name] = surface;
  m_cacheOrder.push_back(name);
}

void CSurfaceManager::DropCachedLocked(const std::string& name) {
  auto found = m_cached.find(name);
  if (found == m_cached.end()) return;
  m_totalBytes -= found->second->GetByteSize();
  m_cached.erase(found);
  m_cacheOrder.erase(std::find(m_cacheOrder.begin(), m_cacheOrder.end(), name));
}

void CSurfaceManager::Purge(std::string_view name) {
  std::lock_guard lock(m_lock);
  DropCachedLocked(std::string(name));
}

void CSurfaceManager::Purge(const SurfacePtr& surface) {
  std::lock_guard lock(m_lock);
  // The loop returns right after a drop, because the drop erases the entry being iterated.
  for (const auto& [name, cached] : m_cached) {
    if (cached == surface) {
      DropCachedLocked(std::string(name));
      return;
    }
  }
}

void CSurfaceManager::PurgeAll() {
  std::lock_guard lock(m_lock);
  // Only cached bytes are taken off; bound surfaces keep their share of the total.
  for (const auto& [name, cached] : m_cached) m_totalBytes -= cached->GetByteSize();
  m_cached.clear();
  m_cacheOrder.clear();
}

void CSurfaceManager::Start() {
  std::lock_guard lock(m_lock);
  // A running thread is kept, so a second Start does nothing.
  if (m_worker.joinable()) return;
  m_stopping = false;
  m_worker = std::thread([this] { Run(); });
  if (!m_queue.empty()) m_wake.notify_all();
}

void CSurfaceManager::Stop() {
  {
    std::lock_guard lock(m_lock);
    m_stopping = true;
    m_wake.notify_all();
  }
  // Requests still queued stay there, and a later Start reads them.
  if (m_worker.joinable()) m_worker.join();
}

void CSurfaceManager::ClearQueue() {
  std::lock_guard lock(m_lock);
  // Clearing also removes the request the loader is reading, so Run drops that read; waiters in
  // Load are woken to look again.
  m_queue.clear();
  m_wake.notify_all();
}

bool CSurfaceManager::IsLoading(std::string_view name) {
  // Pending failures are passed to the log first.
  FlushLog();
  std::lock_guard lock(m_lock);
  return std::any_of(m_queue.begin(), m_queue.end(),
                     [&](const CRequest& r) { return r.name == name; });
}

bool CSurfaceManager::IsLoadingAny() {
  FlushLog();
  std::lock_guard lock(m_lock);
  return !m_queue.empty();
}

int32_t CSurfaceManager::GetBindCount(const SurfacePtr& surface) {
  std::lock_guard lock(m_lock);
  auto found = m_bindCount.find(surface.get());
  return found == m_bindCount.end() ? 0 : found->second;
}

bool CSurfaceManager::Holds(const ISurface& surface) {
  std::lock_guard lock(m_lock);
  // The lookup is by address, so only the surface object that a bind returned counts.
  return m_bindCount.count(&surface) != 0;
}

std::map<std::string, SurfacePtr> CSurfaceManager::GetBound() {
  std::lock_guard lock(m_lock);
  return {m_bound.begin(), m_bound.end()};
}

std::map<std::string, SurfacePtr> CSurfaceManager::GetCached() {
  std::lock_guard lock(m_lock);
  return {m_cached.begin(), m_cached.end()};
}

int64_t CSurfaceManager::GetTotalBytes() {
  std::lock_guard lock(m_lock);
  return m_totalBytes;
}

void CSurfaceManager::TrimCache() {
  std::lock_guard lock(m_lock);
  TrimLocked();
}

void CSurfaceManager::TrimLocked() {
  // The oldest released image goes first. Bound bytes count toward the total but cannot be
  // trimmed, so when they alone exceed the limit the whole cache empties. With limit 1000, 900
  // bound, and A (200) then B (100) cached, the total is 1200; dropping A leaves 1000, and B
  // stays.
  while (m_totalBytes > m_cacheLimit && !m_cacheOrder.empty()) {
    DropCachedLocked(std::string(m_cacheOrder.front()));
  }
}

void CSurfaceManager::SetFailureLog(FailureLog log) {
  std::lock_guard lock(m_lock);
  m_log = std::move(log);
}

void CSurfaceManager::FlushLog() {
  std::vector<std::pair<std::string, std::string>> failures;
  FailureLog log;
  {
    std::lock_guard lock(m_lock);
    // The failures and the log are taken under the lock, and the log is called outside it.
    failures.swap(m_failures);
    log = m_log;
  }
  if (!log) return;
  for (const auto& [name, reason] : failures) log(name, reason);
}

void CSurfaceManager::Run() {
  std::unique_lock lock(m_lock);
  while (!m_stopping) {
    m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    while (!m_stopping && !m_queue.empty()) {
      // The request is copied, so its surface stays alive while the lock is released for the read.
      const CRequest request = m_queue.front();
      lock.unlock();
      std::string error;
      const bool failed = m_loader->LoadFile(*request.surface, request.name, &error);
      lock.lock();
      // Still at the front (same request object) unless it was cancelled.
      if (!m_queue.empty() && m_queue.front().surface == request.surface) {
        m_queue.pop_front();
        if (failed) {
          m_failures.emplace_back(request.name, error);
        } else if (m_bound.count(request.name) == 0) {
          BindLocked(request.name, request.surface);
        }
      }
      // Waiters in Load are woken after every request, whether it was bound, failed or dropped.
      m_wake.notify_all();
    }
  }
}

}  // namespace velmora
