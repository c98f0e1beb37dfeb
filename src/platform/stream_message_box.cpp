#include "platform/stream_message_box.h"

namespace velmora {

CStreamMessageBox::CStreamMessageBox(std::ostream& out) : m_out(out) {}

void CStreamMessageBox::Show(std::string_view caption, std::string_view text,
                             EMessageBoxIcon icon) {
  // One block: "caption: " on the first line when there is a caption, then the
  // text as it stands, ending with exactly one line feed.
  if (!caption.empty()) {
    m_out << caption << ": ";
    if (text.find('\n') != std::string_view::npos) m_out << '\n';
  }
  m_out << text;
  if (text.empty() || text.back() != '\n') m_out << '\n';
  m_out.flush();
}

}  // namespace velmora
