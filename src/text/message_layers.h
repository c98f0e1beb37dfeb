#pragma once
// CMessageLayers: the engine's message layers and the text state that goes
// with them: the table of layers by name (with whether each also stands in
// the layer tree), the current layer and the name stack of chgmsg, the
// default property, each layer's property stack, effect lists and page
// record, and the open ruby group. The text tags act on it; the links and
// the backlog read it.
//
// A message layer is always a top-level layer of the stage (drawn over the
// layer tree, reached by "~name"); a "layered" one also stands in the tree
// under its name, wrapped in a scriptable layer.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_block.h"
#include "text/font_property.h"
#include "text/text_layer.h"
#include "text/text_tween.h"

namespace velmora {

class CFontRenderer;
class CLayerTree;
class CVelmoraLayer;
class IAnimationService;

// The blocks shown on a page and what the page started with: the property
// stack and the last prohibit, indent and wordparts blocks.
struct CPageStart {
  std::vector<CFontProperty> properties;
  std::optional<CScriptBlock> prohibit;
  std::optional<CScriptBlock> indent;
  std::optional<CScriptBlock> wordparts;
};

struct CPageRecord {
  std::vector<CScriptBlock> blocks;
  CPageStart start;
};

// The effect lists of a message layer.
inline constexpr const char* kTweenListIn = "in";
inline constexpr const char* kTweenListOut = "out";
inline constexpr const char* kTweenListShow = "show";
inline constexpr const char* kTweenListHide = "hide";

struct CMessageLayer {
  TextLayerPtr layer;
  bool layered = false;
  // The wrapper that stands in the layer tree while layered.
  std::shared_ptr<CVelmoraLayer> wrapper;
  // Empty until chgmsg first selects the layer.
  std::vector<CFontProperty> properties;
  std::map<std::string, TextTweenList, std::less<>> tweens;
  CPageRecord page;
  // The last prohibit, indent and wordparts blocks.
  CPageStart layout;
  // Hidden by hide or backlog mode; `was_visible` is restored after.
  bool mode_hidden = false;
  bool was_visible = true;

  const TextTweenList& Tweens(std::string_view list) const;
};

// Makes the text layer of a new message layer (one place decides its class).
using MessageLayerMaker = std::function<TextLayerPtr(
    std::shared_ptr<CFontRenderer> fonts, std::shared_ptr<ILayerFactory> graphics,
    std::shared_ptr<IAnimationService> animation, int32_t charset)>;

class CMessageLayers {
 public:
  using RendererMaker = std::function<std::shared_ptr<CFontRenderer>()>;

  // Any of the sources may be absent: without a tree layers are not shown,
  // without a renderer maker they have no glyphs.
  CMessageLayers(int32_t charset, std::shared_ptr<CLayerTree> tree, RendererMaker renderers,
                 std::shared_ptr<IAnimationService> animation, MessageLayerMaker maker);

  // Boot: drops every layer and the engine-wide text state.
  void Reset();

  // Creates the layer when needed; mode > 0 puts it into the layer tree,
  // mode < 0 takes it out, 0 leaves it; then it becomes the current one.
  CMessageLayer& Select(const std::string& name, int32_t mode);
  CMessageLayer* Find(std::string_view name);
  // The current layer; made (outside the tree) when none was selected.
  CMessageLayer& Current();
  CMessageLayer* CurrentIfAny();
  const std::string& GetCurrentName() const { return m_current; }
  std::vector<std::string>& GetNameStack() { return m_names; }
  const std::map<std::string, CMessageLayer, std::less<>>& GetLayers() const { return m_layers; }
  std::map<std::string, CMessageLayer, std::less<>>& GetLayers() { return m_layers; }

  CFontProperty& GetDefault() { return m_default; }
  int32_t GetCharset() const { return m_charset; }

  // The open ruby group. Its blocks are recorded for the page only when
  // the group is placed, so that a page holds whole groups.
  struct CRuby {
    bool open = false;
    std::string base;
    std::string text;
    // The ruby tag that opened the group.
    CScriptBlock opening;
  };
  CRuby& GetRuby() { return m_ruby; }

  // The backlog's own effect lists ("backlog_down_in", ...).
  std::map<std::string, TextTweenList, std::less<>>& GetBacklogTweens() { return m_backlog_tweens; }

  // Hides every message layer (hide and backlog modes) or shows them again.
  void SetAllHidden(bool hidden);

 private:
  void PutIntoTree(const std::string& name, CMessageLayer& entry);
  void TakeOutOfTree(const std::string& name, CMessageLayer& entry);

  int32_t m_charset;
  std::shared_ptr<CLayerTree> m_tree;
  RendererMaker m_renderers;
  std::shared_ptr<IAnimationService> m_animation;
  MessageLayerMaker m_maker;
  std::map<std::string, CMessageLayer, std::less<>> m_layers;
  std::string m_current;
  bool m_has_current = false;
  std::vector<std::string> m_names;
  CFontProperty m_default;
  CRuby m_ruby;
  std::map<std::string, TextTweenList, std::less<>> m_backlog_tweens;
};

// The text layer class of message layers.
TextLayerPtr CreateMessageLayer(std::shared_ptr<CFontRenderer> fonts,
                                std::shared_ptr<ILayerFactory> graphics,
                                std::shared_ptr<IAnimationService> animation, int32_t charset);

}  // namespace velmora
