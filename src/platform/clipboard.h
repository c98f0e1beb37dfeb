#pragma once
// IClipboard: the desktop clipboard. It takes bytes as they are; it knows
// nothing of encodings or scripts.

#include <string_view>

namespace velmora {

class IClipboard {
 public:
  virtual ~IClipboard() = default;

  // Replaces the clipboard content with the text; true on failure.
  virtual bool WriteText(std::string_view text) = 0;
};

}  // namespace velmora
