#pragma once
// CPlayerPump: a thread that refills the streaming players every few
// milliseconds, so that a sound goes on while the frame thread is blocked
// (a message box, a slow load) instead of replaying its last half. Players
// add themselves when they are made and leave when they are destroyed; the
// thread touches a player only while it is in the list, under the list's
// lock, and the player's own lock keeps it apart from the frame thread.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

class CSoundPlayer;

class CPlayerPump {
 public:
  static constexpr std::chrono::milliseconds kDefaultPeriod{5};

  explicit CPlayerPump(std::chrono::milliseconds period = kDefaultPeriod);
  ~CPlayerPump();
  CPlayerPump(const CPlayerPump&) = delete;
  CPlayerPump& operator=(const CPlayerPump&) = delete;

  void Add(CSoundPlayer* player);
  // When this returns the thread no longer touches `player`.
  void Remove(CSoundPlayer* player);

 private:
  void Run();

  std::chrono::milliseconds m_period;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::vector<CSoundPlayer*> m_players;
  std::thread m_thread;
};

}  // namespace velmora
