#pragma once
// CTextEntries: the `ime` tag and the entries it opens. "type" "field" makes
// a CTextField at a game rectangle, anything else a CIme in the current
// message layer; each replaces the earlier entry of its kind. The entered
// text goes into the "varname" variable (in the script encoding) as the
// player types, the engine waits in reason 4 meanwhile, and Return ends the
// wait; both entries are then dropped in the next frame, since the Return
// comes from inside them. While an entry is open it has the focus: the
// engine hands it the player's keys, typed text and compositions.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/text_entry_service.h"
#include "widgets/text_field.h"

namespace velmora {

class CFontRenderer;
class CIme;
class CScriptBlock;
class CTextLayer;
class IEngineContext;

class CTextEntries final : public ITextEntryService,
                           public std::enable_shared_from_this<CTextEntries> {
 public:
  using FontsMaker = std::function<std::shared_ptr<CFontRenderer>()>;
  using LayerProvider = std::function<std::shared_ptr<CTextLayer>()>;

  // `show` puts the field's picture on the screen; `layer` answers the
  // current message layer.
  CTextEntries(IEngineContext& engine, FontsMaker fonts, CTextField::Show show,
               LayerProvider layer);
  ~CTextEntries() override;

  // Registers the `ime` tag.
  void Register();
  void OnImeTag(const CScriptBlock& block);
  // The game restarts: both entries go at once, storing nothing more (the
  // engine's wait is rewound by the reset itself).
  void Reset();

  bool HasFocus() const override;
  void OnKey(int32_t key, uint32_t now) override;
  void OnText(std::string_view utf8) override;
  void OnComposition(std::string_view utf8) override;
  std::optional<CTextCaret> GetCaret() const override;

  CTextField* GetField() const { return m_field.get(); }
  CIme* GetIme() const { return m_ime.get(); }

 private:
  enum class EFocus { kNone, kField, kIme };
  void Store(const std::string& name, const std::string& utf8);
  void Finished();

  IEngineContext& m_engine;
  FontsMaker m_fonts;
  CTextField::Show m_show;
  LayerProvider m_layer;
  std::unique_ptr<CTextField> m_field;
  std::unique_ptr<CIme> m_ime;
  // The entry the last tag opened takes the input.
  EFocus m_focus = EFocus::kNone;
};

}  // namespace velmora
