/*
 * Maps label names to block indices with an open-addressing hash table. Entries stay in insertion
 * order in one vector, and a power-of-two slot vector indexes them by linear probing. Each slot
 * packs the name's 32-bit hash in its high half and the entry index plus one in its low half, with
 * 0 marking an empty slot. Emplace and reserve keep at most three quarters of the slots used, so
 * every probe reaches an empty slot. There is no removal; clear drops both vectors.
 */
#include "script/label_table.h"

#include <bit>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace velmora {
namespace {

uint32_t HashName(std::string_view name) {
  const size_t hash = std::hash<std::string_view>()(name);
  // Folds the high half of the hash into the low half, so that both halves count in the 32 bits
  // kept.
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

uint32_t SlotHash(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }
// The index is stored plus one so that 0 stays free as the empty mark; a stored 3 is entry 2.
size_t SlotEntry(uint64_t slot) { return static_cast<size_t>(static_cast<uint32_t>(slot)) - 1; }

}  // namespace

void CLabelTable::clear() {
  m_entries.clear();
  m_slots.clear();
}

void CLabelTable::reserve(size_t count) {
  m_entries.reserve(count);
  // At most three quarters of the slots are used.
  if (count + count / 3 + 1 > m_slots.size()) Rehash(std::bit_ceil(count + count / 3 + 1));
}

size_t CLabelTable::Probe(std::string_view name, uint32_t hash) const {
  const size_t mask = m_slots.size() - 1;
  // The mask works only because the slot count is a power of two; the loop ends because the table
  // is never full.
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const uint64_t slot = m_slots[at];
    if (slot == 0) return at;
    // The stored hashes are compared before the strings, so most slots are passed without a string
    // comparison.
    if (SlotHash(slot) == hash && m_entries[SlotEntry(slot)].first == name) return at;
  }
}

void CLabelTable::Rehash(size_t slots) {
  // The old vector takes the same allocator, so its memory returns to the same arena when it is
  // dropped.
  std::vector<uint64_t, TArenaAllocator<uint64_t>> old(m_slots.get_allocator());
  old.swap(m_slots);
  m_slots.assign(std::max<size_t>(slots, 16), 0);
  const size_t mask = m_slots.size() - 1;
  for (const uint64_t slot : old) {
    if (slot == 0) continue;
    // Slots are placed again by their stored hash, so no name is hashed again and the entries do
    // not move.
    size_t at = SlotHash(slot) & mask;
    while (m_slots[at] != 0) at = (at + 1) & mask;
    m_slots[at] = slot;
  }
}

CLabelTable::iterator CLabelTable::find(std::string_view name) const {
  // No slots exist before the first emplace or reserve.
  if (m_slots.empty()) return end();
  const uint64_t slot = m_slots[Probe(name, HashName(name))];
  return slot == 0 ? end() : begin() + static_cast<std::ptrdiff_t>(SlotEntry(slot));
}

int32_t CLabelTable::at(std::string_view name) const {
  const iterator found = find(name);
  if (found == end()) throw std::out_of_range("no such label");
  return found->second;
}

std::pair<CLabelTable::iterator, bool> CLabelTable::emplace(std::string_view name,
                                                            int32_t index) {
  // The table grows before it inserts. The first emplace turns 0 slots into 16 (Rehash's minimum),
  // and with 16 slots the 13th label (52 > 48) doubles them to 32.
  if ((m_entries.size() + 1) * 4 > m_slots.size() * 3) Rehash(m_slots.size() * 2);
  const uint32_t hash = HashName(name);
  const size_t at = Probe(name, hash);
  // A name that is already present keeps its index here, and insert_or_assign overwrites that
  // index afterwards.
  if (m_slots[at] != 0) return {begin() + static_cast<std::ptrdiff_t>(SlotEntry(m_slots[at])), false};
  if (m_entries.size() >= UINT32_MAX - 1) throw std::length_error("too many labels");
  m_entries.emplace_back(std::string(name), index);
  // After the push, the size is the new entry's index plus one.
  m_slots[at] = static_cast<uint64_t>(hash) << 32 | static_cast<uint64_t>(m_entries.size());
  return {end() - 1, true};
}

std::pair<CLabelTable::iterator, bool> CLabelTable::insert_or_assign(std::string_view name,
                                                                     int32_t index) {
  const auto [found, added] = emplace(name, index);
  if (!added) m_entries[static_cast<size_t>(found - begin())].second = index;
  return {found, added};
}

bool CLabelTable::operator==(const CLabelTable& other) const {
  if (size() != other.size()) return false;
  // Each name is looked up in the other table, so the order in which labels were added does not
  // matter.
  for (const auto& [name, index] : m_entries) {
    const iterator found = other.find(name);
    if (found == other.end() || found->second != index) return false;
  }
  return true;
}

}  // namespace velmora
