/*
 * Runs the anime tag. It checks mode, path and time, and builds a picture layer for init and add.
 * It then either replaces the layer at id with a new animation or changes a frame of the animation
 * on that layer's edit page. Outside replay, init replaces the path's history with this block,
 * while add and end append to it, so replaying the history rebuilds the animation step by step.
 */
#include "animation/subsystem/anime_tag.h"

#include <memory>
#include <string>

#include "layers/surface.h"
#include "layers/animation_layer.h"
#include "layers/layer_properties.h"

namespace velmora {
namespace {

// Messages are passed as formats: the engine converts formats (not
// arguments) to the script encoding.
constexpr const char* kBadPath = "レイヤーのパス「%s」が不正です。";

}  // namespace

void CAnimeTag::Register() {
  m_engine.RegisterTag(
      "anime", [this](const CScriptBlock& block, bool replaying) { Run(block, replaying); });
}

// A mask that fails to bind or is not greyscale drops the image too, so no picture is made without
// its requested mask. A missing factory and a failed CreateLayer report the same error.
LayerPtr CAnimeTag::MakePicture(const CScriptBlock& block) {
  ILayerFactory* factory = m_tree.GetFactory().get();
  if (factory == nullptr) {
    m_engine.ReportTagError(1, block, "レイヤーを作る描画機能がありません。");
    return nullptr;
  }
  // The bindings are released with the pointers when anything fails.
  SurfacePtr image = m_tree.BindImage(block.GetString("file"));
  SurfacePtr mask;
  if (image && block.Has("mask")) {
    mask = m_tree.BindImage(block.GetString("mask"));
    if (mask && mask->GetFormat() != kFormatGrey) mask = nullptr;
    if (!mask) image = nullptr;
  }
  if (!image) {
    m_engine.ReportTagError(1, block, "指定されたファイルは見つからないか、非対応形式です。");
    return nullptr;
  }
  LayerPtr picture = factory->CreateLayer();
  if (!picture) {
    m_engine.ReportTagError(1, block, "レイヤーを作る描画機能がありません。");
    return nullptr;
  }
  picture->SetSurface(std::move(image));
  if (mask) picture->SetMask(std::move(mask));
  return picture;
}

void CAnimeTag::Run(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  const std::string& mode = block.GetString("mode");
  const bool init = mode == "init";
  const bool add = mode == "add";
  if (!init && !add && mode != "end") {
    m_engine.ReportTagError(1, block, "modeパラメータが不正です。");
    return;
  }
  // The path "!" is refused along with every invalid path.
  if (!IsValidLayerPath(id) || id == "!") {
    m_engine.ReportTagError(1, block, kBadPath, id.c_str());
    return;
  }
  // Only add and end check time; init never uses it.
  const int32_t time = block.GetInt("time");
  if (!init && time < 0) {
    m_engine.ReportTagError(1, block, "timeパラメータが不正です。");
    return;
  }

  LayerPtr picture;
  if (init || add) {
    picture = MakePicture(block);
    if (!picture) return;
  }

  if (init) {
    // The timeline reads the engine clock through this callback, which captures this tag.
    auto animation = std::make_shared<CAnimationLayer>([this] { return m_engine.GetNow(); });
    animation->ResetFrames(std::move(picture));
    // Endless (-1) when loop is absent.
    animation->SetLoops(block.GetInt("loop", -1));
    // The old layer at id is deleted through the layer tags, with the same replaying flag, before
    // the new one is set.
    m_layer_tags.DeleteLayer(id, replaying);
    m_tree.GetRoot()->SetChild(id, m_tree.MakeLayer(std::move(animation), false));
    if (!replaying) m_tree.GetHistory().Replace(id, block);
    return;
  }

  // Only the edit page is looked up, so a layer whose edit page is not an animation reports not
  // found.
  LayerPtr layer = m_tree.Find(id);
  CLayerSet* set = layer ? layer->AsLayerSet() : nullptr;
  auto* animation = set ? dynamic_cast<CAnimationLayer*>(set->GetEditProperties().get()) : nullptr;
  if (!animation) {
    m_engine.ReportTagError(1, block, "指定されたアニメーションが見つかりません。");
    return;
  }
  animation->SetFrame(time, add ? std::move(picture) : nullptr);
  if (!replaying) m_tree.GetHistory().Append(id, block);
}

}  // namespace velmora
