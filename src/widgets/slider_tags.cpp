/*
 * Registers two script tags on the engine. slider builds a CUISlider on the current stage whose
 * pointer source reads the engine input's left button and pointer on each call. It fills the
 * slider's parameters from the tag, seeds the knob from the named integer variable, writes every
 * slide back to that variable, and stores the slider under the tag's id. uidel stores null under
 * an id.
 */
#include "widgets/slider_tags.h"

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

}  // namespace

void RegisterSliderTags(IEngineContext& engine, std::function<CStage*()> stage,
                        std::shared_ptr<CImageLoaders> images) {
  IEngineContext* e = &engine;
  engine.RegisterTag("slider", [e, stage, images](const CScriptBlock& block, bool) {
    // A missing provider or a null stage makes the tag do nothing.
    CStage* on = stage ? stage() : nullptr;
    if (!on) return;
    CVelmoraInput* input = &e->GetInput();
    auto slider = std::make_shared<CUISlider>(*on->GetRenderer(), images, [input] {
      const TInputPoint<float> pointer = input->GetPointer();
      return CUISlider::CPointer{input->isDown(kKeyLeftButton), input->isDownEdge(kKeyLeftButton),
                                 pointer.x, pointer.y};
    });
    CUISlider::CParams params;
    // The direction comes from which size attribute is present, not its value; with both present
    // Init makes the slider horizontal.
    params.horizontal = block.Has("width");
    params.vertical = block.Has("height");
    params.x = static_cast<float>(block.GetReal("x"));
    params.y = static_cast<float>(block.GetReal("y"));
    params.background_path = block.GetString("background_path");
    params.controller_path = block.GetString("controller_path");
    params.var_min = block.GetInt("var_min");
    params.var_max = block.GetInt("var_max");
    const std::string name = block.GetString("var_name");
    params.var_now = e->GetVariables().GetInt(name);
    // The name is captured by value, so the handler keeps it after this block is gone.
    params.on_slide = [e, name](int32_t value) { e->GetVariables().SetInt(name, value); };
    // Init answers true on failure; the bad-parameters message is reported and the new slider is
    // dropped, leaving any earlier object under that id.
    if (slider->Init(params)) {
      e->ReportTagErrorText(1, block, kBadParameters);
      return;
    }
    on->SetUiObject(block.GetString("id"), std::move(slider));
  });
  engine.RegisterTag("uidel", [stage](const CScriptBlock& block, bool) {
    CStage* on = stage ? stage() : nullptr;
    if (on) on->SetUiObject(block.GetString("id"), nullptr);
  });
}

}  // namespace velmora
