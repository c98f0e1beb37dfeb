/*
 * Runs a small HTTP server on libmicrohttpd without a thread of its own. Start binds loopback or
 * every interface, and the caller's Poll drives the daemons, so the handler runs inside Poll. For
 * each request, OnUri creates a CRequestState and OnAccess gathers a POST body into it, up to
 * kMaxBody. OnAccess then builds a CHttpRequest, calls the handler and queues its answer, and
 * OnCompleted frees the state.
 */
#include "platform/http_listener.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>

#include <cstring>

namespace velmora {
namespace {

constexpr unsigned kConnectionLimit = 64;
constexpr unsigned kConnectionTimeoutSeconds = 30;

// One request in progress: made when its target arrives, gone when the
// library reports it completed.
struct CRequestState {
  std::string target;
  std::string body;
  bool started = false;
  bool too_large = false;
};

// The library calls this first, with the request's URI. The pointer it returns becomes the
// connection's per-request pointer, which OnAccess and OnCompleted receive through con_cls.
void* OnUri(void*, const char* uri, MHD_Connection*) {
  auto state = std::make_unique<CRequestState>();
  if (uri != nullptr) state->target = uri;
  return state.release();
}

void OnCompleted(void*, MHD_Connection*, void** con_cls, MHD_RequestTerminationCode) {
  // Taking the pointer into a unique_ptr frees the state when this returns; a null pointer is
  // simply ignored.
  std::unique_ptr<CRequestState> state(static_cast<CRequestState*>(*con_cls));
  *con_cls = nullptr;
}

}  // namespace

struct CHttpListener::CDaemons {
  std::vector<MHD_Daemon*> list;
  ~CDaemons() {
    for (MHD_Daemon* daemon : list) MHD_stop_daemon(daemon);
  }
};

namespace {

MHD_Result OnAccess(void* cls, MHD_Connection* connection, const char*, const char* method,
                    const char*, const char* upload_data, size_t* upload_data_size,
                    void** con_cls) {
  auto* handler = static_cast<CHttpListener::Handler*>(cls);
  auto* state = static_cast<CRequestState*>(*con_cls);
  // Without state there is nothing to answer, and MHD_NO makes the library close the connection.
  if (state == nullptr) return MHD_NO;
  const bool post = std::strcmp(method, MHD_HTTP_METHOD_POST) == 0;
  // The first call for a POST carries no body. Answering MHD_YES asks the library for the body.
  if (post && !state->started) {
    state->started = true;
    return MHD_YES;
  }
  // Each later call carries a body chunk. Bytes beyond kMaxBody are dropped and the request is
  // flagged, so with 10 bytes of room and 25 arriving, 10 are kept. Setting the size to zero marks
  // the chunk as consumed.
  if (post && *upload_data_size > 0) {
    const std::size_t room = CHttpListener::kMaxBody - state->body.size();
    if (*upload_data_size > room) state->too_large = true;
    state->body.append(upload_data, *upload_data_size < room ? *upload_data_size : room);
    *upload_data_size = 0;
    return MHD_YES;
  }
  // This point is reached on the first call for any method but POST, and for a POST once a call
  // arrives with no more upload data.
  CHttpRequest request;
  request.method = method;
  request.target = state->target;
  request.body = std::move(state->body);
  request.body_too_large = state->too_large;
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  request.loopback_peer =
      info != nullptr && CHttpListener::IsLoopbackAddress(info->client_addr);
  const CHttpResponse answer = (*handler)(request);
  MHD_Response* response = MHD_create_response_from_buffer(
      answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  for (const auto& [name, value] : answer.headers) {
    MHD_add_response_header(response, name.c_str(), value.c_str());
  }
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
  // The queued response holds its own reference, so this only gives up this function's reference.
  MHD_destroy_response(response);
  return queued;
}

MHD_Daemon* StartDaemon(unsigned flags, uint16_t port, const sockaddr* address,
                        CHttpListener::Handler* handler) {
  // Each daemon takes at most 64 connections, drops a connection idle for 30 seconds, and sets
  // address reuse so the port can be bound again soon after a Stop.
  return MHD_start_daemon(
      flags, port, nullptr, nullptr, &OnAccess, handler, MHD_OPTION_SOCK_ADDR, address,
      MHD_OPTION_URI_LOG_CALLBACK, &OnUri, nullptr, MHD_OPTION_NOTIFY_COMPLETED, &OnCompleted,
      nullptr, MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit, MHD_OPTION_CONNECTION_TIMEOUT,
      kConnectionTimeoutSeconds, MHD_OPTION_LISTENING_ADDRESS_REUSE, 1u, MHD_OPTION_END);
}

}  // namespace

CHttpListener::CHttpListener(Handler handler) : m_handler(std::move(handler)) {}

CHttpListener::~CHttpListener() = default;

bool CHttpListener::Start(uint16_t port, bool every_interface) {
  // The running daemons are stopped first so they release the port before it is bound again.
  Stop();
  auto daemons = std::make_unique<CDaemons>();
  sockaddr_in v4 {};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(port);
  sockaddr_in6 v6 {};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(port);
  if (every_interface) {
    v6.sin6_addr = in6addr_any;
    v4.sin_addr.s_addr = htonl(INADDR_ANY);
    // One socket for both families where the machine has IPv6.
    MHD_Daemon* daemon = StartDaemon(MHD_USE_DUAL_STACK, port,
                                     reinterpret_cast<const sockaddr*>(&v6), &m_handler);
    if (daemon == nullptr) {
      // Where the dual-stack IPv6 socket cannot start, IPv4 alone on every interface is tried.
      daemon = StartDaemon(MHD_NO_FLAG, port, reinterpret_cast<const sockaddr*>(&v4), &m_handler);
    }
    if (daemon != nullptr) daemons->list.push_back(daemon);
  } else {
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    v6.sin6_addr = in6addr_loopback;
    if (MHD_Daemon* daemon =
            StartDaemon(MHD_NO_FLAG, port, reinterpret_cast<const sockaddr*>(&v4), &m_handler)) {
      daemons->list.push_back(daemon);
    }
    // A machine without IPv6 still serves 127.0.0.1.
    if (MHD_Daemon* daemon =
            StartDaemon(MHD_USE_IPv6, port, reinterpret_cast<const sockaddr*>(&v6), &m_handler)) {
      daemons->list.push_back(daemon);
    }
  }
  if (daemons->list.empty()) return true;
  m_daemons = std::move(daemons);
  return false;
}

void CHttpListener::Stop() { m_daemons.reset(); }

bool CHttpListener::IsListening() const { return m_daemons != nullptr; }

void CHttpListener::Poll(int32_t milliseconds) {
  if (!m_daemons) return;
  // A positive time first waits in select for activity on any daemon's sockets; then each daemon
  // does its pending work. Zero or less skips the wait, and so does any daemon whose sockets
  // cannot be gathered.
  if (milliseconds > 0) {
    fd_set read_set;
    fd_set write_set;
    fd_set error_set;
    FD_ZERO(&read_set);
    FD_ZERO(&write_set);
    FD_ZERO(&error_set);
    MHD_socket max_fd = 0;
    bool usable = true;
    for (MHD_Daemon* daemon : m_daemons->list) {
      if (MHD_get_fdset2(daemon, &read_set, &write_set, &error_set, &max_fd, FD_SETSIZE) !=
          MHD_YES) {
        usable = false;
      }
    }
    if (usable) {
      timeval timeout {};
      // For example, 1500 ms becomes 1 second and 500000 microseconds.
      timeout.tv_sec = milliseconds / 1000;
      timeout.tv_usec = (milliseconds % 1000) * 1000;
      ::select(max_fd + 1, &read_set, &write_set, &error_set, &timeout);
    }
  }
  for (MHD_Daemon* daemon : m_daemons->list) MHD_run(daemon);
}

bool CHttpListener::IsLoopbackAddress(const void* address) {
  if (address == nullptr) return false;
  const auto* generic = static_cast<const sockaddr*>(address);
  if (generic->sa_family == AF_INET) {
    const auto* v4 = static_cast<const sockaddr_in*>(address);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (generic->sa_family == AF_INET6) {
    const in6_addr& v6 = static_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

}  // namespace velmora
