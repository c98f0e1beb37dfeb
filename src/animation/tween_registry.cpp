/*
 * Keeps running tweens in two ordered maps: m_tweens is advanced each frame, and m_pending holds
 * tweens registered during a step until they are merged in after it. While Advance runs, the tween
 * being advanced stays in its map. Take, Find, Size and Clear treat that tween as gone once
 * m_drop_current is set, and Advance erases it when its call returns. Tweens removed during a step
 * wait in m_dead and are destroyed only after the flags are reset.
 */
#include "animation/tween_registry.h"

#include <utility>

namespace velmora {

CTweenRegistry::~CTweenRegistry() {
  // Destroying a tween may run code that calls back into the registry: empty
  // the maps first, then let the tweens go.
  Map tweens = std::move(m_tweens);
  // Both members are emptied before the moved-out locals are destroyed at the end of the
  // destructor.
  Map pending = std::move(m_pending);
  m_tweens.clear();
  m_pending.clear();
}

int32_t CTweenRegistry::Register(std::unique_ptr<ITween> tween) {
  if (!tween) return 0;
  // The counter only increases; after 2^31 - 1 tweens it starts again at 1,
  // passing over identifiers still in use.
  int32_t id = 0;
  // The loop skips identifiers still held in either map, so after wrapping from INT32_MAX to 1 a
  // long-running tween's identifier is not handed out twice.
  do {
    id = m_next_id;
    m_next_id = m_next_id == INT32_MAX ? 1 : m_next_id + 1;
  } while (m_tweens.count(id) != 0 || m_pending.count(id) != 0);
  (m_advancing ? m_pending : m_tweens)[id] = std::move(tween);
  return id;
}

void CTweenRegistry::Advance(uint32_t now) {
  // A nested Advance from inside a tween's call is ignored.
  if (m_advancing) return;
  m_advancing = true;
  for (auto it = m_tweens.begin(); it != m_tweens.end();) {
    m_current_id = it->first;
    m_drop_current = false;
    // A tween that stops or finishes itself by identifier during this call is only marked, and it
    // is erased here once the call has returned.
    const bool done = it->second->Advance(now);
    if (done || m_drop_current) {
      m_dead.push_back(std::move(it->second));
      it = m_tweens.erase(it);
    } else {
      ++it;
    }
  }
  m_current_id = 0;
  m_drop_current = false;
  m_advancing = false;
  // Identifiers are unique across both maps, so merge moves every pending tween into m_tweens.
  m_tweens.merge(m_pending);
  // Dead tweens are destroyed when this local leaves scope, after m_advancing is false, so their
  // destructors may call back into the registry in its normal mode.
  std::vector<std::unique_ptr<ITween>> dead = std::move(m_dead);
  m_dead.clear();
}

std::unique_ptr<ITween> CTweenRegistry::Take(int32_t id, ITween*& in_use) {
  in_use = nullptr;
  if (m_advancing && id == m_current_id) {
    // Asking a second time for the current tween answers null, so a second FinishById on it
    // returns false.
    if (m_drop_current) return nullptr;
    auto it = m_tweens.find(id);
    if (it == m_tweens.end()) return nullptr;
    m_drop_current = true;
    in_use = it->second.get();
    return nullptr;
  }
  for (Map* map : {&m_tweens, &m_pending}) {
    auto it = map->find(id);
    if (it != map->end()) {
      std::unique_ptr<ITween> tween = std::move(it->second);
      map->erase(it);
      return tween;
    }
  }
  return nullptr;
}

bool CTweenRegistry::FinishById(int32_t id) {
  ITween* in_use = nullptr;
  std::unique_ptr<ITween> tween = Take(id, in_use);
  // The current tween is finished or stopped in place; Advance deletes it when its call returns.
  ITween* target = tween ? tween.get() : in_use;
  if (!target) return false;
  target->Finish();
  return true;
}

bool CTweenRegistry::StopById(int32_t id) {
  ITween* in_use = nullptr;
  std::unique_ptr<ITween> tween = Take(id, in_use);
  ITween* target = tween ? tween.get() : in_use;
  if (!target) return false;
  target->Stop();
  return true;
}

bool CTweenRegistry::Contains(int32_t id) const { return Find(id) != nullptr; }

ITween* CTweenRegistry::Find(int32_t id) const {
  // A current tween that is marked for deletion counts as gone.
  if (m_advancing && id == m_current_id && m_drop_current) return nullptr;
  for (const Map* map : {&m_tweens, &m_pending}) {
    auto it = map->find(id);
    if (it != map->end()) return it->second.get();
  }
  return nullptr;
}

size_t CTweenRegistry::Size() const {
  size_t size = m_tweens.size() + m_pending.size();
  if (m_advancing && m_drop_current) --size;
  return size;
}

void CTweenRegistry::Clear() {
  if (m_advancing) {
    // Only other tweens may leave the map while the step holds its place at
    // the tween being advanced; that one goes when its call returns.
    for (auto it = m_tweens.begin(); it != m_tweens.end();) {
      if (it->first == m_current_id) {
        m_drop_current = true;
        // The current tween is stopped but left in the map, because the Advance loop holds an
        // iterator to it.
        it->second->Stop();
        ++it;
        continue;
      }
      it->second->Stop();
      m_dead.push_back(std::move(it->second));
      it = m_tweens.erase(it);
    }
    for (auto& [id, tween] : m_pending) {
      tween->Stop();
      m_dead.push_back(std::move(tween));
    }
    m_pending.clear();
    return;
  }
  Map tweens = std::move(m_tweens);
  Map pending = std::move(m_pending);
  m_tweens.clear();
  m_pending.clear();
  // The tweens are stopped after both maps are empty and are destroyed with the locals.
  for (Map* map : {&tweens, &pending}) {
    for (auto& [id, tween] : *map) tween->Stop();
  }
}

}  // namespace velmora
