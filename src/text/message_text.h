#pragma once
// IMessageText: what the engine's frame loop and flow tags ask of the message
// layers and the click-wait glyph. It knows the current message layer and
// its tweens; it knows nothing of scripts or wait reasons.

namespace velmora {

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
};

}  // namespace velmora
