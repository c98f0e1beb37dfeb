#pragma once
// IDebugService: the debugger channel and the debug web server as the frame
// loop sees them: pending log text goes out, and both are polled once a
// frame; a Lua handler of a server request may give its answer. They know
// nothing of the execution loop.

#include <string_view>

namespace velmora {

class IDebugService {
 public:
  virtual ~IDebugService() = default;

  // Queues log text for the attached debugger (debug mode 2).
  virtual void AppendLog(std::string_view text) = 0;
  // Sends pending text, then polls the channel and the server.
  virtual void Poll() = 0;
  // Tells the attached debugger that the engine ends.
  virtual void SendExit() = 0;
  // The answer to the debug web server's request being served (Lua's
  // setHttpResponse).
  virtual void SetHttpResponse(std::string_view text) = 0;
};

}  // namespace velmora
