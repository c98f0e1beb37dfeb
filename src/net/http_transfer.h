#pragma once
// CHttpTransfer: one HTTP or HTTPS request on libcurl's multi interface,
// advanced by Poll without ever blocking longer than the caller allows. The
// request is laid out exactly as the engine's client always sent it: the
// request line, Host, User-Agent, Connection, Cache-Control, Content-Length
// for a POST, then the extra headers in name order, and none of curl's own
// (no Accept, no Expect). Redirects are followed for GET only, at most
// kMaxRedirects times. A body kept in memory is capped at kMemoryBodyCap; a
// download goes to a temporary file beside its target that is renamed into
// place when the answer is whole.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace velmora {

// The result codes of a request that got no answer.
inline constexpr int32_t kHttpCannotStart = -1;
inline constexpr int32_t kHttpCannotSend = -2;
inline constexpr int32_t kHttpCannotReceive = -3;

// Where a request failed: the first number in the parentheses of the error
// text, so that a player's report tells the cases apart.
enum EHttpFailurePoint : int32_t {
  kPointNone = 0,
  kPointSetUp = 1,
  kPointResolve = 2,
  kPointConnect = 3,
  kPointSend = 4,
  kPointCertificate = 5,
  kPointReceive = 6,
  kPointTooLarge = 7,
  kPointRedirects = 8,
  kPointFile = 9,
  kPointTimeout = 10,
};

inline constexpr int32_t kMaxRedirects = 10;
inline constexpr size_t kMemoryBodyCap = size_t{64} << 20;
inline constexpr const char* kHttpUserAgent = "CHttpSocket/1.0 (Windows) Velmora Framework";

struct COutgoingRequest {
  bool post = false;
  // scheme://host[:port]/path?query; without a scheme http is meant.
  std::string url;
  // Extra request headers, sent in name order after the fixed ones.
  std::map<std::string, std::string> headers;
  // The POST body, sent as it is.
  std::string body;
  // When set, the body goes to this file (a system path, UTF-8) instead of
  // into the result.
  std::string download_path;
  size_t memory_cap = kMemoryBodyCap;
  // A file of trusted certificates instead of the system's store (tests).
  std::string ca_file;
  // The longest the whole request may take, 0 for no limit.
  int64_t timeout_ms = 0;
};

struct CHttpAnswer {
  // The status code, or kHttpCannotStart/Send/Receive.
  int32_t code = 0;
  int32_t point = kPointNone;
  int32_t system_error = 0;
  // The body (empty for a download or a failure).
  std::string body;
};

class CHttpTransfer {
 public:
  CHttpTransfer();
  ~CHttpTransfer();
  CHttpTransfer(const CHttpTransfer&) = delete;
  CHttpTransfer& operator=(const CHttpTransfer&) = delete;

  // Starts the request; false when it cannot even start (the result then
  // says why). A running request is dropped first.
  bool Start(COutgoingRequest request);
  // Advances the request, waiting at most `wait_ms` for the network; true
  // when it has finished (or none runs).
  bool Poll(int32_t wait_ms);
  bool IsRunning() const;
  const CHttpAnswer& GetResult() const;
  // Drops the running request; a download's temporary file goes with it.
  void Cancel();

  // Runs a request to its end on the calling thread.
  static CHttpAnswer Perform(COutgoingRequest request);

 private:
  struct CState;
  std::unique_ptr<CState> m_state;
};

}  // namespace velmora
