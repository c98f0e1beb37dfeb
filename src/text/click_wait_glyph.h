#pragma once
// CClickWaitGlyph: the click-wait glyph of the message layers. It keeps the
// glyph settings of every message layer name, knows which glyph is shown,
// and shows or hides it: a glyph that stays in place is simply made
// visible; a homing glyph is taken out of the layer tree into a container
// of its own and attached after the text of the current message layer
// until it is hidden again.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "storage/serializable.h"
#include "text/glyph_info.h"

namespace velmora {

class CLayerTree;
class CTextLayer;
class CVelmoraLayer;
class ILayerFactory;
class IImageSource;

class CClickWaitGlyph final : public ISerializable {
 public:
  using InfoMap = std::map<std::string, CGlyphInfo, std::less<>>;

  CClickWaitGlyph(std::shared_ptr<ILayerFactory> factory, std::shared_ptr<IImageSource> images);
  ~CClickWaitGlyph() override;

  // The settings of a message layer name, made with the defaults on first
  // use.
  CGlyphInfo& GetInfo(std::string_view layer_name);
  const InfoMap& GetInfos() const { return m_infos; }
  void ClearInfos() { m_infos.clear(); }

  // Shows the glyph of `layer_name` (the page glyph when `page_end`) unless
  // one is shown; `text` is that message layer (homing attaches to it).
  void Show(CLayerTree& tree, std::string_view layer_name, CTextLayer* text, bool page_end);
  // Hides the shown glyph; `layer_name` and `text` are the current message
  // layer's.
  void Hide(CLayerTree& tree, std::string_view layer_name, CTextLayer* text);
  bool IsShown() const { return !m_shown.empty(); }
  const std::string& GetShownPath() const { return m_shown; }
  const std::shared_ptr<CVelmoraLayer>& GetContainer() const { return m_container; }

  // The settings of every name (the shown state is not saved).
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;

 private:
  InfoMap m_infos;
  std::shared_ptr<CVelmoraLayer> m_container;
  std::string m_shown;
};

}  // namespace velmora
