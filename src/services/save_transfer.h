#pragma once
// ISaveTransfer: the online transfer of save files as the unison tag uses
// it. It knows the transfer protocol and the save folder; it knows nothing
// of scripts.

#include <string>
#include <string_view>

namespace velmora {

class ISaveTransfer {
 public:
  virtual ~ISaveTransfer() = default;

  // Uploads or downloads as the parameters say; the text to report (empty
  // when there is nothing to report).
  virtual std::string Transfer(std::string_view file, std::string_view server,
                               std::string_view application, std::string_view id,
                               std::string_view password) = 0;
};

}  // namespace velmora
