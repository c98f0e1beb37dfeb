#pragma once
// CTextLayer: a message layer. It receives scenario text, cuts it into
// units that are never broken, lays the units out into lines inside its
// text area (line-breaking rules for Japanese punctuation, hanging
// punctuation, indentation after an opening bracket, ruby and four
// alignments), renders every character through its glyph renderer as a
// small display object, and plays per-character appear and clear effects
// through the program's tween registry.
//
// The tree below the layer: lines (COneLine) hold blocks (COneBlock, one
// unit with its ruby), blocks hold characters (COneChar), and a character
// shows its glyph through a picture layer made by the graphics renderer.
// All of them are display objects and are held by shared pointers, so a
// running effect only ever holds a weak reference.
//
// Subclasses (links, the click-wait glyph) extend the virtual operations
// below; CreateChar builds its character through InitChar so that a
// subclass can make a character class of its own.

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "layers/display_object.h"
#include "layers/layer.h"
#include "text/font_property.h"
#include "text/text_tween.h"

namespace velmora {

class CFontRenderer;
class IAnimationService;
class ILayerFactory;
class CTextOneLine;
class CTextOneBlock;
class CTextOneChar;

// Results of AddBlock and AddText.
inline constexpr int32_t kTextTooWide = -1;
inline constexpr int32_t kTextOverflow = -2;

// Block flags.
inline constexpr uint32_t kBlockNoLineStart = 1;
inline constexpr uint32_t kBlockNoLineEnd = 2;
inline constexpr uint32_t kBlockOpensIndent = 4;
inline constexpr uint32_t kBlockClosesIndent = 8;

// The longest unit AddText makes, in bytes.
inline constexpr size_t kMaxUnitBytes = 1023;

class CTextLayer : public CDisplayObject {
 public:
  // The nested names of the text tree (defined below at namespace level).
  using COneLine = CTextOneLine;
  using CharSet = std::set<std::string, std::less<>>;
  using IndentMap = std::map<std::string, std::string, std::less<>>;

  // `fonts` renders the glyphs; `graphics` makes the picture layers that
  // show them (without it characters are laid out but not drawn);
  // `animation` runs the effects (without it text shows at once). Face
  // names and character codes are in `charset`.
  CTextLayer(std::shared_ptr<CFontRenderer> fonts, std::shared_ptr<ILayerFactory> graphics,
             std::shared_ptr<IAnimationService> animation, int32_t charset);
  ~CTextLayer() override;
  CTextLayer(const CTextLayer&) = delete;
  CTextLayer& operator=(const CTextLayer&) = delete;

  std::shared_ptr<IDisplayObject> Clone(bool copy_state) const override;
  float GetWidth() const override;
  float GetHeight() const override;
  uint32_t GetDirty() override;
  void CommitDirty() override;
  void ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) override;

  // --- the text layer's own operations ----------------------------------------
  // The widest of the lines up to the current one.
  virtual float GetMaxLineWidth() const;
  // The bottom of the current line (the height of all lines so far).
  virtual float GetCurrentBottom() const;
  // The width of the last line.
  virtual float GetLastLineWidth() const;
  virtual int32_t GetCharset() const { return m_charset; }
  // Also on the glyph renderer; resets the line-breaking sets.
  virtual void SetCharset(int32_t charset);
  // Characters that may not start / end a line; an empty set selects the
  // default set.
  virtual void SetProhibit(const CharSet& line_start, const CharSet& line_end);
  virtual void ResetProhibit();
  // Opening string -> closing string; `limit` 0 = no limit.
  virtual void SetIndent(const IndentMap& pairs, int32_t limit, bool nesting);
  virtual void SetWordParts(const CharSet& parts);
  // Places a made block on the current line (wrapping as needed); true on
  // overflow, when the block was not placed.
  virtual bool PlaceBlock(const std::shared_ptr<CTextOneBlock>& block);
  // Cuts `text` into units and adds them; the character count, or
  // kTextTooWide / kTextOverflow with `rest` the offset of the first byte
  // not placed.
  virtual int32_t AddText(std::string_view text, size_t& rest);
  virtual int32_t AddText(std::string_view text);
  // One unit with its ruby: the character count, kTextTooWide (the unit
  // alone is wider than the area) or kTextOverflow; in both cases nothing
  // is added.
  virtual int32_t AddBlock(std::string_view text, std::string_view ruby);
  // Ends the current line; with `only_if_used` an empty line is not ended.
  virtual void NewLine(bool only_if_used);
  // Attaches an object (the homing click-wait glyph) after the text, or
  // detaches it (nullptr).
  virtual void SetGlyph(DisplayObjectPtr object);
  // Clears the text, letting it disappear with `effects` when given.
  virtual void ClearText(const TextTweenList& effects);
  virtual void ClearText();
  // Starts `effects` on the characters not shown yet (all of them unless
  // `keep_start`); an empty list shows them at once.
  virtual void ShowText(const TextTweenList& effects, bool keep_start);
  virtual void StopAppearTweens();
  virtual void StopAppearTweensAndInvalidate();
  virtual bool IsAppearFinished();
  virtual bool IsClearFinished();
  virtual std::shared_ptr<COneLine> CreateLine();
  virtual std::shared_ptr<CTextOneBlock> CreateBlock(std::string_view text,
                                                           std::string_view ruby);
  virtual std::shared_ptr<CTextOneChar> CreateChar(uint16_t code, bool is_ruby);
  virtual void Layout();
  // The index of the first character of every line.
  virtual std::vector<int32_t> GetLineStartIndices() const;

  // --- state ----------------------------------------------------------------
  CFontProperty& GetProperty() { return m_property; }
  const CFontProperty& GetProperty() const { return m_property; }
  // Copies `property` (its overflow is not the layer's concern).
  void SetProperty(const CFontProperty& property);
  const std::vector<std::shared_ptr<COneLine>>& GetLines() const { return m_lines; }
  const std::vector<std::shared_ptr<COneLine>>& GetFadingLines() const { return m_fading; }
  size_t GetCurrentLineIndex() const { return m_current_line; }
  float GetCurrentY() const { return m_current_y; }
  int32_t GetCharCount() const { return m_char_count; }
  int32_t GetFirstUnshown() const { return m_first_unshown; }
  bool IsLaidOut() const { return m_laid_out; }
  const CharSet& GetLineStartSet() const { return m_line_start; }
  const CharSet& GetLineEndSet() const { return m_line_end; }
  const std::shared_ptr<CFontRenderer>& GetFontRenderer() const { return m_fonts; }
  const std::shared_ptr<ILayerFactory>& GetGraphics() const { return m_graphics; }
  const std::shared_ptr<IAnimationService>& GetAnimation() const { return m_animation; }
  // Full line height of the current property (ruby band included).
  float FullLineHeight() const;
  // The number of bytes of the character that starts with `lead`.
  size_t CharLength(std::string_view text) const;
  // Finishes every running appear effect (final values).
  void FinishAppearTweens();
  // Selects a face of the current style on the glyph renderer as blocks
  // do; true when no font source accepts it.
  bool SelectFont(const std::string& face, int32_t size);

 protected:
  void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;
  void OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;

  // Fills a new character: index, glyph, advance and the per-character
  // values of the property.
  void InitChar(CTextOneChar& character, uint16_t code, bool is_ruby);
  // Starts a new current line (with the indent block when indenting).
  void StartLine();
  // The lines that stand on the screen, fading ones first.
  template <typename F>
  void ForEachLine(F&& f);

  std::shared_ptr<CFontRenderer> m_fonts;
  std::shared_ptr<ILayerFactory> m_graphics;
  std::shared_ptr<IAnimationService> m_animation;
  CFontProperty m_property;
  int32_t m_charset;
  CharSet m_line_start;
  CharSet m_line_end;
  IndentMap m_indent;
  int32_t m_indent_limit = 0;
  bool m_indent_nesting = false;
  CharSet m_word_parts;
  std::vector<float> m_indent_x;
  std::vector<std::string> m_closers;
  std::vector<std::shared_ptr<COneLine>> m_lines;
  size_t m_current_line = 0;
  float m_current_y = 0;
  bool m_laid_out = false;
  bool m_line_broken = false;
  bool m_pulling = false;
  int32_t m_char_count = 0;
  int32_t m_first_unshown = 0;
  std::set<int32_t> m_appear_tweens;
  std::set<int32_t> m_clear_tweens;
  std::vector<std::shared_ptr<COneLine>> m_fading;
  // Shuffles the steps of effects in random order.
  std::mt19937 m_random{0x5EED};
  // The face selection that failed last, so that blocks after it also get
  // no base characters.
  std::string m_failed_face;
  int32_t m_failed_size = -1;
  uint32_t m_failed_style = 0;

 private:
  void AddChars(CTextOneBlock& block, std::string_view text, bool is_ruby);
  void StartEffects(const std::vector<std::shared_ptr<COneLine>>& lines, int32_t first_index,
                    const TextTweenList& effects, std::set<int32_t>& ids);
  COneLine& CurrentLine();
};

// A line of text.
class CTextOneLine : public CDisplayObject {
 public:
  using COneBlock = CTextOneBlock;
  using BlockPtr = std::shared_ptr<COneBlock>;

  CTextOneLine() = default;
  float GetWidth() const override { return m_width; }
  float GetHeight() const override { return m_height; }
  uint32_t GetDirty() override;
  void CommitDirty() override;
  void ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) override;

  virtual void AddBlock(BlockPtr block);
  virtual BlockPtr RemoveLastBlock();
  // Places the blocks by the alignment in an area of the property's width;
  // an empty line takes `empty_height`.
  virtual void Align(const CFontProperty& property, float empty_height);

  const std::vector<BlockPtr>& GetBlocks() const { return m_blocks; }
  float GetLineWidth() const { return m_width; }
  float GetLineHeight() const { return m_height; }
  int32_t GetCharCount() const { return m_char_count; }
  // y of the line within the text (the heights of the lines above).
  float GetTextY() const { return m_text_y; }
  void SetTextY(float y) { m_text_y = y; }
  // No blocks, or only blocks without characters.
  bool HasNoChars() const;

 protected:
  void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;
  void OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;

 private:
  std::vector<BlockPtr> m_blocks;
  float m_width = 0;
  float m_height = 0;
  int32_t m_char_count = 0;
  float m_text_y = 0;
};

// One unit: base characters with their ruby.
class CTextOneBlock : public CDisplayObject {
 public:
  using COneChar = CTextOneChar;
  using CharPtr = std::shared_ptr<COneChar>;

  CTextOneBlock() = default;
  float GetWidth() const override { return m_width; }
  float GetHeight() const override { return m_height; }
  uint32_t GetDirty() override;
  void CommitDirty() override;
  void ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) override;

  // Holds `object` at the right edge (x = width, y = 0) or, with `below`,
  // under the left edge (x = 0, y = height); nullptr detaches.
  virtual void AttachGlyph(DisplayObjectPtr object, bool below);

  std::vector<CharPtr>& GetBaseChars() { return m_base; }
  std::vector<CharPtr>& GetRubyChars() { return m_ruby; }
  const std::vector<CharPtr>& GetBaseChars() const { return m_base; }
  const std::vector<CharPtr>& GetRubyChars() const { return m_ruby; }
  int32_t GetCharCount() const { return static_cast<int32_t>(m_base.size() + m_ruby.size()); }
  float GetBlockWidth() const { return m_width; }
  float GetBlockHeight() const { return m_height; }
  void SetBlockWidth(float width) { m_width = width; }
  void SetBlockHeight(float height) { m_height = height; }
  uint32_t GetFlags() const { return m_flags; }
  void SetFlags(uint32_t flags) { m_flags = flags; }
  const DisplayObjectPtr& GetAttached() const { return m_attached; }
  // Puts the block at its place in the line (the alignment's place, which
  // RestoreMadeValues goes back to).
  void PlaceAt(float x, float y);
  // Undoes what effects did to the block: its aligned place and the
  // whole-text values it was made with.
  void RestoreMadeValues();
  // The block's position in its line (set by the alignment).
  float GetX() const { return GetLeft(); }
  float GetY() const { return GetTop(); }

  // Whole-text values copied from the property when the block was made.
  float entirealpha = 1;
  float entirexscale = 1;
  float entireyscale = 1;
  float entirerotate = 0;

 protected:
  void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;
  void OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;

 private:
  std::vector<CharPtr> m_base;
  std::vector<CharPtr> m_ruby;
  float m_width = 0;
  float m_height = 0;
  uint32_t m_flags = 0;
  DisplayObjectPtr m_attached;
  float m_home_x = 0;
  float m_home_y = 0;
};

// One character: its glyph at its place in the block. Its anchor is the
// centre of the glyph, so it turns and scales about that point.
class CTextOneChar : public CDisplayObject {
 public:
  CTextOneChar() = default;
  float GetWidth() const override { return m_glyph_width; }
  float GetHeight() const override { return m_glyph_height; }
  uint32_t GetDirty() override;
  void CommitDirty() override;

  int32_t GetIndex() const { return m_index; }
  void SetIndex(int32_t index) { m_index = index; }
  uint16_t GetCode() const { return m_code; }
  void SetCode(uint16_t code) { m_code = code; }
  bool IsRuby() const { return m_ruby; }
  void SetRuby(bool ruby) { m_ruby = ruby; }
  float GetAdvance() const { return m_advance; }
  void SetAdvance(float advance) { m_advance = advance; }
  const LayerPtr& GetGlyph() const { return m_glyph; }
  // Shows `glyph` (w x h) as the character's picture.
  void SetGlyph(LayerPtr glyph, float width, float height);
  // Position in the block (the top-left corner of the glyph).
  float GetX() const { return GetLeft(); }
  float GetY() const { return GetTop(); }
  // Remembers the place, opacity, scales and rotation the character has now
  // as the ones it was made with; RestoreMadeValues goes back to them after
  // effects moved it.
  void KeepMadeValues();
  void RestoreMadeValues();

 protected:
  void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;
  void OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;

 private:
  int32_t m_index = 0;
  uint16_t m_code = 0;
  bool m_ruby = false;
  float m_advance = 0;
  LayerPtr m_glyph;
  float m_glyph_width = 0;
  float m_glyph_height = 0;
  struct CMadeValues {
    float x = 0, y = 0, alpha = 1, xscale = 1, yscale = 1, rotate = 0;
  } m_made;
};

using TextLayerPtr = std::shared_ptr<CTextLayer>;

// The default line-breaking sets of `charset` (single characters in that
// encoding).
CTextLayer::CharSet DefaultLineStartSet(int32_t charset);
CTextLayer::CharSet DefaultLineEndSet(int32_t charset);

}  // namespace velmora
