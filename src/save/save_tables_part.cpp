#include "save/save_tables_part.h"

#include <map>
#include <string>
#include <utility>

#include "engine/engine_context.h"
#include "storage/serializer.h"

namespace velmora {
namespace {

constexpr uint32_t kKeyVideo = 26;
constexpr uint32_t kKeyVideoHandlers = 53;
constexpr uint32_t kKeyHasPending = 28;
constexpr uint32_t kKeyPending = 29;

}  // namespace

void CSaveTablesPart::Serialize(CSerializer& s) const {
  const std::map<std::string, std::string> none;
  s.WriteTextMap(kKeyVideo, none);
  s.WriteTextMap(kKeyVideoHandlers, none);
  s.WriteBool(kKeyHasPending, m_pending != nullptr);
  if (m_pending) s.WriteObject(kKeyPending, *m_pending);
}

void CSaveTablesPart::Deserialize(CSerializer& s) {
  m_read.reset();
  // Read so that a damaged table is found like any other; there is no
  // player to give a saved video to.
  std::map<std::string, std::string> video;
  s.ReadTextMap(kKeyVideo, video);
  s.ReadTextMap(kKeyVideoHandlers, video);
  bool stored = false;
  if (!s.ReadBool(kKeyHasPending, stored)) return;
  m_read.emplace();
  if (stored) {
    auto block = std::make_shared<CScriptBlock>();
    // A flag without its block stores nothing.
    if (s.ReadObject(kKeyPending, *block)) *m_read = std::move(block);
  }
}

void CSaveTablesPart::Replay(const CReplayOptions& /*options*/) {
  if (!m_read) return;
  m_pending = std::move(*m_read);
  m_read.reset();
  if (m_pending) m_engine.ReplayTag(*m_pending);
}

}  // namespace velmora
