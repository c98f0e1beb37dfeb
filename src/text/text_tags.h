#pragma once
// CTextTags: the scenario tags that put text into the current message layer
// and change how it looks and breaks: print (also every plain text line),
// rt, rp, scein, sceout, fontdefault, fontinit, font, /font, scetween,
// prohibit, indent, wordparts, ruby, /ruby, chgmsg and /chgmsg.
//
// Tags that say so record their block in the current layer's page record
// unless the page is being rebuilt (the handler's second argument).

#include <functional>
#include <string>

#include "engine/engine_context.h"
#include "text/message_layers.h"

namespace velmora {

// Messages of the text tags.
inline constexpr const char* kTextTooWideMessage =
    "このシナリオブロックは単体で一行に収まらないため無視されます。(%s)";
inline constexpr const char* kTextOverflowMessage = "メッセージレイヤーがあふれました。(%s)";
inline constexpr const char* kFontPairMessage = "対になるfontタグが見つかりません。";
inline constexpr const char* kRubyTwiceMessage = "rubyタグは二重にできません。";
inline constexpr const char* kRubyPairMessage = "対になるrubyタグが見つかりません。";
inline constexpr const char* kLayerChangedMessage = "メッセージレイヤーが %s に変更されました。";
inline constexpr const char* kChgmsgPairMessage =
    "対になるchgmsgタグが見つかりません。現在のメッセージレイヤーは %s です。";
// Bad input the scenario can carry.
inline constexpr const char* kBadCharacterMessage =
    "文字コードとして正しくないバイトがあるため、その部分は表示しません。(%s)";
inline constexpr const char* kRubyWithoutBaseMessage = "ルビを振る文字がありません。(%s)";
inline constexpr const char* kFontSizeMessage =
    "フォントサイズ %d は使えません。1から255の間で指定してください。";
inline constexpr const char* kFontOutlineMessage =
    "縁取りの幅 %d は使えません。0から%dの間で指定してください。";
inline constexpr const char* kFontShadowMessage =
    "影の幅 %d は使えません。0から%dの間で指定してください。";
inline constexpr const char* kFontFaceMessage = "フォント「%s」を選べません。";

class CTextTags {
 public:
  // Hands a finished page (rp with "backlog" on) to the backlog.
  using PageSink = std::function<void(const std::string& layer_name, CMessageLayer& layer,
                                      const std::string& annotation)>;

  CTextTags(IEngineContext& engine, CMessageLayers& layers);

  void Register();

  // Called after chgmsg and /chgmsg changed the current layer (the
  // click-wait glyph follows it).
  void SetLayerChanged(std::function<void()> changed) { m_layer_changed = std::move(changed); }
  void SetPageSink(PageSink sink) { m_page_sink = std::move(sink); }
  // The default of rp's "backlog" parameter.
  void SetBacklogWrite(bool on) { m_backlog_write = on; }
  bool GetBacklogWrite() const { return m_backlog_write; }

  // Appends the block to the current layer's page record.
  void Record(const CScriptBlock& block);

  // Text with every byte that does not form a character of the charset
  // removed; `bad` tells whether any was.
  static std::string CleanText(std::string_view text, int32_t charset, bool& bad);

 private:
  void Print(const CScriptBlock& block, bool rebuilding);
  void PageClear(const CScriptBlock& block, bool rebuilding);
  void Font(const CScriptBlock& block, bool rebuilding);
  void EndFont(const CScriptBlock& block, bool rebuilding);
  void SceneTween(const CScriptBlock& block);
  void Prohibit(const CScriptBlock& block, bool rebuilding);
  void Indent(const CScriptBlock& block, bool rebuilding);
  void WordParts(const CScriptBlock& block, bool rebuilding);
  void EndRuby(const CScriptBlock& block, bool rebuilding);
  void ChangeLayer(const CScriptBlock& block);
  void EndChangeLayer(const CScriptBlock& block);
  // Sets the property from the block, refusing sizes the renderer cannot
  // draw and reporting a face no font source accepts.
  void ApplyProperty(const CScriptBlock& block, CFontProperty& property, CTextLayer* layer);
  // Whether the current layer's top property drops text that does not fit.
  bool KeepsOverflow();
  void QueuePageBreak(const CScriptBlock& again);
  std::vector<std::string> SplitChars(std::string_view text) const;

  IEngineContext& m_engine;
  CMessageLayers& m_layers;
  std::function<void()> m_layer_changed;
  PageSink m_page_sink;
  bool m_backlog_write = true;
};

}  // namespace velmora
