/*
 * Writes and reads the whole backlog as one nested object under key 31 of the save record, and
 * does nothing when the part was built without a backlog.
 */
#include "text/backlog_saved_part.h"

#include "storage/serializer.h"
#include "text/backlog.h"

namespace velmora {
namespace {

constexpr uint32_t kKeyBacklog = 31;

}  // namespace

void CBacklogSavedPart::Serialize(CSerializer& serializer) const {
  if (m_backlog) serializer.WriteObject(kKeyBacklog, *m_backlog);
}

void CBacklogSavedPart::Deserialize(CSerializer& serializer) {
  if (m_backlog) serializer.ReadObject(kKeyBacklog, *m_backlog);
}

}  // namespace velmora
