#pragma once
// CBacklogPage: one page of read text as the backlog keeps it: where the
// message layer's text stood when the page was stored, the page's
// annotation, its offset in the scrolling display and, while it is shown,
// the display layer its blocks were replayed into.
//
// The helpers below turn the blocks a message layer recorded for a page into
// the list the backlog replays.

#include <cstdint>
#include <string>
#include <vector>

#include "layers/display_object.h"
#include "storage/serializable.h"
#include "script/script_block.h"

namespace velmora {

class CBacklogPage final : public ISerializable {
 public:
  // The bounding rectangle of the text, left <= right and top <= bottom.
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  std::string annotation;
  // Where the page stands in the scrolling display (not saved).
  int32_t offset = 0;
  // The page's display layer while it is shown (not saved).
  DisplayObjectPtr display;

  float GetHeight() const { return bottom - top + 1; }

  // The rectangle (left, top, right, bottom) and the annotation.
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;
};

// Whether a page record holds printed text (a page without it is not kept).
bool HasPrintedText(const std::vector<CScriptBlock>& blocks);

// The number of `/font` blocks of a page that close a `font` opened before
// the page began (a `/font` after a `font` of the same page closes that one
// instead).
int32_t CountOuterFontCloses(const std::vector<CScriptBlock>& blocks);

// The blocks the backlog keeps of a page record: without `includefont`
// every `fontinit`, `font` and `/font` block is left out; every `print`
// block carries the annotation as its "annotation" parameter.
std::vector<CScriptBlock> SelectBacklogBlocks(const std::vector<CScriptBlock>& blocks,
                                              bool include_font, const std::string& annotation);

}  // namespace velmora
