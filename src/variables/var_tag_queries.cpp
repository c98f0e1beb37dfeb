// The var tag's queries of the screen, message layers, backlog, layers,
// sound and fonts, asked of those subsystems' facades. Each writes nothing
// while the facade is absent or answers "not available".
#include <algorithm>

#include "services/font_cache_service.h"
#include "services/stage_service.h"
#include "script/script_block.h"
#include "services/sound_service.h"
#include "storage/encoding.h"
#include "services/backlog_service.h"
#include "services/message_text.h"
#include "variables/var_tag.h"
#include "variables/var_tag_host.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// These helpers fold "no facade" and "facade says not available" into a single nullopt, so each
// caller needs only one check.
std::optional<CScreenState> ScreenState(IVarTagHost& host) {
  IStageService* stage = host.GetStage();
  return stage ? stage->GetScreenState() : std::nullopt;
}

std::optional<CMessageLayerMetrics> MessageLayerMetrics(IVarTagHost& host) {
  IMessageText* text = host.GetMessageText();
  return text ? text->GetMessageLayerMetrics() : std::nullopt;
}

std::optional<int32_t> BacklogPageCount(IVarTagHost& host) {
  IBacklogService* backlog = host.GetBacklog();
  return backlog ? backlog->GetPageCount() : std::nullopt;
}

}  // namespace

void CVarTag::Os(const CScriptBlock& /*block*/, const std::string& name) {
  // Scenarios compare this with "windows" to choose their desktop branch;
  // this build runs the desktop games, so it answers the same.
  Variables().SetString(name, "windows");
}

// Each screen query takes its own snapshot through ScreenState. Width, height and the two flags
// are never read together.
void CVarTag::ScreenWidth(const CScriptBlock& /*block*/, const std::string& name) {
  if (const auto screen = ScreenState(m_host)) Variables().SetInt(name, screen->width);
}

void CVarTag::ScreenHeight(const CScriptBlock& /*block*/, const std::string& name) {
  if (const auto screen = ScreenState(m_host)) Variables().SetInt(name, screen->height);
}

void CVarTag::Fullscreen(const CScriptBlock& /*block*/, const std::string& name) {
  if (const auto screen = ScreenState(m_host)) {
    Variables().SetInt(name, screen->fullscreen ? 1 : 0);
  }
}

void CVarTag::Minimize(const CScriptBlock& /*block*/, const std::string& name) {
  if (const auto screen = ScreenState(m_host)) {
    Variables().SetInt(name, screen->minimized ? 1 : 0);
  }
}

void CVarTag::MessageLayerWidth(const CScriptBlock& /*block*/, const std::string& name) {
  if (const auto metrics = MessageLayerMetrics(m_host)) {
    // TruncateToInt drops the fraction toward zero: 639.9 becomes 639 and -0.5 becomes 0.
    Variables().SetInt(name, TruncateToInt(metrics->width));
  }
}

void CVarTag::MessageLayerHeight(const CScriptBlock& /*block*/, const std::string& name) {
  if (const auto metrics = MessageLayerMetrics(m_host)) {
    Variables().SetInt(name, TruncateToInt(metrics->height));
  }
}

void CVarTag::MessageLayerLineWidth(const CScriptBlock& /*block*/, const std::string& name) {
  if (const auto metrics = MessageLayerMetrics(m_host)) {
    Variables().SetInt(name, TruncateToInt(metrics->line_width));
  }
}

// "id" selects the message layer and "allfont" is passed through. A nullopt answer writes nothing;
// otherwise the tags become name.0 … name.(n-1) plus name.size.
void CVarTag::GetMessageTags(const CScriptBlock& block, const std::string& name) {
  IMessageText* text = m_host.GetMessageText();
  if (!text) return;
  if (const auto tags =
          text->GetMessageLayerTags(block.GetString("id"), IsFlagOn(block, "allfont"))) {
    WriteArray(name, *tags);
  }
}

void CVarTag::GetBacklogSize(const CScriptBlock& /*block*/, const std::string& name) {
  if (const auto size = BacklogPageCount(m_host)) Variables().SetInt(name, *size);
}

// The page must lie in [0, count): with 3 pages, only 0, 1 and 2 are read, and -1 or 3 write
// nothing. Dereferencing GetBacklog() below relies on BacklogPageCount having returned a value
// only when the facade exists.
void CVarTag::GetBacklogTags(const CScriptBlock& block, const std::string& name) {
  const int32_t page = block.GetInt("page");
  const auto size = BacklogPageCount(m_host);
  if (!size || page < 0 || page >= *size) return;
  if (const auto tags = m_host.GetBacklog()->GetPageTags(page, IsFlagOn(block, "allfont"))) {
    WriteArray(name, *tags);
  }
}

// Geometry, alpha, scale and rotation are truncated toward zero. The three effect flags and
// visibility become 1 or 0, and layermode and colormultiply are stored as integers.
void CVarTag::WriteLayerRecord(const std::string& name, const CLayerInfo& layer) {
  CVelmoraVariables& variables = Variables();
  variables.SetInt(name + ".left", TruncateToInt(layer.left));
  variables.SetInt(name + ".top", TruncateToInt(layer.top));
  variables.SetInt(name + ".width", TruncateToInt(layer.width));
  variables.SetInt(name + ".height", TruncateToInt(layer.height));
  variables.SetInt(name + ".alpha", TruncateToInt(layer.alpha));
  variables.SetInt(name + ".xscale", TruncateToInt(layer.xscale));
  variables.SetInt(name + ".yscale", TruncateToInt(layer.yscale));
  variables.SetInt(name + ".rotate", TruncateToInt(layer.rotate));
  variables.SetInt(name + ".layermode", layer.layermode);
  variables.SetInt(name + ".negative", layer.negative ? 1 : 0);
  variables.SetInt(name + ".grayscale", layer.grayscale ? 1 : 0);
  variables.SetInt(name + ".colormultiply", static_cast<int32_t>(layer.colormultiply));
  variables.SetInt(name + ".visible", layer.visible ? 1 : 0);
}

// With "id", one record is written straight at name, with no .id or .size; an unknown id writes
// nothing. Without it, all layers are listed. style=map keys the records by layer id instead of
// index, so layer "bg" lands at name.bg.left rather than name.0.left.
void CVarTag::GetLayerInfo(const CScriptBlock& block, const std::string& name) {
  IStageService* stage = m_host.GetStage();
  if (!stage) return;
  if (block.Has("id")) {
    if (const auto layer = stage->FindLayer(block.GetString("id"))) {
      WriteLayerRecord(name, *layer);
    }
    return;
  }
  const bool by_id = block.GetString("style") == "map";
  const std::optional<std::vector<CLayerInfo>> listed = stage->ListLayers();
  if (!listed) return;
  const std::vector<CLayerInfo>& layers = *listed;
  CVelmoraVariables& variables = Variables();
  // .size counts every listed layer even under style=map, where layers sharing an id write to the
  // same record.
  variables.SetInt(name + ".size", static_cast<int32_t>(layers.size()));
  for (size_t i = 0; i < layers.size(); ++i) {
    const std::string record = name + "." + (by_id ? layers[i].id : std::to_string(i));
    variables.SetString(record + ".id", layers[i].id);
    WriteLayerRecord(record, layers[i]);
  }
}

void CVarTag::WriteSoundRecord(const std::string& name, const CSoundInfo& sound) {
  CVelmoraVariables& variables = Variables();
  variables.SetInt(name + ".playing", sound.playing ? 1 : 0);
  variables.SetInt(name + ".gain", sound.gain);
  variables.SetInt(name + ".pan", sound.pan);
}

// Music info acts as the availability gate: if it is nullopt, nothing is written, even for an "id"
// query. An unknown effect id writes only name.playing = 0 and leaves gain and pan as they were.
void CVarTag::GetSoundInfo(const CScriptBlock& block, const std::string& name) {
  ISoundService* sound = m_host.GetSound();
  if (!sound) return;
  const std::optional<CSoundInfo> music = sound->GetMusicInfo();
  if (!music) return;
  if (block.Has("id")) {
    if (const auto channel = sound->FindSoundEffect(block.GetString("id"))) {
      WriteSoundRecord(name, *channel);
    } else {
      Variables().SetInt(name + ".playing", 0);
    }
    return;
  }
  // Without "id", the music record sits at name itself, and the effect channels follow as name.0 …
  // with name.size.
  WriteSoundRecord(name, *music);
  const std::vector<CSoundInfo> channels = sound->ListSoundEffects();
  Variables().SetInt(name + ".size", static_cast<int32_t>(channels.size()));
  for (size_t i = 0; i < channels.size(); ++i) {
    const std::string record = name + "." + std::to_string(i);
    Variables().SetString(record + ".id", channels[i].id);
    WriteSoundRecord(record, channels[i]);
  }
}

void CVarTag::GetFont(const CScriptBlock& block, const std::string& name) {
  IFontCacheService* fonts = m_host.GetFonts();
  if (!fonts) return;
  const auto families = fonts->GetFontFamilies();
  if (!families) return;
  const bool monospace = IsFlagOn(block, "monospace");
  const bool vertical = IsFlagOn(block, "vertical");
  std::vector<std::string> names;
  for (const CFontFamily& family : *families) {
    // Vertical families are those whose name starts with '@'. The "vertical" flag keeps only
    // those; without it, they are excluded. "monospace" further keeps only fixed-pitch families.
    if (family.name.starts_with('@') != vertical) continue;
    if (monospace && !family.fixed_pitch) continue;
    names.push_back(family.name);
  }
  // Ordered by their UTF-8 bytes (std::string compares bytes as unsigned).
  std::sort(names.begin(), names.end());
  // unique only removes neighbours, so it depends on the sort: two families with the same name
  // become one entry.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // The conversion runs after sorting, so the order stays that of the UTF-8 bytes. Any encoding
  // other than Shift_JIS and EUC-JP keeps the names as UTF-8.
  const int32_t encoding = m_host.GetScriptEncoding();
  for (std::string& family : names) {
    if (encoding == kEncodingShiftJis) {
      family = Utf8ToShiftJis(family);
    } else if (encoding == kEncodingEucJp) {
      family = velmora::ConvertEncoding(family, "utf8", "euc");
    }
  }
  WriteArray(name, names);
}

}  // namespace velmora
