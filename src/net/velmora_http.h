#pragma once
// CVelmoraHttp: the httpget and httppost tags. The tag starts one request
// and the script waits (wait reason 8) while the frame loop polls it once
// per frame; the answer goes into the two variables the tag names and the
// tag block is then fired as an event handler. One request runs at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "net/http_transfer.h"
#include "script/script_block.h"
#include "services/http_service.h"

namespace velmora {

class CVelmora;

struct CHttpOptions {
  // How long one poll may wait for the network. A window's frame loop
  // sleeps between frames anyway; a headless run's frames would otherwise
  // race past a request in a moment, so it waits up to a frame's length and
  // a request spans as many frames as it would on screen.
  int32_t poll_wait_ms = 0;
  // Certificates to trust instead of the system's (tests only).
  std::string ca_file;
};

class CVelmoraHttp final : public IHttpService {
 public:
  CVelmoraHttp(CVelmora& engine, CHttpOptions options);

  // Registers httpget and httppost with the engine.
  void RegisterTags();
  void Start(const CScriptBlock& block, bool post);

  bool Poll() override;
  void Cancel() override;

 private:
  void Deliver(const CHttpAnswer& result);
  bool BuildForm(const CScriptBlock& block, COutgoingRequest& request);

  CVelmora& m_engine;
  CHttpOptions m_options;
  CHttpTransfer m_transfer;
  // The tag block of the running request (nullptr when none runs).
  std::unique_ptr<CScriptBlock> m_block;
};

}  // namespace velmora
