/*
 * Saves the engine's script state into keyed fields of a CSerializer and restores it: mode flags,
 * the caret and call stack, right-click state, event and window-button handler blocks, hook names,
 * the key configuration and the variables. Write emits these fields in one fixed order and calls
 * write_parts at set points so that other sections are written between them. Read restores only
 * the engine's own fields and skips the running auto and skip states and the debug settings; a
 * flag that cannot be read keeps its current value.
 */
#include "save/engine_record.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/velmora.h"
#include "input/velmora_key_config.h"
#include "storage/serializer.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// The single-slot events in the order of keys 40 to 49.
constexpr const char* kEventNames[] = {"automodein",    "automodeout",    "commandskipin",
                                       "commandskipout", "controlskipin", "controlskipout",
                                       "hidein",        "hideout",        "backlogin",
                                       "backlogout"};
// The event at position n of kEventNames is saved under key 40 + n, so reordering the names
// changes which key each event uses.
constexpr uint32_t kFirstEventKey = 40;
// The hooks in the engine's order (EHook).
constexpr uint32_t kHookKeys[CVelmora::kHookCount] = {34, 38, 50, 69, 70, 84, 80};

// A serialized block holds at least its line and its name's length.
constexpr uint32_t kMinimumBlockBytes = 8;

// One handler block or none, as a sequence of at most one: a slot saved
// without the handler clears it on load.
void WriteBlock(CSerializer& s, uint32_t key, const ScriptBlockPtr& block) {
  // A count of 0 or 1 followed by the block, so an empty slot is saved explicitly rather than left
  // out.
  s.WriteCount(key, block ? 1 : 0);
  if (block) s.WriteObject(0, *block);
}

// False when the count or the block cannot be read, and block is then unchanged; a count of 0
// clears it, and any count above 0 reads one block.
bool ReadBlock(CSerializer& s, uint32_t key, ScriptBlockPtr& block) {
  uint32_t count = 0;
  if (!s.ReadCount(key, count)) return false;
  if (count == 0) {
    block.reset();
    return true;
  }
  auto read = std::make_shared<CScriptBlock>();
  if (!s.ReadObject(0, *read)) return false;
  block = std::move(read);
  return true;
}

template <class Map>
void WriteBlockMap(CSerializer& s, uint32_t key, const Map& map) {
  uint32_t count = 0;
  // Null entries are skipped both here and in the loop below, so the count matches the number of
  // entries written.
  for (const auto& entry : map) count += entry.second ? 1 : 0;
  s.WriteCount(key, count);
  for (const auto& [name, block] : map) {
    if (!block) continue;
    if constexpr (std::is_same_v<typename Map::key_type, int32_t>) {
      s.WriteInt32(0, name);
    } else {
      s.WriteString(0, name);
    }
    s.WriteObject(0, *block);
  }
}

template <class Map>
void ReadBlockMap(CSerializer& s, uint32_t key, Map& map) {
  uint32_t count = 0;
  if (!s.ReadCount(key, count, kMinimumBlockBytes)) return;
  Map result;
  for (uint32_t n = 0; n < count; ++n) {
    typename Map::key_type name{};
    bool named = false;
    if constexpr (std::is_same_v<typename Map::key_type, int32_t>) {
      named = s.ReadInt32(0, name);
    } else {
      named = s.ReadString(0, name);
    }
    auto block = std::make_shared<CScriptBlock>();
    if (!named || !s.ReadObject(0, *block)) return;
    result[name] = std::move(block);
  }
  map = std::move(result);
}

void WriteNameSet(CSerializer& s, uint32_t key, const std::vector<std::string>& names) {
  // Going through std::map collapses duplicates and saves the names sorted; the values are only a
  // placeholder.
  std::map<std::string, std::string> set;
  for (const std::string& name : names) set[name] = "1";
  s.WriteTextMap(key, set);
}

// The names come back sorted and unique; if the map cannot be read, the list is left as it was.
void ReadNameSet(CSerializer& s, uint32_t key, std::vector<std::string>& names) {
  std::map<std::string, std::string> set;
  if (!s.ReadTextMap(key, set)) return;
  names.clear();
  for (auto& entry : set) names.push_back(entry.first);
}

// Any nonzero byte reads as true; a byte that cannot be read leaves value untouched.
bool ReadFlag(CSerializer& s, uint32_t key, bool& value) {
  uint8_t byte = 0;
  if (!s.ReadByte(key, byte)) return false;
  value = byte != 0;
  return true;
}

}  // namespace

void CEngineRecord::Write(CSerializer& s, int32_t autosave_mode,
                          const PartWriter& write_parts) const {
  CVelmora& e = m_engine;
  CVelmora::CModes& modes = e.GetModes();
  s.WriteByte(1, modes.auto_allowed ? 1 : 0);
  // Keys 72 to 74 record whether auto mode and the two skips are running; Read does not restore
  // them.
  s.WriteByte(72, e.IsAutoMode() ? 1 : 0);
  // The indicator shown while auto mode is on, by name.
  std::map<std::string, std::string> indicators;
  // At most one indicator name, kept as a one-entry text map; no indicator gives an empty map.
  if (!modes.auto_indicator.empty()) indicators[modes.auto_indicator] = "1";
  s.WriteTextMap(19, indicators);
  s.WriteByte(2, modes.skip_allowed ? 1 : 0);
  s.WriteByte(73, e.IsCommandSkip() ? 1 : 0);
  s.WriteByte(74, e.IsControlSkip() ? 1 : 0);
  s.WriteStrings(36, e.GetMacroFiles());
  s.WriteByte(71, modes.read_tracking ? 1 : 0);
  // Every position takes a fresh copy of its block, by which a later load
  // finds it again in an edited script.
  e.RefreshCaretBlocks();
  s.WriteObject(3, e.GetCaret());
  const std::deque<CCaret>& stack = e.GetCallStack();
  s.WriteCount(0, static_cast<uint32_t>(stack.size()));
  for (const CCaret& caret : stack) s.WriteObject(0, caret);
  const CVelmora::CRightClick& rclick = e.GetRightClick();
  s.WriteByte(6, rclick.enabled ? 1 : 0);
  s.WriteString(51, rclick.file);
  s.WriteByte(7, rclick.running ? 1 : 0);
  s.WriteInt32(8, rclick.nesting);
  s.WriteInt32(5, autosave_mode);
  s.WriteInt32(9, e.GetDebugMode());
  s.WriteInt32(39, e.GetDebugLevel());
  s.WriteByte(57, modes.stop_by_click ? 1 : 0);
  s.WriteByte(58, modes.stop_by_stop ? 1 : 0);
  s.WriteStrings(35, modes.auto_sync_channels);
  s.WriteByte(68, modes.skip_unread ? 1 : 0);
  s.WriteString(81, modes.avoid_picture);
  s.WriteInt32(82, modes.avoid_window_button);
  // The caller writes its own sections here and at the later write_parts calls, in this fixed
  // sequence.
  write_parts(ESavedSection::kMessageLayers);
  s.WriteByte(15, modes.hide_allowed ? 1 : 0);
  WriteNameSet(s, 16, modes.hide_layers);
  // With the backlog allowed flag (17) among them.
  write_parts(ESavedSection::kBacklogSettings);
  s.WriteInt32(79, modes.screen_direction);
  CVelmora::CEventSlots& events = e.GetEventSlots();
  WriteBlockMap(s, 56, events.push_once);
  WriteBlockMap(s, 78, events.push_repeat);
  const auto single = [&events](const char* name) {
    auto found = events.single.find(name);
    return found == events.single.end() ? ScriptBlockPtr() : found->second;
  };
  for (uint32_t n = 0; n < std::size(kEventNames); ++n) {
    WriteBlock(s, kFirstEventKey + n, single(kEventNames[n]));
  }
  WriteBlockMap(s, 83, events.window_buttons);
  WriteBlock(s, 77, events.window_button_default);
  WriteBlock(s, 33, single("dirchg"));
  for (int hook = 0; hook < CVelmora::kHookCount; ++hook) {
    s.WriteString(kHookKeys[hook], e.GetHookName(static_cast<CVelmora::EHook>(hook)));
  }
  write_parts(ESavedSection::kLayerHistory);
  write_parts(ESavedSection::kAnimation);
  write_parts(ESavedSection::kSaveTables);
  s.WriteObject(65, e.GetKeyConfig());
  s.WriteObject(30, e.GetVariables());
  write_parts(ESavedSection::kLayerNames);
  write_parts(ESavedSection::kBacklog);
  write_parts(ESavedSection::kOwn);
}

void CEngineRecord::Read(CSerializer& s, int32_t& autosave_mode) {
  CVelmora& e = m_engine;
  CVelmora::CModes& modes = e.GetModes();
  ReadFlag(s, 1, modes.auto_allowed);
  std::map<std::string, std::string> indicators;
  if (s.ReadTextMap(19, indicators)) {
    // An empty map clears the indicator; of several names, only the first in sorted order is kept.
    modes.auto_indicator = indicators.empty() ? std::string() : indicators.begin()->first;
  }
  ReadFlag(s, 2, modes.skip_allowed);
  std::vector<std::string> macros;
  if (s.ReadStrings(36, macros)) e.GetMacroFiles() = std::move(macros);
  ReadFlag(s, 71, modes.read_tracking);
  CCaret caret;
  // The call stack is read only after the current caret was read; if the caret fails, both keep
  // their current values.
  if (s.ReadObject(3, caret)) {
    e.GetCaret() = std::move(caret);
    uint32_t count = 0;
    // The third argument, 8, is the same value as kMinimumBlockBytes used for block maps.
    if (s.ReadCount(0, count, 8)) {
      std::deque<CCaret> stack;
      for (uint32_t n = 0; n < count; ++n) {
        CCaret saved;
        // A bad entry ends the stack at the carets read so far, and that shorter stack still
        // replaces the current one.
        if (!s.ReadObject(0, saved)) break;
        stack.push_back(std::move(saved));
      }
      e.GetCallStack() = std::move(stack);
    }
  }
  CVelmora::CRightClick& rclick = e.GetRightClick();
  ReadFlag(s, 6, rclick.enabled);
  s.ReadString(51, rclick.file);
  ReadFlag(s, 7, rclick.running);
  s.ReadInt32(8, rclick.nesting);
  s.ReadInt32(5, autosave_mode);
  // The debug mode and level (keys 9 and 39) stay as this run was started:
  // a slot saved in a run without logging would otherwise silence the log
  // of the run that loads it, the load's own messages included.
  ReadFlag(s, 57, modes.stop_by_click);
  ReadFlag(s, 58, modes.stop_by_stop);
  s.ReadStrings(35, modes.auto_sync_channels);
  ReadFlag(s, 68, modes.skip_unread);
  s.ReadString(81, modes.avoid_picture);
  s.ReadInt32(82, modes.avoid_window_button);
  ReadFlag(s, 15, modes.hide_allowed);
  ReadNameSet(s, 16, modes.hide_layers);
  s.ReadInt32(79, modes.screen_direction);
  CVelmora::CEventSlots& events = e.GetEventSlots();
  ReadBlockMap(s, 56, events.push_once);
  ReadBlockMap(s, 78, events.push_repeat);
  for (uint32_t n = 0; n < std::size(kEventNames); ++n) {
    ScriptBlockPtr block;
    // A slot that cannot be read keeps its handler, and one saved empty is removed from single.
    if (!ReadBlock(s, kFirstEventKey + n, block)) continue;
    if (block) {
      events.single[kEventNames[n]] = std::move(block);
    } else {
      events.single.erase(kEventNames[n]);
    }
  }
  ReadBlockMap(s, 83, events.window_buttons);
  ReadBlock(s, 77, events.window_button_default);
  ScriptBlockPtr dirchg;
  if (ReadBlock(s, 33, dirchg)) {
    if (dirchg) {
      events.single["dirchg"] = std::move(dirchg);
    } else {
      events.single.erase("dirchg");
    }
  }
  // Read back in the same EHook order that Write used, into the engine's own name strings.
  for (int hook = 0; hook < CVelmora::kHookCount; ++hook) {
    s.ReadString(kHookKeys[hook], e.GetHookName(static_cast<CVelmora::EHook>(hook)));
  }
  s.ReadObject(65, e.GetKeyConfig());
  s.ReadObject(30, e.GetVariables());
}

}  // namespace velmora
