#pragma once
// Why a pack was not loaded. The pack layer refuses a damaged pack whole (a
// root pack, a numbered patch or a directory pack whose header or index does
// not hold together), so that no half-read index is ever used; this is where
// it says which pack it refused and why, so that a truncated patch does not
// vanish without a word. A pack that is simply absent is not a fault and is
// not reported.
//
// Messages are gathered under the archive lock and handed to the handler
// after the lock is released (at the end of the open or listing that loaded
// the pack), so a handler may open files itself. Each refused pack is
// reported once until the pack cache is cleared. Without a handler of its
// own the program writes them to standard error.

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

struct TPackMessage {
  std::string pack_path;  // as the pack layer named it, in the name encoding
  std::string reason;     // English, ASCII
  int32_t encoding = 0;   // the name encoding of pack_path
  bool is_patch = false;  // a numbered patch of another pack

  // One line: "pack <path> was not loaded: <reason>", the path in UTF-8.
  std::string ToText() const;
};

using PackMessageHandler = std::function<void(const TPackMessage&)>;

// Sets the process-wide handler and returns the previous one; an empty
// handler restores the default (standard error).
PackMessageHandler SetPackMessageHandler(PackMessageHandler handler);

// The default: one line on standard error.
void WriteToStandardError(const TPackMessage& message);

// Hands the gathered messages to the handler. The pack layer calls it after
// every open and listing; call it with the archive lock released.
void DeliverPackMessages();

}  // namespace velmora
