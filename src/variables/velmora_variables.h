#pragma once
// CVelmoraVariables: the engine's variable store and expression evaluator.
// A name's first two bytes decide its scope: "g." global (shared by every
// save slot, kept in "saveg.dat"), "s." system (settings and engine status,
// kept in "system.dat"), "t." temporary (never saved), anything else a game
// variable of the current play-through (kept in each save slot). The store
// tracks whether a "g." value changed since "saveg.dat" was last written.
//
// On top of the flat store sits a stack of local frames, one per active call
// or macro. Reads (Find, GetInt, GetString, and therefore every variable an
// expression names) consult the top frame first and fall back to the own
// store; frames below the top are invisible. Writes always go to the own
// store; a frame is filled by writing into the frame object itself.
//
// It knows nothing of files: the save-data code decides when files are
// written and asks this store for the scopes to put in them. As an
// ISerializable it writes what a save slot holds: the quote characters, the
// game variables and the local frames.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "storage/serializable.h"
#include "variables/compute.h"

namespace velmora {

class CVelmoraVariables : public CCompute, public ISerializable {
 public:
  enum class EScope { kGame, kGlobal, kSystem, kTemporary };
  // Name to text form, the shape in which every file holds variables.
  using TextMap = std::map<std::string, std::string>;

  // Keys of a serialized store.
  static constexpr uint32_t kKeyQuoteCharacters = 1;
  static constexpr uint32_t kKeyVariables = 2;
  static constexpr uint32_t kKeyFrames = 3;

  static constexpr std::string_view kGlobalPrefix = "g.";
  static constexpr std::string_view kSystemPrefix = "s.";
  static constexpr std::string_view kTemporaryPrefix = "t.";

  CVelmoraVariables() = default;
  ~CVelmoraVariables() override;

  // Top frame first, then the own store. GetInt and GetString read through
  // Find, so they see the same cell.
  CVariant* Find(std::string_view name) override;
  // Writes go to the own store. Assigning the value a variable already holds
  // changes nothing (the cell keeps its kind); a new value for a "g." name
  // marks the globals changed.
  bool SetInt(std::string_view name, int32_t number) override;
  bool SetString(std::string_view name, std::string_view text) override;
  // As in CVariables, except that the empty name keeps every "s." variable.
  // Removing a "g." variable marks the globals changed.
  void Delete(std::string_view name) override;
  // Removes the game and "t." variables; "g." and "s." stay.
  virtual void ClearTemporary();

  // Local frames. PushFrame returns the new, empty top frame; PopFrame
  // destroys the top frame and is true on failure (no frame).
  CVelmoraVariables& PushFrame();
  bool PopFrame();
  CVelmoraVariables* GetTopFrame();
  const CVelmoraVariables* GetTopFrame() const;
  std::size_t GetFrameCount() const { return m_frames.size(); }
  const CVelmoraVariables& GetFrame(std::size_t index) const { return *m_frames[index]; }
  void ClearFrames() { m_frames.clear(); }

  // Whether "saveg.dat" must be written: set when a "g." variable gets a new
  // value or is removed; the save-data code clears it once the file is written.
  bool IsGlobalsChanged() const { return m_globals_changed; }
  void SetGlobalsChanged(bool changed) { m_globals_changed = changed; }

  // The scope of a name, by its first two bytes.
  static bool IsGlobalName(std::string_view name) { return name.starts_with(kGlobalPrefix); }
  static bool IsSystemName(std::string_view name) { return name.starts_with(kSystemPrefix); }
  static bool IsTemporaryName(std::string_view name) { return name.starts_with(kTemporaryPrefix); }
  // A game variable: none of the three prefixes.
  static bool IsGameName(std::string_view name) {
    return !IsGlobalName(name) && !IsSystemName(name) && !IsTemporaryName(name);
  }
  static EScope GetScope(std::string_view name);

  // Every own variable of one scope as name -> text: the "g." scope is what
  // "saveg.dat" holds, the "s." scope what "system.dat" holds.
  TextMap GetTexts(EScope scope) const;
  // Restores name -> text pairs read from a file with SetString; names of
  // other scopes are ignored. Restoring the globals is no change of them:
  // the flag keeps the state it had.
  void RestoreTexts(EScope scope, const TextMap& texts);

  // A save slot's part: the quote characters, the game variables as text and
  // the frames, each frame by the same rules.
  void Serialize(CSerializer& serializer) const override;
  // Runs ClearTemporary, restores the game variables (as text) and replaces
  // the frames with those read. A field missing from the data keeps its
  // current state.
  void Deserialize(CSerializer& serializer) override;

 private:
  std::deque<std::unique_ptr<CVelmoraVariables>> m_frames;  // the back is the top
  bool m_globals_changed = false;
  // Frames do not nest: a frame saves no frames of its own and ignores any
  // in the data it reads, which also bounds the recursion on damaged data.
  bool m_is_frame = false;
};

}  // namespace velmora
