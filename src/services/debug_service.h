#pragma once
// IDebugService: the debugger channel and the debug web server as the frame
// loop sees them: pending log text goes out, and both are polled once a
// frame; a Lua handler of a server request may give its answer. They know
// nothing of the execution loop.

#include <cstdint>
#include <string_view>

namespace velmora {

class IDebugService {
 public:
  virtual ~IDebugService() = default;

  // Opens the channel to a running debugger unless one is open (debug mode
  // 2). Without a debugger nothing happens and the log text is dropped.
  virtual void OpenChannel() = 0;
  // Queues one log line (with its line feed) of that level for the attached
  // debugger.
  virtual void AppendLog(int32_t level, std::string_view text) = 0;
  // Starts the debug web server on the port with the document root (a data
  // set folder; empty: none). A running server keeps running.
  virtual void StartServer(uint16_t port, std::string_view root) = 0;
  // Sends pending text, then polls the channel and the server.
  virtual void Poll() = 0;
  // Tells the attached debugger that the engine ends.
  virtual void SendExit() = 0;
  // The answer to the debug web server's request being served (Lua's
  // setHttpResponse).
  virtual void SetHttpResponse(std::string_view text) = 0;
};

}  // namespace velmora
