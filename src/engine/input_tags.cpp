// Input tags: keyconfig, mouse and rclick.
#include <optional>
#include <string>

#include "engine/tag_families.h"
#include "engine/velmora.h"
#include "input/right_click_settings.h"
#include "input/velmora_input.h"
#include "input/velmora_key_config.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// An absent key becomes nullopt, so the callee can tell "not given" from a given value such as 0.
std::optional<int32_t> OptionalInt(const CScriptBlock& block, std::string_view key) {
  if (!block.Has(key)) return std::nullopt;
  return block.GetInt(key);
}

std::optional<std::string_view> OptionalText(const CScriptBlock& block, std::string_view key) {
  if (!block.Has(key)) return std::nullopt;
  // The view points into the block's own string and must be used while the block is alive.
  return block.GetString(key);
}

}  // namespace

void RegisterInputTags(CVelmora& engine) {
  CVelmora* e = &engine;
  engine.RegisterTag("keyconfig", [e](const CScriptBlock& block, bool) {
    // Non-UTF-8 games pass true as the last argument. A non-empty answer is a UTF-8 error message,
    // so it goes through ReportTagErrorText to be converted.
    const std::string error = e->GetKeyConfig().ApplyKeyConfig(
        OptionalInt(block, "role"), block.GetString("keys"), !e->IsUtf8());
    if (!error.empty()) e->ReportTagErrorText(1, block, error);
  });
  engine.RegisterTag("mouse", [e](const CScriptBlock& block, bool) {
    // Each absent parameter reaches ApplyMouse as nullopt, so it can tell apart what this tag
    // gave.
    e->GetInput().ApplyMouse(OptionalInt(block, "left"), OptionalInt(block, "top"),
                             OptionalText(block, "hide"), OptionalInt(block, "autohide"),
                             e->GetNow());
  });
  engine.RegisterTag("rclick", [e](const CScriptBlock& block, bool) {
    // The current settings are copied, the given parameters are applied to the copy, and both
    // fields are written back, so parameters left out keep their values.
    TRightClickSettings settings{e->GetRightClick().enabled, e->GetRightClick().file};
    settings.Apply(OptionalText(block, "allow"), OptionalText(block, "file"));
    e->GetRightClick().enabled = settings.enabled;
    e->GetRightClick().file = settings.file;
  });
}

}  // namespace velmora
