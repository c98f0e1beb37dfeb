#pragma once
// A small HTTP server on the loopback interface for the client's tests. It
// runs on a thread of the test, records every request byte for byte (the
// header, and as many body bytes as its Content-Length says) and answers
// with what the test's responder returns: raw bytes, sent after an optional
// delay, the connection then closed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora {

struct CLoopbackAnswer {
  std::string bytes;
  int delay_ms = 0;
};

class CLoopbackServer {
 public:
  // The raw request → the answer.
  using Responder = std::function<CLoopbackAnswer(const std::string& request)>;

  explicit CLoopbackServer(Responder responder) : m_responder(std::move(responder)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below, so tests
    // running at once need no fixed port numbers.
    address.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0) {
      // A failed bind or listen ends the whole test process instead of leaving a server that can
      // never accept.
      std::abort();
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The thread starts only after the listener and m_port are ready, since Serve reads m_listener
    // straight away.
    m_thread = std::thread([this] { Serve(); });
  }
  // Serve sees m_stop within one 50 ms poll round, but only between connections. A request still
  // being read, which can wait 5 s, or an answer being delayed holds up the join. Joining before
  // close keeps the thread from polling a closed descriptor.
  ~CLoopbackServer() {
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
  }
  CLoopbackServer(const CLoopbackServer&) = delete;
  CLoopbackServer& operator=(const CLoopbackServer&) = delete;

  int Port() const { return m_port; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
  }
  // Returns a copy taken under the lock, so the test can read while the server thread is still
  // appending.
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
  }

  // A whole answer with a Content-Length.
  static CLoopbackAnswer Answer(int status, const std::string& body,
                                const std::string& headers = "") {
    // The reason phrase is always "X". Extra headers go before the blank line, so each must end in
    // "\r\n". For example, Answer(200, "ab") gives "HTTP/1.1 200 X\r\nContent-Length:
    // 2\r\n\r\nab".
    return {"HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body};
  }
  // A responder that answers every request with 200 and `body`, after
  // `delay_ms`.
  static Responder Body(std::string body, int delay_ms = 0) {
    // The request is ignored, so every connection gets the same answer.
    return [text = std::move(body), delay_ms](const std::string&) {
      CLoopbackAnswer answer = Answer(200, text);
      answer.delay_ms = delay_ms;
      return answer;
    };
  }

 private:
  void Serve() {
    while (!m_stop) {
      pollfd wait{m_listener, POLLIN, 0};
      // A timeout loops back to check m_stop again, which is how the destructor ends the thread.
      if (::poll(&wait, 1, 50) <= 0) continue;
      const int connection = ::accept(m_listener, nullptr, nullptr);
      if (connection < 0) continue;
      const std::string request = ReadRequest(connection);
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The request is recorded before the responder runs, so Requests shows it even while its
        // answer is still delayed.
        m_requests.push_back(request);
      }
      const CLoopbackAnswer answer = m_responder(request);
      if (answer.delay_ms > 0) {
        // The delay comes after the whole request has been read, so the client sees its request
        // accepted and then silence.
        std::this_thread::sleep_for(std::chrono::milliseconds(answer.delay_ms));
      }
      size_t sent = 0;
      while (sent < answer.bytes.size()) {
        // MSG_NOSIGNAL makes a send to a client that has already gone return an error instead of
        // raising SIGPIPE in the test process. The loop carries on after partial sends.
        const ssize_t n = ::send(connection, answer.bytes.data() + sent,
                                 answer.bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::shutdown(connection, SHUT_WR);
      ::close(connection);
    }
  }

  static std::string ReadRequest(int connection) {
    std::string bytes;
    // npos means the header end has not been seen yet, so reading goes on regardless of size.
    size_t wanted = std::string::npos;
    char buffer[4096];
    while (wanted == std::string::npos || bytes.size() < wanted) {
      pollfd wait{connection, POLLIN, 0};
      // Five seconds without data, or a closed connection, ends the read early with whatever has
      // arrived.
      if (::poll(&wait, 1, 5000) <= 0) break;
      const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
      const size_t end = bytes.find("\r\n\r\n");
      if (wanted == std::string::npos && end != std::string::npos) {
        size_t body = 0;
        // The search needs the "\r\n" in front, so it skips the request line. It matches this
        // exact spelling only, and 18 is the length of "\r\nContent-Length: ". The at < end test
        // ignores the same text inside a body.
        const size_t at = bytes.find("\r\nContent-Length: ");
        if (at != std::string::npos && at < end) body = std::strtoul(bytes.c_str() + at + 18, nullptr, 10);
        // For example, a header end found at 40 with "Content-Length: 5" gives wanted = 40 + 4 + 5
        // = 49.
        wanted = end + 4 + body;
      }
    }
    return bytes;
  }

  Responder m_responder;
  int m_listener = -1;
  int m_port = 0;
  // The destructor writes this on the test's thread while Serve reads it on its own thread.
  std::atomic<bool> m_stop{false};
  // Mutable so that the const Requests can lock it.
  mutable std::mutex m_mutex;
  std::vector<std::string> m_requests;
  std::thread m_thread;
};

}  // namespace velmora
