#pragma once
// A modal message box with one OK button. It knows the caption, the text
// (both UTF-8) and which icon to show; it does not know who asked or why.
// Backends without a display write the box to standard error instead.

#include <string_view>

namespace velmora {

enum class EMessageBoxIcon { kNone, kInformation, kWarning, kError };

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;

  // Shows the box and returns when the user has dismissed it. True when it
  // was shown on a display, false when it was written to standard error.
  virtual bool Show(std::string_view caption, std::string_view text, EMessageBoxIcon icon) = 0;
};

}  // namespace velmora
