/*
 * Saves and loads a backlog page's text rectangle and annotation under fixed keys, and filters the
 * blocks a message layer recorded for a page for replay. The filters check whether any block is a
 * print block, count the /font blocks that close a font opened before the page, and choose which
 * blocks to keep, stamping the annotation into every kept print block. The page's offset and
 * display layer are not part of the saved form.
 */
#include "text/backlog_page.h"

#include "storage/serializer.h"

namespace velmora {

namespace {

enum EPageKey : uint32_t {
  kLeftKey = 1,
  kTopKey = 2,
  kRightKey = 3,
  kBottomKey = 4,
  kAnnotationKey = 5,
};

// These three names are the blocks left out of a page when fonts are not kept.
bool IsFontBlock(const CScriptBlock& block) {
  const std::string& name = block.GetName();
  return name == "font" || name == "/font" || name == "fontinit";
}

}  // namespace

void CBacklogPage::Serialize(CSerializer& serializer) const {
  serializer.WriteFloat(kLeftKey, left);
  serializer.WriteFloat(kTopKey, top);
  serializer.WriteFloat(kRightKey, right);
  serializer.WriteFloat(kBottomKey, bottom);
  serializer.WriteString(kAnnotationKey, annotation);
}

void CBacklogPage::Deserialize(CSerializer& serializer) {
  serializer.ReadFloat(kLeftKey, left);
  serializer.ReadFloat(kTopKey, top);
  serializer.ReadFloat(kRightKey, right);
  serializer.ReadFloat(kBottomKey, bottom);
  serializer.ReadString(kAnnotationKey, annotation);
}

bool HasPrintedText(const std::vector<CScriptBlock>& blocks) {
  for (const CScriptBlock& block : blocks) {
    if (block.GetName() == kPrintTag) return true;
  }
  return false;
}

// For the blocks /font, font, /font, /font the result is 2: the first /font finds nothing open,
// the second closes the page's own font, and the third again finds nothing open.
int32_t CountOuterFontCloses(const std::vector<CScriptBlock>& blocks) {
  int32_t opened = 0;  // `font` blocks of this page not closed yet
  int32_t outer = 0;
  for (const CScriptBlock& block : blocks) {
    const std::string& name = block.GetName();
    if (name == "font") {
      ++opened;
    } else if (name == "/font") {
      if (opened > 0) {
        --opened;
      } else {
        ++outer;
      }
    }
  }
  return outer;
}

std::vector<CScriptBlock> SelectBacklogBlocks(const std::vector<CScriptBlock>& blocks,
                                              bool include_font, const std::string& annotation) {
  std::vector<CScriptBlock> kept;
  kept.reserve(blocks.size());
  for (const CScriptBlock& block : blocks) {
    if (!include_font && IsFontBlock(block)) continue;
    kept.push_back(block);
    // The parameter is set on the copy in kept, so the recorded blocks stay unchanged.
    if (block.GetName() == kPrintTag) kept.back().SetString("annotation", annotation);
  }
  return kept;
}

}  // namespace velmora
