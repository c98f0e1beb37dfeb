#pragma once
// The `slider` and `uidel` tags: a CUISlider bound to an integer variable
// goes into the stage's UI objects under its "id" (replacing one of that
// id), and uidel removes it.

#include <functional>
#include <memory>

namespace velmora {

class CImageLoaders;
class CStage;
class IEngineContext;

// `stage` answers the display's stage (null: the tags do nothing).
void RegisterSliderTags(IEngineContext& engine, std::function<CStage*()> stage,
                        std::shared_ptr<CImageLoaders> images);

}  // namespace velmora
