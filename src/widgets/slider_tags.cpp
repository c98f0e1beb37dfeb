#include "widgets/slider_tags.h"

#include <cstdlib>
#include <string>

#include "engine/engine_context.h"
#include "graphics/software_renderer.h"
#include "graphics/stage.h"
#include "input/key_codes.h"
#include "input/velmora_input.h"
#include "script/script_block.h"
#include "variables/velmora_variables.h"
#include "widgets/ui_slider.h"

namespace velmora {
namespace {

constexpr const char* kBadParameters = "パラメータが不足しているか、間違っています。";

std::string Text(const CScriptBlock& block, const char* key) {
  return block.Has(key) ? block.GetString(key) : std::string();
}

}  // namespace

void RegisterSliderTags(IEngineContext& engine, std::function<CStage*()> stage,
                        std::shared_ptr<CImageLoaders> images) {
  IEngineContext* e = &engine;
  engine.RegisterTag("slider", [e, stage, images](const CScriptBlock& block, bool) {
    CStage* on = stage ? stage() : nullptr;
    if (!on) return;
    CVelmoraInput* input = &e->GetInput();
    auto slider = std::make_shared<CUISlider>(*on->GetRenderer(), images, [input] {
      const TInputPoint<float> pointer = input->GetPointer();
      return CUISlider::CPointer{input->isDown(kKeyLeftButton), input->isDownEdge(kKeyLeftButton),
                                 pointer.x, pointer.y};
    });
    CUISlider::CParams params;
    params.horizontal = block.Has("width");
    params.vertical = block.Has("height");
    params.x = static_cast<float>(std::atof(Text(block, "x").c_str()));
    params.y = static_cast<float>(std::atof(Text(block, "y").c_str()));
    params.background_path = Text(block, "background_path");
    params.controller_path = Text(block, "controller_path");
    params.var_min = std::atoi(Text(block, "var_min").c_str());
    params.var_max = std::atoi(Text(block, "var_max").c_str());
    const std::string name = Text(block, "var_name");
    params.var_now = e->GetVariables().GetInt(name);
    params.on_slide = [e, name](int32_t value) { e->GetVariables().SetInt(name, value); };
    if (slider->Init(params)) {
      e->ReportTagErrorText(1, block, kBadParameters);
      return;
    }
    on->SetUiObject(Text(block, "id"), std::move(slider));
  });
  engine.RegisterTag("uidel", [stage](const CScriptBlock& block, bool) {
    CStage* on = stage ? stage() : nullptr;
    if (on) on->SetUiObject(Text(block, "id"), nullptr);
  });
}

}  // namespace velmora
