/*
 * Answers the debug web server's requests from the engine's live state. The listener made in Start
 * calls Handle for each request inside Poll, so every answer is built synchronously while the
 * frame loop polls. Handle splits the target and sends GET and HEAD to Get and POST to Post. Get
 * picks a report by the first path segment and otherwise falls to GetFile, which serves the
 * document root or, for "/" alone, the built-in inspector page. Post runs a Lua chunk and answers
 * with m_response, the text last handed to SetResponse, which is cleared only after a chunk runs
 * without error.
 */
#include "net/debug_server.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "engine/engine_services.h"
#include "engine/velmora.h"
#include "net/debug_request.h"
#include "net/debug_page.h"
#include "services/font_cache_service.h"
#include "services/lua_service.h"
#include "services/stage_service.h"
#include "storage/file.h"
#include "storage/file_factory.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// Body of /var/NAME when NAME is no variable.
constexpr const char* kUndefined = "undefined";
constexpr const char* kNotFound = "404 Not Found";
// Answered with status 200 like a normal reply, so the page shows it as text.
constexpr const char* kInvalidBody = "Invalid POST body.";
constexpr const char* kForbidden = "403 Forbidden";
// Joined under the engine's save folder by the /font_cache request.
constexpr const char* kFontCacheFolder = "_font_cache/";
// Files served from the root are read whole; a bigger one is refused.
constexpr int32_t kMaxFileSize = 64 << 20;

// Every answer asks the client to close the connection. The content type is HTML unless the caller
// names another, as GetFile does for files.
CHttpResponse Answer(int32_t status, std::string body, std::string content_type = "text/html") {
  CHttpResponse response;
  response.status = status;
  response.body = std::move(body);
  response.headers.emplace_back("Content-Type", std::move(content_type));
  response.headers.emplace_back("Connection", "close");
  return response;
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"') {
      out += "\\\"";
    } else {
      out += c;
    }
  }
  out += '"';
}

// The extension counts only when the last dot comes after the last slash. "/a/B.PNG" gives
// image/png, while "/img.d/file" and any unknown extension give text/html.
std::string ContentTypeOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "text/html";
  }
  std::string extension(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "css") return "text/css";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "png") return "image/png";
  return "text/html";
}

}  // namespace

// "game/" and "game\\" both become "game". A root of only separators, such as "/", becomes empty,
// and GetFile then serves no files at all.
CDebugServer::CDebugServer(CVelmora& engine, std::string root, bool every_interface)
    : m_engine(engine), m_root(std::move(root)), m_every_interface(every_interface) {
  // Whatever way the root was written, paths are joined with one "/".
  while (!m_root.empty() && (m_root.back() == '/' || m_root.back() == '\\')) m_root.pop_back();
}

CDebugServer::~CDebugServer() = default;

// Returns true on failure and drops the listener, so Poll does nothing and GetPort stays 0. m_port
// is set only once the socket is open.
bool CDebugServer::Start(uint16_t port) {
  m_listener = std::make_unique<CHttpListener>(
      [this](const CHttpRequest& request) { return Handle(request); });
  if (m_listener->Start(port, m_every_interface)) {
    m_listener.reset();
    return true;
  }
  m_port = port;
  if (m_every_interface) {
    m_engine.Log(1, "%s",
                 m_engine
                     .ToScriptText("debug server: listening on every network interface; other "
                                   "machines can read the game's state")
                     .c_str());
  }
  return false;
}

// Does nothing until a Start has succeeded. `milliseconds` is how long the listener may wait for
// traffic.
void CDebugServer::Poll(int32_t milliseconds) {
  if (m_listener) m_listener->Poll(milliseconds);
}

// A target that is not origin-form, and any method other than GET, HEAD or POST, gets 404. HEAD is
// answered exactly as GET.
CHttpResponse CDebugServer::Handle(const CHttpRequest& request) {
  CRequestTarget target;
  if (SplitRequestTarget(request.target, target)) return Answer(404, kNotFound);
  if (request.method == "GET" || request.method == "HEAD") return Get(target);
  if (request.method == "POST") return Post(target, request);
  return Answer(404, kNotFound);
}

CHttpResponse CDebugServer::Get(const CRequestTarget& target) {
  // SplitRequestTarget always pushes at least one segment ("/" gives {""}), so front() always has
  // an element.
  const std::string& first = target.segments.front();
  if (first == "var") {
    // "/var" and "/var/" both list every variable. "/var/x/y" looks up "x" alone.
    if (target.segments.size() < 2 || target.segments[1].empty()) {
      return Answer(200, FormatVariables());
    }
    const CVariant* value = m_engine.GetVariables().Find(target.segments[1]);
    return Answer(200, value ? value->GetString() : std::string(kUndefined));
  }
  if (first == "trace") return Answer(200, FormatTrace());
  if (first == "memory_layer") return Answer(200, FormatMemoryReport());
  if (first == "font_cache") {
    // With a save folder "save", the cache goes to "save/_font_cache/". The answer is empty
    // whether or not a font cache service exists.
    if (IFontCacheService* fonts = m_engine.GetServices().font_cache.get()) {
      std::string folder = m_engine.GetSaveFolder();
      if (!folder.empty() && folder.back() != '/') folder += '/';
      fonts->Save(folder + kFontCacheFolder);
    }
    return Answer(200, "");
  }
  return GetFile(target);
}

// An unsafe path is answered with 404. A path ending in "/" gets "index.html" appended, so
// "/docs/" opens root + "/docs/index.html". Only the bare "/" falls back to the inspector page
// when no file opens. A file whose size is negative or above kMaxFileSize is refused, and a short
// read shrinks the body to what was read.
CHttpResponse CDebugServer::GetFile(const CRequestTarget& target) {
  if (!target.safe_path) return Answer(404, kNotFound);
  // The request's path always begins with "/".
  std::string path = target.path;
  if (path.empty() || path.back() == '/') path.append("index.html");
  const bool index = target.path == "/" || target.path.empty();
  const std::shared_ptr<CFileFactory>& files = m_engine.GetServices().files;
  std::shared_ptr<CFile> file;
  if (!m_root.empty() && files) {
    file = files->Create();
    // Open reports failure with true, and a file that did not open is dropped.
    if (file->Open(m_root + path)) file.reset();
  }
  if (!file) {
    if (index) {
      // The page is always sent as UTF-8. The charset passed in tells the page how to decode the
      // server's later answers.
      const bool utf8 = m_engine.GetEncoding() == kEncodingUtf8;
      return Answer(200, BuildInspectorPage(utf8 ? "utf-8" : "shift_jis"),
                    "text/html; charset=utf-8");
    }
    return Answer(404, kNotFound);
  }
  const int32_t size = file->GetSize();
  if (size < 0 || size > kMaxFileSize) return Answer(404, kNotFound);
  std::string body(static_cast<std::size_t>(size), '\0');
  // An empty file skips Read. A negative count from Read leaves an empty body.
  const int32_t got = size > 0 ? file->Read(body.data(), size) : 0;
  body.resize(static_cast<std::size_t>(std::max(got, 0)));
  return Answer(200, std::move(body), ContentTypeOf(path));
}

// The checks run in this order: path, peer, body, Lua service. When there is no Lua service or the
// chunk fails, the previous m_response is answered unchanged.
CHttpResponse CDebugServer::Post(const CRequestTarget& target, const CHttpRequest& request) {
  if (target.segments.front() != "lua") return Answer(404, kNotFound);
  // Running Lua is running anything: never for another machine.
  if (!request.loopback_peer) return Answer(403, kForbidden);
  if (request.body.empty() || request.body_too_large) return Answer(200, kInvalidBody);
  ILuaService* lua = m_engine.GetServices().lua.get();
  if (lua == nullptr) return Answer(200, m_response);
  if (lua->RunChunk(request.body)) {
    m_engine.Log(1, "[Lua] %s", lua->GetLastError().c_str());
    return Answer(200, m_response);
  }
  // Clearing comes after the chunk, so a response the chunk itself set is discarded. Only what
  // FUNCTION sets is answered.
  m_response.clear();
  // "/lua" and "/lua/" run the chunk and call nothing.
  const std::string function = target.segments.size() > 1 ? target.segments[1] : std::string();
  // CallFunction reports an error with true, and the error is logged. Whatever m_response holds is
  // still answered.
  if (!function.empty() && lua->CallFunction(function, nullptr)) {
    m_engine.Log(1, "[Lua] %s", lua->GetLastError().c_str());
  }
  return Answer(200, m_response);
}

// Copies each name with its value's string, then sorts by name. Two variables a=1 and b=x give
// {\n\t"a": "1",\n\t"b": "x"\n}\n, and no variables give "{\n}\n".
std::string CDebugServer::FormatVariables() const {
  std::vector<std::pair<std::string, std::string>> entries;
  const CVelmoraVariables& variables = m_engine.GetVariables();
  entries.reserve(variables.GetMap().size());
  for (const auto& [name, value] : variables.GetMap()) {
    entries.emplace_back(name, value.GetString());
  }
  std::sort(entries.begin(), entries.end());
  std::string out = "{";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ',';
    out += "\n\t";
    AppendQuoted(out, entries[i].first);
    out += ": ";
    AppendQuoted(out, entries[i].second);
  }
  out += "\n}\n";
  return out;
}

// Each entry reads "file(line): " on its own line. The current position comes first, then the call
// stack from innermost to outermost.
std::string CDebugServer::FormatTrace() const {
  // A position names the next block; the line shown is that of the block
  // run last there (the running one, or the call of an outer frame).
  auto line_before = [this](const CCaret& caret) {
    if (const CParsedScript* script = m_engine.GetScripts().Find(caret.file)) {
      const int32_t index = caret.index - 1;
      if (index >= 0 && static_cast<std::size_t>(index) < script->blocks.size()) {
        return script->blocks[static_cast<std::size_t>(index)]->GetLine();
      }
    }
    return 0;
  };
  std::string out;
  auto add = [&out](const CCaret& caret, int32_t line) {
    out += caret.file;
    out += '(';
    out += std::to_string(line);
    out += "): \n";
  };
  add(m_engine.GetCaret(), line_before(m_engine.GetCaret()));
  // Innermost call first.
  const auto& stack = m_engine.GetCallStack();
  for (auto frame = stack.rbegin(); frame != stack.rend(); ++frame) add(*frame, line_before(*frame));
  return out;
}

// Each layer line reads "id,bytes,"; a 1280x720 layer gives 3686400. Summary lines "layers,N" and
// "total,BYTES" follow. With no stage service or no layer list, the report is
// "layers,0\ntotal,0\n".
std::string CDebugServer::FormatMemoryReport() const {
  std::string out;
  int64_t total = 0;
  int32_t count = 0;
  IStageService* stage = m_engine.GetServices().stage.get();
  const auto layers = stage ? stage->ListLayers() : std::nullopt;
  if (layers) {
    for (const CLayerInfo& layer : *layers) {
      // Every layer surface holds four bytes a pixel.
      const int64_t width = layer.width > 0 ? static_cast<int64_t>(layer.width) : 0;
      const int64_t height = layer.height > 0 ? static_cast<int64_t>(layer.height) : 0;
      // The product is 64-bit because 65535 x 65535 x 4 would overflow 32 bits. Negative sizes
      // count as 0.
      const int64_t bytes = width * height * 4;
      out += layer.id + "," + std::to_string(bytes) + ",\n";
      total += bytes;
      ++count;
    }
  }
  out += "layers," + std::to_string(count) + "\n";
  out += "total," + std::to_string(total) + "\n";
  return out;
}

}  // namespace velmora
