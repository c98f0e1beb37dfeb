/*
 * Runs one HTTP or HTTPS exchange at a time through a libcurl multi handle, blocking only as long
 * as asked. Start resets the private CState, opens a temporary download file when a path is given
 * and calls Begin, which builds the headers and options and adds an easy handle. Poll drives curl;
 * once the handle is done, it calls Finish, which either begins the redirect's exchange on a fresh
 * easy handle or turns curl's outcome into the result's code and point. The body goes into memory
 * up to the request's cap or into the temporary file, which Finish renames over the target only on
 * success.
 */
#include "net/http_transfer.h"

#include <curl/curl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

namespace velmora {
namespace {

// libcurl's process-wide set-up, done once before the first handle.
void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These deleters let unique_ptr release each libcurl object and the download stream with its
// matching cleanup call.
struct CMultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CEasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CStreamCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// Only these four statuses are followed, and only for requests that are not POST (see Receive and
// Finish).
bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307;
}

// Header names are compared without case, so "accept" counts as Accept.
bool HasHeader(const std::map<std::string, std::string>& headers, const char* name) {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name) == 0) return true;
  }
  return false;
}

// The URL's parts as curl reads them; false when it is no http or https URL.
bool SplitUrl(const std::string& text, std::string& url, std::string& host) {
  // A URL without a scheme is an http one (never curl's guess from the
  // host name).
  std::string absolute = text.find("://") == std::string::npos ? "http://" + text : text;
  std::unique_ptr<CURLU, CUrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, absolute.c_str(), 0) != CURLUE_OK) {
    return false;
  }
  char* part = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK) return false;
  const std::string scheme = part;
  curl_free(part);
  if (strcasecmp(scheme.c_str(), "http") != 0 && strcasecmp(scheme.c_str(), "https") != 0) {
    return false;
  }
  if (curl_url_get(parsed.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK) return false;
  host = part;
  curl_free(part);
  if (curl_url_get(parsed.get(), CURLUPART_URL, &part, 0) != CURLUE_OK) return false;
  url = part;
  curl_free(part);
  return !host.empty();
}

}  // namespace

struct CHttpTransfer::CState {
  std::unique_ptr<CURLM, CMultiDeleter> multi;
  std::unique_ptr<CURL, CEasyDeleter> easy;
  std::unique_ptr<curl_slist, CListDeleter> headers;
  COutgoingRequest request;
  CHttpAnswer result;
  // Stays true across a followed redirect and becomes false once Finish settles the outcome.
  bool running = false;
  // Redirects followed since Start, checked against kMaxRedirects.
  int32_t redirects = 0;
  // Set once per Start, so every redirected exchange shares one time budget.
  std::chrono::steady_clock::time_point deadline;
  // The header of the answer now arriving: its status, whether it names a
  // location, and whether it ended (a connection closed inside the header
  // is a failed answer, whatever curl makes of it).
  long status = 0;
  bool has_location = false;
  bool header_complete = false;
  // The answer now arriving is a redirect we follow: its body is dropped.
  bool checked_answer = false;
  bool discarding = false;
  // Set by Receive when the memory cap is passed; Finish reads it to tell a too-large body from a
  // file error.
  bool too_large = false;
  // The open temporary file while downloading. `temporary` is its name, emptied once it is renamed
  // or removed.
  std::unique_ptr<std::FILE, CStreamCloser> download;
  std::string temporary;

  // libcurl's C callback. `user` is this CState, given through CURLOPT_WRITEDATA. Returning fewer
  // bytes than received makes curl end the exchange with CURLE_WRITE_ERROR.
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    return static_cast<CState*>(user)->Receive(data, size * count);
  }

  // Every header line is accepted whole, since returning less would abort the exchange.
  static size_t Header(char* data, size_t size, size_t count, void* user) {
    static_cast<CState*>(user)->HeaderLine(std::string_view(data, size * count));
    return size * count;
  }

  void HeaderLine(std::string_view line) {
    if (line.rfind("HTTP/", 0) == 0) {
      // A new status line (after an interim answer such as 100).
      status = 0;
      has_location = false;
      header_complete = false;
      const size_t space = line.find(' ');
      // "HTTP/1.1 302 Found" gives 302. strtol stops at the space after the number.
      if (space != std::string_view::npos) status = std::strtol(std::string(line.substr(space + 1)).c_str(), nullptr, 10);
    } else if (line == "\r\n" || line == "\n") {
      header_complete = true;
    } else if (line.size() > 9 && strncasecmp(line.data(), "location:", 9) == 0) {
      has_location = true;
    }
  }

  size_t Receive(const char* data, size_t length) {
    if (!checked_answer) {
      checked_answer = true;
      // Decided on the first body chunk, once the status and headers are known. A followed
      // redirect's body then never reaches the file or the memory buffer.
      discarding = !request.post && IsRedirect(status) && has_location;
    }
    if (discarding || length == 0) return length;
    if (download) {
      return std::fwrite(data, 1, length, download.get()) == length ? length : 0;
    }
    // With a cap of 10 and 8 bytes held, a 3-byte chunk sets too_large and refuses the chunk.
    if (result.body.size() + length > request.memory_cap) {
      too_large = true;
      return 0;
    }
    result.body.append(data, length);
    return length;
  }

  void Fail(int32_t code, int32_t point, int32_t system_error) {
    result.code = code;
    result.point = point;
    result.system_error = system_error;
    // A failed answer carries no partial body.
    result.body.clear();
  }

  void DropDownload() {
    download.reset();
    // Removes the unfinished file, so the target path never holds a partial download.
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
  }

  // Stops the current easy handle (the multi handle stays for the next).
  void DropEasy() {
    // The handle is taken out of the multi handle before cleanup.
    if (easy) curl_multi_remove_handle(multi.get(), easy.get());
    easy.reset();
    headers.reset();
  }

  // The file is made beside the target, with mkstemp replacing the six X's, so the final rename
  // stays within one directory. Missing parent directories are created, and an error there
  // surfaces only through mkstemp.
  bool OpenDownload() {
    const std::filesystem::path target(request.download_path);
    std::error_code ignored;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
    temporary = request.download_path + ".tmpXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
      temporary.clear();
      return false;
    }
    // mkstemp creates the file for its owner only; give it the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    download.reset(::fdopen(fd, "wb"));
    if (!download) {
      ::close(fd);
      DropDownload();
      return false;
    }
    return true;
  }

  // Sets up and starts one exchange with `url`; false when it cannot start.
  bool Begin(const std::string& text) {
    // Failures set the result through Fail. The caller still owns the download cleanup.
    std::string url;
    std::string host;
    if (!SplitUrl(text, url, host)) {
      Fail(kHttpCannotStart, kPointSetUp, 0);
      return false;
    }
    easy.reset(curl_easy_init());
    if (!easy) {
      Fail(kHttpCannotStart, kPointSetUp, 0);
      return false;
    }
    // Every header of the request is ours, in our order; curl's own Accept
    // and Expect are removed.
    std::vector<std::string> lines = {"Host: " + host, std::string("User-Agent: ") + kHttpUserAgent,
                                      "Connection: Keep-Alive", "Cache-Control: no-cache"};
    // The length is given by hand, since every header here replaces curl's own.
    if (request.post) lines.push_back("Content-Length: " + std::to_string(request.body.size()));
    for (const auto& [name, value] : request.headers) {
      // "Name:" alone would remove a header; "Name;" sends it empty.
      lines.push_back(value.empty() ? name + ";" : name + ": " + value);
    }
    // An empty "Accept:" line keeps curl from adding its default, unless the caller sent its own.
    if (!HasHeader(request.headers, "Accept")) lines.emplace_back("Accept:");
    if (!HasHeader(request.headers, "Expect")) lines.emplace_back("Expect:");
    curl_slist* list = nullptr;
    for (const std::string& line : lines) {
      curl_slist* longer = curl_slist_append(list, line.c_str());
      if (longer == nullptr) {
        curl_slist_free_all(list);
        Fail(kHttpCannotStart, kPointSetUp, 0);
        return false;
      }
      list = longer;
    }
    headers.reset(list);

    // Any failing option makes `failed` true, and the handle is then dropped below.
    CURL* handle = easy.get();
    bool failed = false;
    auto set = [&failed](CURLcode code) { failed = failed || code != CURLE_OK; };
    set(curl_easy_setopt(handle, CURLOPT_URL, url.c_str()));
    set(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1}));
    set(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get()));
    set(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L));
    // An empty ca_file leaves curl's default certificate store in place.
    if (!request.ca_file.empty()) set(curl_easy_setopt(handle, CURLOPT_CAINFO, request.ca_file.c_str()));
    set(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CState::Write));
    set(curl_easy_setopt(handle, CURLOPT_WRITEDATA, this));
    set(curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CState::Header));
    set(curl_easy_setopt(handle, CURLOPT_HEADERDATA, this));
    // Each exchange gets what is left of the shared deadline, at least 1 ms, because 0 would mean
    // no timeout to curl. With a timeout of 5000 ms and a redirect after 4200 ms, the next
    // exchange gets 800 ms.
    if (request.timeout_ms > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      set(curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(left > 1 ? left : 1)));
    }
    if (request.post) {
      set(curl_easy_setopt(handle, CURLOPT_POST, 1L));
      set(curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data()));
      set(curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(request.body.size())));
    } else {
      set(curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L));
    }
    if (failed || curl_multi_add_handle(multi.get(), handle) != CURLM_OK) {
      DropEasy();
      Fail(kHttpCannotStart, kPointSetUp, 0);
      return false;
    }
    // The header tracking is reset for each exchange, so a redirect's answer is judged on its own.
    checked_answer = false;
    discarding = false;
    status = 0;
    has_location = false;
    header_complete = false;
    return true;
  }

  // Every curl outcome maps to a code and a point. CURLE_OK with a complete header yields the
  // server's status, and a download is then renamed into place. CURLE_OK with an unfinished header
  // is a receive failure.
  void Finish(CURLcode code) {
    long answered = 0;
    long os_error = 0;
    char* location = nullptr;
    curl_off_t connected = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &answered);
    curl_easy_getinfo(easy.get(), CURLINFO_OS_ERRNO, &os_error);
    curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &location);
    curl_easy_getinfo(easy.get(), CURLINFO_CONNECT_TIME_T, &connected);
    // The redirect address belongs to the easy handle, so it is copied before DropEasy frees that
    // handle.
    const std::string next = location != nullptr ? location : "";
    const auto system_error = static_cast<int32_t>(os_error);
    DropEasy();
    running = false;
    // The download file stays open across the redirect; the discarded redirect body never reached
    // it.
    if (code == CURLE_OK && !request.post && IsRedirect(answered) && !next.empty()) {
      if (redirects >= kMaxRedirects) {
        Fail(kHttpCannotReceive, kPointRedirects, 0);
        DropDownload();
        return;
      }
      ++redirects;
      if (!Begin(next)) {
        DropDownload();
        return;
      }
      running = true;
      return;
    }
    if (code == CURLE_OK && !header_complete) {
      Fail(kHttpCannotReceive, kPointReceive, 0);
      DropDownload();
      return;
    }
    switch (code) {
      case CURLE_OK:
        result.code = static_cast<int32_t>(answered);
        if (download) {
          // The stream is closed by hand so a failing close can be caught before the rename.
          std::FILE* stream = download.release();
          const bool closed = std::fclose(stream) == 0;
          if (!closed || std::rename(temporary.c_str(), request.download_path.c_str()) != 0) {
            Fail(kHttpCannotReceive, kPointFile, errno);
            DropDownload();
            return;
          }
          // Cleared so a later Cancel or Start cannot unlink the finished file.
          temporary.clear();
        }
        return;
      case CURLE_UNSUPPORTED_PROTOCOL:
      case CURLE_URL_MALFORMAT:
        Fail(kHttpCannotStart, kPointSetUp, system_error);
        break;
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
        Fail(kHttpCannotStart, kPointResolve, system_error);
        break;
      case CURLE_COULDNT_CONNECT:
        Fail(kHttpCannotSend, kPointConnect, system_error);
        break;
      case CURLE_SEND_ERROR:
        Fail(kHttpCannotSend, kPointSend, system_error);
        break;
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_SSL_CERTPROBLEM:
      case CURLE_SSL_CACERT_BADFILE:
      case CURLE_SSL_ISSUER_ERROR:
      case CURLE_SSL_INVALIDCERTSTATUS:
      case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        Fail(kHttpCannotSend, kPointCertificate, system_error);
        break;
      case CURLE_OPERATION_TIMEDOUT:
        // No connection yet: the server was never reached.
        Fail(connected == 0 ? kHttpCannotSend : kHttpCannotReceive, kPointTimeout, system_error);
        break;
      case CURLE_WRITE_ERROR:
        // A write error is either Receive's cap refusal or a short fwrite to the download file.
        Fail(kHttpCannotReceive, too_large ? kPointTooLarge : kPointFile, system_error);
        break;
      default:
        Fail(kHttpCannotReceive, kPointReceive, system_error);
        break;
    }
    DropDownload();
  }
};

// A failed curl_multi_init leaves `multi` null, and Start then fails with kPointSetUp.
CHttpTransfer::CHttpTransfer() : m_state(std::make_unique<CState>()) {
  InitialiseCurlOnce();
  m_state->multi.reset(curl_multi_init());
}

// Destruction also removes an unfinished download file.
CHttpTransfer::~CHttpTransfer() { Cancel(); }

// Any exchange still running is cancelled first. Returns false when nothing could start, with the
// reason already in GetResult.
bool CHttpTransfer::Start(COutgoingRequest request) {
  Cancel();
  CState& state = *m_state;
  state.request = std::move(request);
  state.result = {};
  state.redirects = 0;
  state.too_large = false;
  state.deadline = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(state.request.timeout_ms);
  if (!state.multi) {
    state.Fail(kHttpCannotStart, kPointSetUp, 0);
    return false;
  }
  if (!state.request.download_path.empty() && !state.OpenDownload()) {
    state.Fail(kHttpCannotStart, kPointFile, errno);
    return false;
  }
  if (!state.Begin(state.request.url)) {
    state.DropDownload();
    return false;
  }
  state.running = true;
  return true;
}

// Returns true once nothing is running. With wait_ms above 0, it waits up to that long for socket
// activity before working again.
bool CHttpTransfer::Poll(int32_t wait_ms) {
  CState& state = *m_state;
  if (!state.running) return true;
  int still_running = 0;
  curl_multi_perform(state.multi.get(), &still_running);
  if (still_running > 0 && wait_ms > 0) {
    curl_multi_poll(state.multi.get(), nullptr, 0, wait_ms, nullptr);
    curl_multi_perform(state.multi.get(), &still_running);
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(state.multi.get(), &left)) {
    if (message->msg == CURLMSG_DONE && state.easy && message->easy_handle == state.easy.get()) {
      state.Finish(message->data.result);
      // Reading stops after the exchange finishes. Finish may already have added the redirect's
      // handle, whose messages a later Poll reads.
      break;
    }
  }
  return !state.running;
}

bool CHttpTransfer::IsRunning() const { return m_state->running; }

const CHttpAnswer& CHttpTransfer::GetResult() const { return m_state->result; }

// Safe to call when idle; every step first checks what exists.
void CHttpTransfer::Cancel() {
  m_state->DropEasy();
  m_state->DropDownload();
  m_state->running = false;
}

// Blocks until the exchange ends, polling in 100 ms waits. A failed Start returns its failure
// result at once.
CHttpAnswer CHttpTransfer::Perform(COutgoingRequest request) {
  CHttpTransfer transfer;
  if (transfer.Start(std::move(request))) {
    while (!transfer.Poll(100)) {
    }
  }
  return transfer.GetResult();
}

}  // namespace velmora
