#pragma once
// A message box written to a text stream (standard error by default): used
// when the program runs headless or when no display can be opened.

#include <ostream>

#include "platform/message_box.h"

namespace velmora {

class CStreamMessageBox final : public IMessageBox {
 public:
  explicit CStreamMessageBox(std::ostream& out);

  bool Show(std::string_view caption, std::string_view text, EMessageBoxIcon icon) override;

 private:
  std::ostream& m_out;
};

}  // namespace velmora
