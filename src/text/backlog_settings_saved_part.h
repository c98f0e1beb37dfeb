#pragma once
// CBacklogSettingsSavedPart: the backlog settings in a save slot: the
// message layer that shows the backlog (key 62), whether rp writes to it by
// default (52) and whether pages keep their font changes (61), whether the
// player may open it (17), the layers hidden while it is open (37), and per
// message layer the layer shown while it is open (20). The pages themselves
// are CBacklogSavedPart's.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/saved_part.h"
#include "text/glyph_info.h"

namespace velmora {

class CTextLinks;
class CTextTags;
class IEngineContext;

class CBacklogSettingsSavedPart final : public ISavedPart {
 public:
  CBacklogSettingsSavedPart(IEngineContext& engine, std::shared_ptr<CTextLinks> links,
                            CTextTags& tags)
      : m_engine(engine), m_links(std::move(links)), m_tags(tags) {}

  int32_t GetReplayOrder() const override { return kReplayMessageLayers; }
  ESavedSection GetSection() const override { return ESavedSection::kBacklogSettings; }
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;
  void Replay(const CReplayOptions& options) override;

 private:
  // What a slot held; a key it lacks leaves the setting as it is.
  struct CRead {
    std::optional<std::string> layer;
    std::optional<bool> write;
    std::optional<bool> include_font;
    std::optional<bool> allowed;
    std::optional<std::vector<std::string>> hidden;
    std::optional<std::map<std::string, std::string>> icons;
  };

  IEngineContext& m_engine;
  std::shared_ptr<CTextLinks> m_links;
  CTextTags& m_tags;
  CRead m_read;
};

}  // namespace velmora
