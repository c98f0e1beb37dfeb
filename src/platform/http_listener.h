#pragma once
// CHttpListener: a small HTTP server on libmicrohttpd in its external-select
// mode. Nothing runs on other threads: Poll serves whatever the sockets have
// ready and calls the handler on the caller's thread, so the handler may
// touch the engine directly. By default it listens on the loopback
// addresses only (127.0.0.1 and ::1); listening on every interface is an
// explicit choice of the caller. The handler sees the request target as it
// came, undecoded, and whether the peer is on this machine.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

struct CHttpRequest {
  std::string method;
  // The request target exactly as sent: path and optional query.
  std::string target;
  std::string body;
  // The body was longer than kMaxBody and was cut.
  bool body_too_large = false;
  bool loopback_peer = false;
};

struct CHttpResponse {
  int32_t status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

class CHttpListener final {
 public:
  using Handler = std::function<CHttpResponse(const CHttpRequest&)>;
  static constexpr std::size_t kMaxBody = 1 << 20;

  explicit CHttpListener(Handler handler);
  ~CHttpListener();
  CHttpListener(const CHttpListener&) = delete;
  CHttpListener& operator=(const CHttpListener&) = delete;

  // Starts listening on the port, on loopback only unless `every_interface`;
  // true when no socket could be opened.
  bool Start(uint16_t port, bool every_interface);
  void Stop();
  bool IsListening() const;
  // Serves what is ready; waits up to `milliseconds` for activity first.
  void Poll(int32_t milliseconds);

  // Whether a socket address (struct sockaddr) is a loopback address,
  // IPv4-mapped IPv6 addresses included.
  static bool IsLoopbackAddress(const void* address);

 private:
  struct CDaemons;
  Handler m_handler;
  std::unique_ptr<CDaemons> m_daemons;
};

}  // namespace velmora
