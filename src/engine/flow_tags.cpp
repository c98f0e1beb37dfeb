// Tags that steer execution: jumps, calls, conditionals, macros and waits.
#include <string>
#include <string_view>

#include "engine/tag_families.h"
#include "engine/velmora.h"
#include "services/sound_service.h"
#include "services/message_text.h"
#include "variables/text_list.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

constexpr const char* kPlaceNotFound = "指定された場所は見つかりません。";
constexpr const char* kBadParameters = "パラメータが不正です。";

// Shows the text added since the last show as stop and @ do: at once while
// skipping, with the "in" tweens otherwise.
void ShowNewText(CVelmora& engine) {
  // The text facade is optional; without it nothing is shown. Skipping passes true so the text
  // appears without its tweens.
  if (auto* text = engine.GetServices().text.get()) text->ShowNewText(engine.IsSkipping());
}

void Jump(CVelmora& engine, const CScriptBlock& block) {
  // A false answer from GoTo means the file or label was not found, and level 1 is reported.
  if (!engine.GoTo(block.GetString("file"), block.GetString("label"))) {
    engine.ReportTagErrorText(1, block, kPlaceNotFound);
  }
}

void Call(CVelmora& engine, const CScriptBlock& block) {
  if (!engine.Call(block.GetString("file"), block.GetString("label"))) {
    engine.ReportTagErrorText(1, block, kPlaceNotFound);
  }
}

void ReturnTag(CVelmora& engine) {
  // Only when Return answers true does the run end; otherwise execution goes on from wherever
  // Return left the position.
  if (engine.Return()) engine.SetWaitReason(kWaitEnded);
}

void Wait(CVelmora& engine, const CScriptBlock& block) {
  const int32_t input = block.GetInt("input", 0);
  // input=2 makes the wait vanish while skipping: no condition is set and the wait reason is left
  // alone.
  if (input == 2 && engine.IsSkipping()) return;
  CVelmora::CWaitConditions& wait = engine.GetWaitConditions();
  if (block.Has("se")) {
    const std::string& channel = block.GetString("se");
    ISoundService* sound = engine.GetServices().sound.get();
    // A missing sound facade or unknown channel ends the tag without waiting, and the wait reason
    // stays unchanged.
    if (sound == nullptr || !sound->ChannelExists(channel)) return;
    if (!block.Has("time")) {
      wait.sound = true;
      wait.sound_channel = channel;
    } else {
      // With "time" the wait runs to the channel's end plus that delay: an end of 5000 and
      // time=300 give a limit of 5300. An end of 0 means no wait.
      const uint32_t end = sound->GetChannelEndTime(channel);
      if (end == 0) return;
      wait.time_limit = end + static_cast<uint32_t>(block.GetInt("time"));
    }
  } else if (block.Has("video")) {
    wait.video = true;
    wait.video_id = block.GetString("video");
  } else {
    const int32_t scenario = block.GetInt("scenario", 0);
    // scenario=1 shows the new text with its tweens, even while skipping, and waits for them;
    // scenario=2 waits for the clear tween.
    if (scenario == 1) {
      wait.text_tween = true;
      if (auto* text = engine.GetServices().text.get()) text->ShowNewText(false);
    } else if (scenario == 2) {
      wait.clear_tween = true;
    } else {
      // Otherwise a plain timed wait: now 1000 and time=500 give a limit of 1500.
      wait.time_limit = engine.GetNow() + static_cast<uint32_t>(block.GetInt("time"));
      ShowNewText(engine);
    }
  }
  // input=1 also lets a click end the wait; any other value waits on the conditions alone.
  engine.SetWaitReason(input == 1 ? kWaitClick : kWaitCondition);
}

void TagTag(CVelmora& engine, const CScriptBlock& block) {
  std::vector<std::string> items = SplitList(block.GetString("data"), engine.GetEncoding());
  // The data must be a tag name followed by key/value pairs, so the item count must be odd:
  // ["name","k","v"] passes, while an empty list or ["name","k"] is rejected.
  if (items.empty() || items.size() % 2 == 0) {
    engine.ReportTagErrorText(1, block, kBadParameters);
    return;
  }
  // The built block keeps the original line and source, so errors it reports point at this tag.
  CScriptBlock built(items[0], block.GetLine());
  built.SetSource(block.GetSource());
  for (size_t i = 1; i + 1 < items.size(); i += 2) built.SetString(items[i], items[i + 1]);
  engine.Execute(built, false);
}

}  // namespace

void RegisterFlowTags(CVelmora& engine) {
  CVelmora* e = &engine;
  engine.RegisterTag(std::string(kJumpTag), [e](const CScriptBlock& block, bool) {
    // kJumpTag moves the position to the block index stored in the tag's index parameter.
    e->SetPosition(block.GetInt(kIndexParameter));
  });
  engine.RegisterTag("tag", [e](const CScriptBlock& block, bool) { TagTag(*e, block); });
  engine.RegisterTag("stop", [e](const CScriptBlock&, bool) {
    ShowNewText(*e);
    e->SetWaitReason(kWaitStop);
    // Auto mode ends at a stop only when the automode tag's stopbystop setting asks for it.
    if (e->GetModes().stop_by_stop) e->SwitchAutoMode(false, false);
  });
  engine.RegisterTag("jump", [e](const CScriptBlock& block, bool) { Jump(*e, block); });
  engine.RegisterTag("call", [e](const CScriptBlock& block, bool) { Call(*e, block); });
  engine.RegisterTag("return", [e](const CScriptBlock&, bool) { ReturnTag(*e); });
  engine.RegisterTag("exit", [e](const CScriptBlock&, bool) { e->SetWaitReason(kWaitEnded); });
  // Lua sections ran when their file was loaded; these are accepted and ignored.
  for (const char* name : {"lua", "statusbar", "vibrate", "trophy"}) {
    engine.RegisterTag(name, [](const CScriptBlock&, bool) {});
  }
  engine.RegisterTag("@", [e](const CScriptBlock&, bool) {
    ShowNewText(*e);
    e->SetWaitReason(kWaitClick);
  });
  engine.RegisterTag("wait", [e](const CScriptBlock& block, bool) { Wait(*e, block); });
  for (const char* name : {"if", "elseif", "loop"}) {
    engine.RegisterTag(name, [e](const CScriptBlock& block, bool) {
      // An "estimate" of 0 moves the position to the stored index; any other value falls through
      // to the next block.
      if (block.GetInt("estimate") == 0) e->SetPosition(block.GetInt(kIndexParameter));
    });
  }
  engine.RegisterTag("macroadd", [e](const CScriptBlock& block, bool) {
    std::vector<std::string>& files = e->GetMacroFiles();
    const std::string& file = block.GetString("file");
    for (const std::string& listed : files) {
      // A file already listed is not added a second time.
      if (listed == file) return;
    }
    files.push_back(file);
  });
  engine.RegisterTag("macrodel", [e](const CScriptBlock& block, bool) {
    std::vector<std::string>& files = e->GetMacroFiles();
    for (auto it = files.begin(); it != files.end(); ++it) {
      if (*it == block.GetString("file")) {
        // Erasing invalidates the iterator, so the loop returns at once; only the first match is
        // removed.
        files.erase(it);
        return;
      }
    }
  });
}

}  // namespace velmora
