#pragma once
// CMessageSavedPart: the message layers' part of a save slot: the current
// layer and the chgmsg stack (keys 11 and 12), the default font property
// (63), the click-wait glyph settings by message layer name (13), and per
// message layer (14) whether it stands in the layer tree, its property
// stack, the page record and layout blocks of the text on it, and its text
// effects.
// A restore makes the layers again and replays each page record into its
// layer (rebuilding, so nothing is recorded twice), with the text shown at
// once, then selects the saved current layer.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/saved_part.h"
#include "text/click_wait_glyph.h"
#include "text/message_layers.h"

namespace velmora {

class IEngineContext;
class CTextLinks;

class CMessageSavedPart final : public ISavedPart {
 public:
  // `links` holds the glyph settings; without it none are saved.
  CMessageSavedPart(IEngineContext& engine, std::shared_ptr<CMessageLayers> layers,
                    std::shared_ptr<CTextLinks> links = nullptr)
      : m_engine(engine), m_layers(std::move(layers)), m_links(std::move(links)) {}

  int32_t GetReplayOrder() const override { return kReplayMessageLayers; }
  ESavedSection GetSection() const override { return ESavedSection::kMessageLayers; }
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;
  void Replay(const CReplayOptions& options) override;

 private:
  void ReadGlyphs(CSerializer& serializer);

  struct CSavedLayer {
    bool layered = false;
    std::vector<CFontProperty> properties;
    CPageRecord page;
    CPageStart layout;
    std::map<std::string, TextTweenList, std::less<>> tweens;
  };

  IEngineContext& m_engine;
  std::shared_ptr<CMessageLayers> m_layers;
  std::shared_ptr<CTextLinks> m_links;
  bool m_read = false;
  bool m_glyphs_read = false;
  CClickWaitGlyph::InfoMap m_glyphs;
  std::string m_current;
  std::vector<std::string> m_names;
  CFontProperty m_default;
  std::map<std::string, CSavedLayer> m_saved;
};

}  // namespace velmora
