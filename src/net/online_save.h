#pragma once
// COnlineSave: the unison tag's transfer of one save file to and from a
// save server. Three plain requests (information, download, upload) run on
// the main thread through CHttpTransfer; the whole exchange gives up after
// kUnisonTimeoutMs so that a dead server cannot freeze the game. A download
// replaces the file durably and keeps its previous version as NAME.bak, as
// every save file is written.

#include <cstdint>
#include <string>

#include "net/velmora_http.h"
#include "services/save_transfer.h"

namespace velmora {

class IEngineContext;

inline constexpr int64_t kUnisonTimeoutMs = 30000;

class COnlineSave final : public ISaveTransfer {
 public:
  COnlineSave(IEngineContext& engine, CHttpOptions options);

  // The text to report in the script encoding; empty on success.
  std::string Transfer(std::string_view file, std::string_view server,
                       std::string_view application, std::string_view id,
                       std::string_view password) override;

 private:
  IEngineContext& m_engine;
  CHttpOptions m_options;
};

}  // namespace velmora
