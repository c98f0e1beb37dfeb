/*
 * Keeps the backlog's pages in three parallel deques (rectangle and annotation, replay blocks,
 * start state), dropping from the front so that at most kMaxPages stay, and writes and reads them.
 * Add puts the rectangle's corners in order, copies only the top of the property stack that the
 * page's outer /font blocks need, and records the layer's line-breaking blocks. Read parses
 * everything into locals first and assigns the deques only once all three lists are read and their
 * counts agree.
 */
#include "text/backlog_pages.h"

#include <algorithm>
#include <utility>

#include "storage/serializer.h"

namespace velmora {

namespace {

enum EStartKey : uint32_t {
  kPropertiesKey = 1,
  kProhibitKey = 2,
  kIndentKey = 3,
  kWordPartsKey = 4,
};

enum EPagesKey : uint32_t {
  kPagesKey = 1,
  kBlockListsKey = 2,
  kStartStatesKey = 3,
};

// Each element of a list is a nested object; even an empty one takes bytes.
constexpr uint32_t kMinObjectBytes = 1;

// Reads a counted list of nested objects under key; it answers false on a bad count or on any
// element that fails, and out is left unchanged in that case.
template <class T>
bool ReadObjects(CSerializer& serializer, uint32_t key, std::vector<T>& out) {
  uint32_t count = 0;
  if (!serializer.ReadCount(key, count, kMinObjectBytes)) return false;
  // Grown element by element: the count is only as good as the data.
  std::vector<T> read;
  // The reserve is capped, so a claimed count of 100000 reserves 256 slots and the vector grows
  // only as elements actually parse.
  read.reserve(std::min<uint32_t>(count, 256));
  for (uint32_t i = 0; i < count; ++i) {
    T element;
    if (!serializer.ReadObject(0, element)) return false;
    read.push_back(std::move(element));
  }
  out = std::move(read);
  return true;
}

template <class List>
void WriteObjects(CSerializer& serializer, uint32_t key, const List& list) {
  serializer.WriteCount(key, static_cast<uint32_t>(list.size()));
  for (const auto& element : list) serializer.WriteObject(0, element);
}

}  // namespace

void CBacklogStartState::Serialize(CSerializer& serializer) const {
  WriteObjects(serializer, kPropertiesKey, properties);
  serializer.WriteObject(kProhibitKey, prohibit);
  serializer.WriteObject(kIndentKey, indent);
  serializer.WriteObject(kWordPartsKey, wordparts);
}

void CBacklogStartState::Deserialize(CSerializer& serializer) {
  ReadObjects(serializer, kPropertiesKey, properties);
  serializer.ReadObject(kProhibitKey, prohibit);
  serializer.ReadObject(kIndentKey, indent);
  serializer.ReadObject(kWordPartsKey, wordparts);
}

bool CBacklogPages::Add(const CBacklogPageSource& source, bool include_font,
                        const std::string& annotation) {
  // A source without a block list counts as empty, so Add refuses it as holding no print block.
  static const std::vector<CScriptBlock> kNoBlocks;
  const std::vector<CScriptBlock>& recorded = source.blocks ? *source.blocks : kNoBlocks;
  if (!HasPrintedText(recorded)) return false;
  // The oldest page is dropped from all three deques together to keep them parallel; with 101
  // pages stored, adding one drops page 0 first.
  while (m_pages.size() >= kMaxPages) {
    m_pages.pop_front();
    m_blocks.pop_front();
    m_starts.pop_front();
  }

  CBacklogPage page;
  page.left = std::min(source.left, source.right);
  page.right = std::max(source.left, source.right);
  page.top = std::min(source.top, source.bottom);
  page.bottom = std::max(source.top, source.bottom);
  page.annotation = annotation;

  CBacklogStartState start;
  // Without includefont the font blocks are left out of the replay list, so no stack entries are
  // taken and the page shows in the display layer's own properties.
  if (include_font && source.start_stack && !source.start_stack->empty()) {
    // The top n + 1 entries, so that the page's own /font blocks find what
    // they close.
    const std::vector<CFontProperty>& stack = *source.start_stack;
    // A stack of 5 entries and 2 outer /font closes takes the top 3 entries; a stack of only 2
    // entries gives just those 2.
    const size_t wanted = static_cast<size_t>(CountOuterFontCloses(recorded)) + 1;
    const size_t taken = std::min(wanted, stack.size());
    start.properties.assign(stack.end() - static_cast<std::ptrdiff_t>(taken), stack.end());
  }
  if (source.prohibit) start.prohibit = *source.prohibit;
  if (source.indent) start.indent = *source.indent;
  if (source.wordparts) start.wordparts = *source.wordparts;

  m_pages.push_back(std::move(page));
  m_blocks.push_back(SelectBacklogBlocks(recorded, include_font, annotation));
  m_starts.push_back(std::move(start));
  return true;
}

void CBacklogPages::Clear() {
  m_pages.clear();
  m_blocks.clear();
  m_starts.clear();
}

void CBacklogPages::Serialize(CSerializer& serializer) const {
  WriteObjects(serializer, kPagesKey, m_pages);
  serializer.WriteCount(kBlockListsKey, static_cast<uint32_t>(m_blocks.size()));
  for (const std::vector<CScriptBlock>& blocks : m_blocks) WriteObjects(serializer, 0, blocks);
  WriteObjects(serializer, kStartStatesKey, m_starts);
}

// The answer from Read is ignored; a refused read keeps the current pages.
void CBacklogPages::Deserialize(CSerializer& serializer) { Read(serializer); }

bool CBacklogPages::Read(CSerializer& serializer) {
  std::vector<CBacklogPage> pages;
  std::vector<CBacklogStartState> starts;
  if (!ReadObjects(serializer, kPagesKey, pages)) return false;
  uint32_t lists = 0;
  // There must be exactly one block list per page, or the whole read is refused.
  if (!serializer.ReadCount(kBlockListsKey, lists, 4) || lists != pages.size()) return false;
  std::vector<std::vector<CScriptBlock>> blocks(lists);
  for (std::vector<CScriptBlock>& list : blocks) {
    if (!ReadObjects(serializer, 0, list)) return false;
  }
  if (!ReadObjects(serializer, kStartStatesKey, starts) || starts.size() != pages.size()) {
    return false;
  }
  // A file from elsewhere may hold more pages than are ever kept: keep the
  // newest.
  const size_t skip = pages.size() > kMaxPages ? pages.size() - kMaxPages : 0;
  // With 150 pages read, skip is 49, and the newest 101 entries of each list are kept.
  m_pages.assign(std::make_move_iterator(pages.begin() + static_cast<std::ptrdiff_t>(skip)),
                 std::make_move_iterator(pages.end()));
  m_blocks.assign(std::make_move_iterator(blocks.begin() + static_cast<std::ptrdiff_t>(skip)),
                  std::make_move_iterator(blocks.end()));
  m_starts.assign(std::make_move_iterator(starts.begin() + static_cast<std::ptrdiff_t>(skip)),
                  std::make_move_iterator(starts.end()));
  return true;
}

}  // namespace velmora
