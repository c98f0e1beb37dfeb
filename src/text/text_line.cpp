// The parts of a text layer: lines, blocks and characters as display
// objects. Containers pass both frame passes, the change bits and the
// bounds on to their children.
#include <algorithm>

#include "layers/layer_set.h"
#include "text/text_layer.h"

namespace velmora {

// --- CTextOneLine ----------------------------------------------------------------

uint32_t CTextOneLine::GetDirty() {
  // A hidden line reports only its own bits, so changes inside its blocks do not mark it dirty; a
  // visible line ORs in the bits of every block.
  if (!GetVisible()) return CDisplayObject::GetDirty();
  uint32_t bits = CDisplayObject::GetDirty();
  for (const BlockPtr& block : m_blocks) bits |= block->GetDirty();
  return bits;
}

// Commits the line's own bits and then every block's, hidden or not, so nothing gathered by
// GetDirty stays pending.
void CTextOneLine::CommitDirty() {
  CDisplayObject::CommitDirty();
  for (const BlockPtr& block : m_blocks) block->CommitDirty();
}

// The matrix is copied so the caller's stays unchanged; the line's local transform is applied once
// (unless skip_local), and each block, passed false, adds its own on top.
void CTextOneLine::ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) {
  CMatrix2D m = matrix;
  if (!skip_local) ApplyLocalTransform(m);
  for (const BlockPtr& block : m_blocks) block->ExtendBounds(rect, m, false);
}

// Keeps the line's totals in step with its blocks: width and char count are sums, height is the
// tallest block. Blocks of 30x20 and 40x24 give width 70 and height 24.
void CTextOneLine::AddBlock(BlockPtr block) {
  m_width += block->GetBlockWidth();
  m_height = std::max(m_height, block->GetBlockHeight());
  m_char_count += block->GetCharCount();
  m_blocks.push_back(std::move(block));
  AddDirty(kDirtyPixels);
}

// Answers nullptr on an empty line. A maximum cannot be undone by subtraction, so the height is
// recomputed from the remaining blocks, and a line emptied this way ends with height 0.
CTextOneLine::BlockPtr CTextOneLine::RemoveLastBlock() {
  if (m_blocks.empty()) return nullptr;
  BlockPtr block = std::move(m_blocks.back());
  m_blocks.pop_back();
  m_width -= block->GetBlockWidth();
  m_char_count -= block->GetCharCount();
  m_height = 0;
  for (const BlockPtr& other : m_blocks) m_height = std::max(m_height, other->GetBlockHeight());
  AddDirty(kDirtyPixels);
  return block;
}

// An empty line takes empty_height, so a blank line still uses vertical space. property.width is
// the area. With area 200 and line width 150, center starts at x 25 and right at x 50; equalize
// with 3 blocks adds a gap of 25 after each block. Left and unknown alignments start at 0 with no
// gap, as does equalize with a single block.
void CTextOneLine::Align(const CFontProperty& property, float empty_height) {
  if (m_blocks.empty()) {
    m_height = empty_height;
    return;
  }
  const float area = property.width;
  float x = 0;
  float gap = 0;
  switch (property.align) {
    case kAlignCenter:
      x = (area - m_width) / 2;
      break;
    case kAlignRight:
      x = area - m_width;
      break;
    case kAlignEqualize:
      if (m_blocks.size() >= 2) gap = (area - m_width) / static_cast<float>(m_blocks.size() - 1);
      break;
    default:
      break;
  }
  for (const BlockPtr& block : m_blocks) {
    // Subtracting the block's height bottom-aligns the blocks: a 20-high block in a 24-high line
    // sits at y 4.
    block->PlaceAt(x, m_height - block->GetBlockHeight());
    x += block->GetBlockWidth() + gap;
  }
}

// Also true for a line with no blocks, since all_of over an empty range is true.
bool CTextOneLine::HasNoChars() const {
  return std::all_of(m_blocks.begin(), m_blocks.end(),
                     [](const BlockPtr& block) { return block->GetCharCount() == 0; });
}

// The line draws nothing itself; both passes hand the same world matrix and alpha to each block in
// order.
void CTextOneLine::OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  for (const BlockPtr& block : m_blocks) block->Update(world_matrix, alpha);
}

void CTextOneLine::OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  for (const BlockPtr& block : m_blocks) block->Render(world_matrix, alpha);
}

// --- CTextOneBlock ---------------------------------------------------------------

uint32_t CTextOneBlock::GetDirty() {
  // Same hidden rule as the line; both ruby and base characters are gathered.
  if (!GetVisible()) return CDisplayObject::GetDirty();
  uint32_t bits = CDisplayObject::GetDirty();
  for (const CharPtr& c : m_ruby) bits |= c->GetDirty();
  for (const CharPtr& c : m_base) bits |= c->GetDirty();
  if (m_attached) {
    bits |= m_attached->GetDirty();
    // An attached layer set (the homing click-wait glyph) changes through
    // its children, which its own bits do not tell.
    auto* set = dynamic_cast<CLayerSet*>(m_attached.get());
    if (set != nullptr && set->GetVisible() && set->ChildrenChanged(false)) bits |= kDirtyPixels;
  }
  return bits;
}

// Commits ruby, base and the attached object too, matching everything GetDirty can gather.
void CTextOneBlock::CommitDirty() {
  CDisplayObject::CommitDirty();
  for (const CharPtr& c : m_ruby) c->CommitDirty();
  for (const CharPtr& c : m_base) c->CommitDirty();
  if (m_attached) m_attached->CommitDirty();
}

// Only ruby and base characters widen the rectangle; the attached glyph is left out of the bounds.
void CTextOneBlock::ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) {
  CMatrix2D m = matrix;
  if (!skip_local) ApplyLocalTransform(m);
  for (const CharPtr& c : m_ruby) c->ExtendBounds(rect, m, false);
  for (const CharPtr& c : m_base) c->ExtendBounds(rect, m, false);
}

// Passing null clears the attachment and returns without marking dirty. below places the glyph
// under the block at its left edge, otherwise to its right at the top: a 40x24 block gives (0,24)
// or (40,0).
void CTextOneBlock::AttachGlyph(DisplayObjectPtr object, bool below) {
  m_attached = std::move(object);
  if (!m_attached) return;
  m_attached->SetLeft(below ? 0 : m_width);
  m_attached->SetTop(below ? m_height : 0);
  AddDirty(kDirtyPixels);
}

// Keeps the home position so RestoreMadeValues can put the block back after it was moved.
void CTextOneBlock::PlaceAt(float x, float y) {
  m_home_x = x;
  m_home_y = y;
  SetLeft(x);
  SetTop(y);
}

// Resets the block to its home position and the entire* values, then each character to its kept
// values; the attached object is not restored.
void CTextOneBlock::RestoreMadeValues() {
  SetLeft(m_home_x);
  SetTop(m_home_y);
  SetAlpha(entirealpha);
  SetXScale(entirexscale);
  SetYScale(entireyscale);
  SetRotate(entirerotate);
  for (const CharPtr& c : m_ruby) c->RestoreMadeValues();
  for (const CharPtr& c : m_base) c->RestoreMadeValues();
}

// Ruby first, then base, with the attached object last, the same order in both passes.
void CTextOneBlock::OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  for (const CharPtr& c : m_ruby) c->Update(world_matrix, alpha);
  for (const CharPtr& c : m_base) c->Update(world_matrix, alpha);
  if (m_attached) m_attached->Update(world_matrix, alpha);
}

void CTextOneBlock::OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  for (const CharPtr& c : m_ruby) c->Render(world_matrix, alpha);
  for (const CharPtr& c : m_base) c->Render(world_matrix, alpha);
  if (m_attached) m_attached->Render(world_matrix, alpha);
}

// --- CTextOneChar ----------------------------------------------------------------

uint32_t CTextOneChar::GetDirty() {
  // Same hidden rule as the line and block, with the glyph as the only child.
  if (!GetVisible()) return CDisplayObject::GetDirty();
  uint32_t bits = CDisplayObject::GetDirty();
  if (m_glyph) bits |= m_glyph->GetDirty();
  return bits;
}

void CTextOneChar::CommitDirty() {
  CDisplayObject::CommitDirty();
  if (m_glyph) m_glyph->CommitDirty();
}

// The anchor is set to the glyph's center, so scale and rotation pivot on its middle: a 24x32
// glyph gets anchor (12,16).
void CTextOneChar::SetGlyph(LayerPtr glyph, float width, float height) {
  m_glyph = std::move(glyph);
  m_glyph_width = width;
  m_glyph_height = height;
  SetAnchorX(width / 2);
  SetAnchorY(height / 2);
  AddDirty(kDirtyPixels);
}

// Snapshot of the current placement; RestoreMadeValues returns to whatever was last kept here, so
// this must run before the character is animated.
void CTextOneChar::KeepMadeValues() {
  m_made = {GetLeft(), GetTop(), GetAlpha(), GetXScale(), GetYScale(), GetRotate()};
}

void CTextOneChar::RestoreMadeValues() {
  SetLeft(m_made.x);
  SetTop(m_made.y);
  SetAlpha(m_made.alpha);
  SetXScale(m_made.xscale);
  SetYScale(m_made.yscale);
  SetRotate(m_made.rotate);
}

void CTextOneChar::OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  if (m_glyph) m_glyph->Update(world_matrix, alpha);
}

void CTextOneChar::OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  if (m_glyph) m_glyph->Render(world_matrix, alpha);
}

}  // namespace velmora
