#include "storage/pack_messages.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "storage/encoding.h"
#include "storage/pack_archive.h"

namespace velmora {
namespace {

// The handler is process-wide like the pack cache it reports on; it has a
// lock of its own so that it is never called under the archive lock.
struct THandlerSlot {
  std::mutex lock;
  PackMessageHandler handler;
};

THandlerSlot& Slot() {
  static THandlerSlot slot;
  return slot;
}

}  // namespace

void WriteToStandardError(const TPackMessage& message) {
  const std::string line = "velmora: " + message.ToText() + "\n";
  std::fputs(line.c_str(), stderr);
}

std::string TPackMessage::ToText() const {
  std::string path = pack_path;
  if (encoding == kEncodingShiftJis) path = ShiftJisToUtf8(path);
  if (encoding == kEncodingEucJp) path = ConvertEncoding(path, "euc", "utf8");
  return (is_patch ? "patch pack " : "pack ") + path + " was not loaded: " + reason;
}

PackMessageHandler SetPackMessageHandler(PackMessageHandler handler) {
  THandlerSlot& slot = Slot();
  std::lock_guard lock(slot.lock);
  return std::exchange(slot.handler, std::move(handler));
}

void DeliverPackMessages() {
  std::vector<TPackMessage> messages;
  {
    CPackArchive& archive = CPackArchive::Get();
    std::lock_guard lock(archive.m_lock);
    if (archive.m_pending_messages.empty()) return;
    messages.swap(archive.m_pending_messages);
  }
  THandlerSlot& slot = Slot();
  std::lock_guard lock(slot.lock);
  for (const TPackMessage& message : messages) {
    if (slot.handler) {
      slot.handler(message);
    } else {
      WriteToStandardError(message);
    }
  }
}

}  // namespace velmora
