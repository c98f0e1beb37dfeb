#pragma once
// CDebugServer: the debug web server of a running game. Requests are served
// on the main thread when the frame loop polls it, so every answer reads
// the engine as the frame left it:
//   GET  /var              every variable, in name order
//   GET  /var/NAME         one value, or "undefined"
//   GET  /trace            the position and the call stack
//   GET  /memory_layer     the layers' surface sizes
//   GET  /font_cache       writes the glyph cache to "_font_cache/"
//   GET  anything else     a file under the document root; "/" without the
//                          root's index.html is the built-in inspector page
//   POST /lua/FUNCTION     runs the body as Lua, then calls FUNCTION; the
//                          answer is what it gave to setHttpResponse
// It listens on loopback only unless told otherwise; Lua is run for
// loopback peers only, whatever the listening addresses.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http_listener.h"

namespace velmora {

class CVelmora;
struct CRequestTarget;

class CDebugServer final {
 public:
  CDebugServer(CVelmora& engine, std::string root, bool every_interface);
  ~CDebugServer();
  CDebugServer(const CDebugServer&) = delete;
  CDebugServer& operator=(const CDebugServer&) = delete;

  // true when no socket could be opened.
  bool Start(uint16_t port);
  uint16_t GetPort() const { return m_port; }
  void Poll(int32_t milliseconds);
  void SetResponse(std::string_view text) { m_response = text; }

  // One request, as the listener hands it over.
  CHttpResponse Handle(const CHttpRequest& request);

 private:
  CHttpResponse Get(const CRequestTarget& target);
  CHttpResponse Post(const CRequestTarget& target, const CHttpRequest& request);
  CHttpResponse GetFile(const CRequestTarget& target);
  std::string FormatVariables() const;
  std::string FormatTrace() const;
  std::string FormatMemoryReport() const;

  CVelmora& m_engine;
  std::string m_root;
  bool m_every_interface;
  uint16_t m_port = 0;
  std::string m_response;
  std::unique_ptr<CHttpListener> m_listener;
};

}  // namespace velmora
