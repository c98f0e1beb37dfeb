#pragma once
// CBacklogPages: the pages the backlog keeps, with each page's blocks and
// the state in force when the page began (the property stack entries its
// blocks need and the line-breaking blocks of the layer). At most 101 pages
// are kept: a new page beyond that pushes out the oldest.
//
// The three lists stay parallel; the serialized form keeps them so, and a
// damaged one is refused as a whole, leaving the pages as they were.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "storage/serializable.h"
#include "script/script_block.h"
#include "text/backlog_page.h"
#include "text/font_property.h"

namespace velmora {

// What was in force when a page began.
class CBacklogStartState final : public ISerializable {
 public:
  // The property stack entries the page replays from, bottom first; empty
  // when the page is shown in the display layer's own properties.
  std::vector<CFontProperty> properties;
  // The layer's last prohibit, indent and wordparts blocks (an empty name:
  // none).
  CScriptBlock prohibit;
  CScriptBlock indent;
  CScriptBlock wordparts;

  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;
};

// A message layer's record of the page being shown, as handed to the
// backlog when the page is cleared.
struct CBacklogPageSource {
  const std::vector<CScriptBlock>* blocks = nullptr;
  // The layer's property stack when the page began, bottom first.
  const std::vector<CFontProperty>* start_stack = nullptr;
  const CScriptBlock* prohibit = nullptr;
  const CScriptBlock* indent = nullptr;
  const CScriptBlock* wordparts = nullptr;
  // The bounding rectangle of the layer's text (any corner order).
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

class CBacklogPages final : public ISerializable {
 public:
  static constexpr size_t kMaxPages = 101;

  // Stores a page; false (nothing stored) when it holds no printed text.
  bool Add(const CBacklogPageSource& source, bool include_font, const std::string& annotation);
  void Clear();

  size_t GetCount() const { return m_pages.size(); }
  bool IsEmpty() const { return m_pages.empty(); }
  CBacklogPage& GetPage(size_t index) { return m_pages[index]; }
  const CBacklogPage& GetPage(size_t index) const { return m_pages[index]; }
  const std::vector<CScriptBlock>& GetBlocks(size_t index) const { return m_blocks[index]; }
  const CBacklogStartState& GetStartState(size_t index) const { return m_starts[index]; }

  // Pages, then block lists, then start states.
  void Serialize(CSerializer& serializer) const override;
  // Reads all three lists, or nothing when any of them is damaged or they
  // do not match.
  void Deserialize(CSerializer& serializer) override;
  // The same; answers whether the pages were replaced.
  bool Read(CSerializer& serializer);

 private:
  std::deque<CBacklogPage> m_pages;
  std::deque<std::vector<CScriptBlock>> m_blocks;
  std::deque<CBacklogStartState> m_starts;
};

}  // namespace velmora
