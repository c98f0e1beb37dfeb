#pragma once
// IEngineContext: the narrow view of the engine that a subsystem (layers,
// animation, text, fonts, sound, video, ...) holds. Through it a subsystem
// registers its tag handlers, reads and changes the wait state, fires or
// holds back event handlers, defers work to the next frame, reports
// messages, and reads the variables, the play modes, the frame clock and the
// data set. It knows nothing of any subsystem, and subsystems know the engine
// only through it, so their tags live in their own folders.
//
// IEngineSubsystem: what a subsystem offers the engine when it is attached
// after the engine is built: its tags, and the service facades (engine_services.h)
// through which the frame loop, the var tag and the Lua API reach it.

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/wait_reason.h"
#include "script/script_block.h"
#include "storage/encoding.h"

namespace velmora {

class CFileFactory;
class CVelmoraInput;
class CVelmoraVariables;
struct CEngineServices;

class IEngineContext {
 public:
  using TagHandler = std::function<void(const CScriptBlock& block, bool replaying)>;
  using DeferredCall = std::function<void()>;

  virtual ~IEngineContext() = default;

  // --- tags ------------------------------------------------------------------
  // Registers (or replaces) the handler of a tag name. Subsystems register
  // their tags in the order of the tag index.
  virtual void RegisterTag(std::string name, TagHandler handler) = 0;

  // --- wait state ------------------------------------------------------------
  virtual int32_t GetWaitReason() const = 0;
  // Changes the reason with its side effects (hooks, glyph, saves, events).
  virtual void SetWaitReason(int32_t reason) = 0;
  // Previous := current, current := reason, with no side effects.
  virtual void WriteWaitReason(int32_t reason) = 0;
  // Back to the previous reason; fires the held-back layer events.
  virtual void RestoreWaitReason() = 0;
  virtual CWaitConditions& GetWaitConditions() = 0;

  // --- events and deferred work ---------------------------------------------
  // Fires a stored event-handler block; answers whether the frame goes on.
  virtual bool RunEventHandler(const CScriptBlock& block) = 0;
  // A layer pointer-event handler: fired at once while the script runs or
  // waits at a click, stop or condition, otherwise held back until the next
  // RestoreWaitReason.
  virtual void QueueLayerEvent(ScriptBlockPtr block) = 0;
  // Runs the call at the start of the next frame, before any script block.
  virtual void Defer(DeferredCall call) = 0;
  // Runs the call at every restart of the game (the reset tag), when the new
  // layer tree is in place: what the scenario put up outside the layer tree
  // (sliders, text entries) goes with the old game.
  virtual void OnReset(DeferredCall call) {}
  // Runs `blocks`, in order, before anything else queued and before the
  // next script block (a text that did not fit queues its own page break).
  virtual void QueueNext(std::vector<ScriptBlockPtr> blocks) {}
  // Runs a tag again to rebuild saved state (a restore): the handler gets
  // `replaying` set and records nothing.
  virtual void ReplayTag(const CScriptBlock& block) {}

  // --- messages --------------------------------------------------------------
  // The engine's reporter. Formats are UTF-8 and converted by the engine to
  // the script encoding; text arguments must be in the script encoding
  // (names and text from scripts are; engine texts go through ToScriptText
  // or ReportTagErrorText), so every line reaches the log in it.
  virtual void VLog(int32_t level, const char* format, va_list args) = 0;
  virtual void VReportTagError(int32_t level, const CScriptBlock& block, const char* format,
                               va_list args) = 0;
  void Log(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4))) {
    va_list args;
    va_start(args, format);
    VLog(level, format, args);
    va_end(args);
  }
  void ReportTagError(int32_t level, const CScriptBlock& block, const char* format, ...)
      __attribute__((format(printf, 4, 5))) {
    va_list args;
    va_start(args, format);
    VReportTagError(level, block, format, args);
    va_end(args);
  }
  // An engine text (UTF-8: a message constant, an answer of a library) in
  // the script encoding, to be passed as an argument beside names and text
  // from scripts.
  std::string ToScriptText(std::string_view utf8) const {
    return GetEncoding() == kEncodingShiftJis ? Utf8ToShiftJis(utf8) : std::string(utf8);
  }
  // Reports an engine text (UTF-8) as the whole message.
  void ReportTagErrorText(int32_t level, const CScriptBlock& block, std::string_view utf8) {
    ReportTagError(level, block, "%s", ToScriptText(utf8).c_str());
  }

  // --- state the subsystems read ---------------------------------------------
  virtual CVelmoraVariables& GetVariables() = 0;
  virtual CVelmoraInput& GetInput() = 0;
  // Skipping of any kind (command skip, control skip, debug skip).
  virtual bool IsSkipping() const = 0;
  virtual bool IsAutoMode() const = 0;
  // The avoid state (a cover picture over the game): no layer event fires.
  virtual bool IsAvoiding() const = 0;
  // A debug skip races to the block the debugger chose (a kind of skipping;
  // text is not even added).
  virtual bool IsDebugSkipping() const = 0;
  // The engine's random generator (names of message layers made without
  // one).
  virtual uint32_t NextRandom() { return 0; }
  // The frame clock in milliseconds (the virtual clock in headless runs).
  virtual uint32_t GetNow() const = 0;
  // The wall clock in Unix seconds: the system's, or in headless runs the
  // virtual one that follows the frame clock. Files a subsystem writes take
  // this time when the run is headless (see IsWallClockVirtual).
  virtual int64_t GetUnixTime() const = 0;
  virtual bool IsWallClockVirtual() const = 0;
  // The script and name encoding (storage/encoding.h codes).
  virtual int32_t GetEncoding() const = 0;
  // The data set's file factory (magic paths, loose files, packs).
  virtual const std::shared_ptr<CFileFactory>& GetFiles() const = 0;
  // The save folder (UTF-8), where screenshots and saved layers go.
  virtual const std::string& GetSaveFolder() const = 0;
  // The script file being executed (the default file of links and events).
  virtual const std::string& GetCurrentFile() const = 0;
  // The block that runs next at the current position (a queued block
  // first); nullptr when there is none.
  virtual const CScriptBlock* GetNextBlock() = 0;
  // Whether the player may open the backlog (the backlog tag's "allow").
  virtual void SetBacklogAllowed(bool allowed) = 0;
  virtual bool IsBacklogAllowed() const = 0;
};

class IEngineSubsystem {
 public:
  virtual ~IEngineSubsystem() = default;

  // Registers the subsystem's tags with `engine` and publishes the facades it
  // answers into `services`. Called once, after the engine is constructed and
  // before it boots; the engine keeps the subsystem alive until it is
  // destroyed.
  virtual void Attach(IEngineContext& engine, CEngineServices& services) = 0;
};

}  // namespace velmora
