/*
 * Calls Refill on every added player from its own thread once per period. It holds the list lock
 * except while waiting, so Remove waits out any pass in progress.
 */
#include "sound/player_pump.h"

#include <algorithm>

#include "sound/sound_player.h"

namespace velmora {

CPlayerPump::CPlayerPump(std::chrono::milliseconds period)
    : m_period(period), m_thread([this] { Run(); }) {}

CPlayerPump::~CPlayerPump() {
  {
    std::lock_guard lock(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void CPlayerPump::Add(CSoundPlayer* player) {
  std::lock_guard lock(m_lock);
  m_players.push_back(player);
}

void CPlayerPump::Remove(CSoundPlayer* player) {
  std::lock_guard lock(m_lock);
  std::erase(m_players, player);
}

void CPlayerPump::Run() {
  std::unique_lock lock(m_lock);
  while (!m_stop) {
    for (CSoundPlayer* player : m_players) player->Refill();
    m_wake.wait_for(lock, m_period, [this] { return m_stop; });
  }
}

}  // namespace velmora
