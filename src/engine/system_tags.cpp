// Small system tags: debugging, the window caption, the browser, engine
// functions triggered by scripts (exec), and the restart.
#include <string>

#include "engine/engine_var_tag_host.h"
#include "engine/tag_families.h"
#include "engine/velmora.h"
#include "services/debug_service.h"
#include "services/save_service.h"
#include "services/save_transfer.h"
#include "storage/encoding.h"
#include "storage/file.h"
#include "storage/file_factory.h"
#include "storage/file_system.h"
#include "storage/pack_archive.h"
#include "variables/var_tag.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// The rclick, hide and backlog requests of exec: the frame loop answers them
// at its next wait pass.
void Request(CVelmora& engine, bool& flag) {
  flag = true;
  // A restoring wait is kept as it is; any other reason becomes a conditional wait, written
  // without SetWaitReason's side effects.
  if (engine.GetWaitReason() != kWaitRestoring) engine.WriteWaitReason(kWaitCondition);
  // Setting the time limit to the current time makes the conditional wait already due at the next
  // pass.
  engine.GetWaitConditions().time_limit = engine.GetNow();
}

void Exec(CVelmora& engine, const CScriptBlock& block) {
  const std::string& command = block.GetString("command");
  // Only an explicit mode="0" means off. An absent mode or any other value means on.
  const bool off = block.Has("mode") && block.GetString("mode") == "0";
  IEngineHost* host = engine.GetServices().host.get();
  if (command == "rclick") {
    Request(engine, engine.GetRightClick().request);
  } else if (command == "automode") {
    // Forced, so exec can turn auto mode on even while auto_allowed is false.
    engine.SwitchAutoMode(!off, true);
  } else if (command == "skip") {
    // Without a mode, skip toggles command skip; with a mode, it sets command skip on or off.
    engine.SwitchCommandSkip(block.Has("mode") ? !off : !engine.IsCommandSkip(), true);
  } else if (command == "hide") {
    Request(engine, engine.GetHideRequest());
  } else if (command == "backlog") {
    Request(engine, engine.GetBacklogRequest());
  } else if (command == "fullscreen") {
    // The window commands do nothing without a host, and an unrecognised command does nothing at
    // all.
    if (host) host->ToggleFullScreen();
  } else if (command == "minimize") {
    if (host) host->ToggleMinimized();
  }
}

void FileTag(CVelmora& engine, const CScriptBlock& block) {
  const std::string& command = block.GetString("command");
  if (command == "copy") {
    std::shared_ptr<CFile> source = engine.GetServices().files->Create();
    if (source->Open(block.GetString("src"))) {
      engine.ReportTagError(1, block, "ファイルが見つかりません。");
      return;
    }
    if (CopyFileReplacing(*source, block.GetString("dst"), engine.GetEncoding())) {
      engine.ReportTagError(1, block, "書き込み先ファイルが作成できません。");
    } else if (engine.IsWallClockVirtual()) {
      // A headless run stamps what it writes with its own clock.
      SetFileModificationTime(block.GetString("dst"), engine.GetUnixTime(), engine.GetEncoding());
    }
  } else if (command == "delete") {
    // The delete command removes the path named by "target" in the game's encoding.
    RemoveFile(block.GetString("target"), engine.GetEncoding());
  } else if (command == "clear_cache") {
    // The clear_cache command empties the pack cache.
    ClearPackCache();
  }
}

}  // namespace

// The debug web server takes neither the well-known ports nor the
// ephemeral range.
constexpr int32_t kFirstServerPort = 1024;
constexpr int32_t kLastServerPort = 49151;

void RegisterSystemTags(CVelmora& engine) {
  // The handlers capture the engine by raw pointer. They are stored in the engine's own tag map,
  // so they go when the engine goes.
  CVelmora* e = &engine;
  // The var tag keeps its host for the engine's lifetime.
  auto var_host = std::make_shared<CEngineVarTagHost>(engine);
  auto var = std::make_shared<CVarTag>(*var_host);
  engine.RegisterTag("var", [var_host, var](const CScriptBlock& block, bool) { var->Execute(block); });
  engine.RegisterTag("debug", [e](const CScriptBlock& block, bool) {
    // Each attribute is applied only when it is present, so one debug tag can change the mode, the
    // level or the server independently; mode 2 also opens the debugger channel.
    if (block.Has("mode")) e->SetDebugMode(block.GetInt("mode"));
    if (block.Has("level")) e->SetDebugLevel(block.GetInt("level"));
    if (block.Has("server")) {
      const int32_t port = block.GetInt("server");
      IDebugService* debug = e->GetServices().debug.get();
      // A port outside 1024 to 49151, or a missing debug service, means nothing happens. For
      // example, server=80 is ignored, while server=8080 starts the server.
      if (debug != nullptr && port >= kFirstServerPort && port <= kLastServerPort) {
        debug->StartServer(static_cast<uint16_t>(port), block.GetString("server_root"));
      }
    }
  });
  engine.RegisterTag("debugprint", [e](const CScriptBlock& block, bool) {
    // The line reads "file(line): data". Its level defaults to 0, which passes VLog's level test
    // whenever the debug level is zero or more.
    e->Log(block.GetInt("level", 0), "%s(%d): %s", e->GetCurrentFile().c_str(), block.GetLine(),
           block.GetString("data").c_str());
  });
  engine.RegisterTag("debugreload", [e](const CScriptBlock& block, bool) {
    e->ReloadScripts();
    // Only dialog="0" suppresses the notice after the reload.
    if (block.GetString("dialog") != "0") e->ShowReloadNotice();
  });
  engine.RegisterTag("caption", [e](const CScriptBlock& block, bool) {
    const std::string& data = block.GetString("data");
    if (auto* host = e->GetServices().host.get()) {
      // The host takes UTF-8, so a Shift_JIS game's caption is converted first.
      host->SetCaption(e->IsUtf8() ? data : ShiftJisToUtf8(data));
    }
  });
  engine.RegisterTag("openbrowser", [e](const CScriptBlock& block, bool) {
    if (auto* host = e->GetServices().host.get()) host->OpenDocument(block.GetString("url"));
  });
  engine.RegisterTag("exec", [e](const CScriptBlock& block, bool) { Exec(*e, block); });
  engine.RegisterTag("callnative", [e](const CScriptBlock& block, bool) {
    IEngineHost* host = e->GetServices().host.get();
    // Without a host the result is an empty string, which is still stored when "result" is given.
    const std::string result =
        host ? host->CallNative(block.GetString("module"), block.GetString("method"),
                                block.GetString("param"))
             : std::string();
    // Without "result" the call is made for its effect only.
    if (block.Has("result")) e->GetVariables().SetString(block.GetString("result"), result);
  });
  engine.RegisterTag("unison", [e](const CScriptBlock& block, bool) {
    ISaveTransfer* transfer = e->GetServices().transfer.get();
    if (transfer == nullptr) return;
    const std::string text = transfer->Transfer(block.GetString("file"), block.GetString("server"),
                                                block.GetString("appname"), block.GetString("id"),
                                                block.GetString("pass"));
    // An empty text means the transfer succeeded. Any other text is logged as an error and stored
    // in s.result, so s.result is left untouched on success.
    if (text.empty()) return;
    e->ReportTagError(1, block, "%s", text.c_str());
    e->GetVariables().SetString("s.result", text);
  });
  engine.RegisterTag("file", [e](const CScriptBlock& block, bool) { FileTag(*e, block); });
  engine.RegisterTag("reset", [e](const CScriptBlock&, bool) {
    // The global data is saved before the reboot; the temporary variables are cleared after
    // Boot(true).
    if (auto* save = e->GetServices().save.get()) save->SaveGlobal(true);
    e->Boot(true);
    e->GetVariables().ClearTemporary();
  });
}

}  // namespace velmora
