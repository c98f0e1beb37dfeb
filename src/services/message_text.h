#pragma once
// IMessageText: what the engine's frame loop and flow tags ask of the message
// layers and the click-wait glyph. It knows the current message layer and
// its tweens; it knows nothing of scripts or wait reasons.
//
// The queries at the end answer "not available" (nullopt) unless the text
// side overrides them; a script operation that gets that answer writes
// nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The current message layer's text area (text layout units, not yet
// truncated).
struct CMessageLayerMetrics {
  double width = 0;
  double height = 0;
  double line_width = 0;
};

class IMessageText {
 public:
  virtual ~IMessageText() = default;

  // The text added since the last show has finished appearing.
  virtual bool IsDisplayFinished() = 0;
  // Completes the appearing text at once.
  virtual void FinishDisplay() = 0;
  // The clearing of the current message layer has finished.
  virtual bool IsClearFinished() = 0;
  // Shows the text added since the last show, with the current layer's "in"
  // tweens, or at once when `immediate` is set.
  virtual void ShowNewText(bool immediate) = 0;
  // Hides (or shows again) every message layer and refreshes the current one.
  virtual void SetAllHidden(bool hidden) = 0;
  virtual void UpdateClickWaitGlyph() = 0;
  virtual void HideClickWaitGlyph() = 0;
  // Boot: the message layers and their tables go, the text defaults are
  // made again.
  virtual void ResetText() {}

  // --- queries ---------------------------------------------------------------
  // The current message layer's text area.
  virtual std::optional<CMessageLayerMetrics> GetMessageLayerMetrics() { return std::nullopt; }
  // The script text of the tags recorded for message layer `id` (with
  // `all_font` its font tags first); nullopt when there is no such layer.
  virtual std::optional<std::vector<std::string>> GetMessageLayerTags(std::string_view id,
                                                                      bool all_font) {
    return std::nullopt;
  }
};

}  // namespace velmora
