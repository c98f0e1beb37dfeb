#include "platform/stream_message_box.h"

namespace velmora {

CStreamMessageBox::CStreamMessageBox(std::ostream& out) : m_out(out) {}

bool CStreamMessageBox::Show(std::string_view caption, std::string_view text,
                             EMessageBoxIcon icon) {
  // One block: the caption and a colon first when there is a caption (on a
  // line of its own before a text of several lines), then the text as it
  // stands, ending with exactly one line feed.
  if (!caption.empty()) {
    m_out << caption << (text.find('\n') != std::string_view::npos ? ":\n" : ": ");
  }
  m_out << text;
  if (text.empty() || text.back() != '\n') m_out << '\n';
  m_out.flush();
  return false;
}

}  // namespace velmora
