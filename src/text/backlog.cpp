/*
 * Keeps the backlog's pages and shows them in two ways. Page mode replays one page at a time into
 * a caller's layer with transition effects. Scroll mode lays all pages out in a column and keeps
 * layers only for the pages in view. Replay rebuilds a page's text from its recorded script blocks
 * for both modes. Every host callback is checked before use. m_displayed_min and m_displayed_max
 * bound the pages that may own layers; -1 means the column is not laid out yet, and the next
 * OnUpdate lays it out.
 */
#include "text/backlog.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "storage/serializer.h"
#include "text/linkable_text_layer.h"

namespace velmora {

namespace {

// Field keys for keyed serialization. Saved data finds fields by these values, so they must not
// change, and 0 stays unused because it is the serializer's end key.
enum EBacklogKey : uint32_t {
  kPagesKey = 1,
  kDownInKey = 2,
  kDownOutKey = 3,
  kUpInKey = 4,
  kUpOutKey = 5,
};

// A flag counts as on when it is present with any text other than "0".
bool IsOn(const CScriptBlock& block, std::string_view key) {
  return block.Has(key) && block.GetString(key) != "0";
}

}  // namespace

CBackLog::CBackLog(CBacklogHost host) : m_host(std::move(host)) {}

CBackLog::~CBackLog() = default;

bool CBackLog::AddPage(const CBacklogPageSource& source, const CLinkableTextLayer* layer,
                       bool include_font, const std::string& annotation) {
  CBacklogPageSource placed = source;
  if (layer) {
    // The text's bounding rectangle in the layer's coordinates.
    constexpr float kFar = std::numeric_limits<float>::max();
    // The bounds start inverted so that ExtendBounds can only grow them. If no text extends them,
    // the check below fails and the source's own rectangle is kept.
    TRectF bounds = TRectF::FromCorners(kFar, kFar, -kFar, -kFar);
    const_cast<CLinkableTextLayer*>(layer)->ExtendBounds(bounds, CMatrix2D(), true);
    if (bounds.left <= bounds.right && bounds.top <= bounds.bottom) {
      placed.left = bounds.left;
      placed.top = bounds.top;
      placed.right = bounds.right;
      placed.bottom = bounds.bottom;
    }
  }
  return m_pages.Add(placed, include_font, annotation);
}

void CBackLog::Clear() {
  ResetScroll();
  m_pages.Clear();
}

// which must be 0–3, since it indexes kNames unchecked. A list supplied by the host wins over the
// local m_effects.
TextTweenList& CBackLog::GetEffects(int32_t which) {
  static constexpr std::string_view kNames[4] = {"backlog_down_in", "backlog_down_out",
                                                 "backlog_up_in", "backlog_up_out"};
  if (m_host.effects) {
    if (TextTweenList* list = m_host.effects(kNames[which])) return *list;
  }
  return m_effects[which];
}

// --- replay ---------------------------------------------------------------------

void CBackLog::Replay(size_t index, CLinkableTextLayer& layer, bool clear) {
  // An index past the last page does nothing.
  if (index >= m_pages.GetCount()) return;
  if (clear) layer.ClearText();
  const CBacklogStartState& start = m_pages.GetStartState(index);
  // The bottom entry of this stack is never popped (pop keeps at least one), so extra closing tags
  // fall back to the page's starting property.
  std::vector<CFontProperty> stack = start.properties;
  if (stack.empty()) {
    stack.push_back(layer.GetProperty());
  } else {
    layer.SetProperty(stack.back());
  }
  if (m_host.apply_layout_block) {
    for (const CScriptBlock* block : {&start.prohibit, &start.indent, &start.wordparts}) {
      if (!block->GetName().empty()) m_host.apply_layout_block(layer, *block);
    }
  }

  bool in_ruby = false;
  std::string base;
  std::string ruby;
  auto pop = [&stack, &layer] {
    if (stack.size() > 1) stack.pop_back();
    layer.SetProperty(stack.back());
  };
  for (const CScriptBlock& block : m_pages.GetBlocks(index)) {
    const std::string& name = block.GetName();
    if (name == kPrintTag) {
      // Inside ruby, printed text collects as the base and is added at "/ruby" as one block with
      // its reading.
      if (in_ruby) {
        base += block.GetString("data");
      } else {
        layer.AddText(block.GetString("data"));
      }
    } else if (name == "rt") {
      layer.NewLine(IsOn(block, "omitblankline"));
    } else if (name == "font") {
      CFontProperty property = layer.GetProperty();
      property.SetFromParameters(block.GetParameters());
      // With exclude_backlog the property is still pushed but not applied, so the matching "/font"
      // pops one entry and the stack stays balanced.
      if (!IsOn(block, "exclude_backlog")) layer.SetProperty(property);
      stack.push_back(std::move(property));
    } else if (name == "/font") {
      pop();
    } else if (name == "ruby") {
      // A ruby opened while one is already open is ignored, so the first reading is kept.
      if (!in_ruby) {
        in_ruby = true;
        base.clear();
        ruby = block.GetString("text");
      }
    } else if (name == "/ruby") {
      if (in_ruby) layer.AddBlock(base, ruby);
      in_ruby = false;
    } else if (name == "voice") {
      CFontProperty property = layer.GetProperty();
      property.SetFromParameters(block.GetParameters());
      layer.SetProperty(property);
      stack.push_back(std::move(property));
      auto play = m_host.play_voice;
      // The callback and the block are captured by value, so the link holds its own copies after
      // Replay returns.
      layer.BeginLink([play, block] {
        if (play) play(block);
      });
    } else if (name == "/voice") {
      layer.EndLink();
      pop();
    }
  }
  layer.Layout();
}

// --- page mode ------------------------------------------------------------------

bool CBackLog::OpenPaged(std::shared_ptr<CLinkableTextLayer> layer) {
  // Returns true when nothing was shown (no layer or no pages), false once the newest page is
  // displayed.
  if (!layer || m_pages.IsEmpty()) return true;
  // Switching to another layer first closes the old one, which restores its property. The saved
  // property is taken only when no layer was open, so it is the layer's style from before the
  // backlog used it.
  if (m_display && m_display != layer) ClosePaged();
  if (!m_display) m_display_property = layer->GetProperty();
  m_display = std::move(layer);
  m_paged = static_cast<int32_t>(m_pages.GetCount()) - 1;
  m_display->SetProperty(*m_display_property);
  Replay(static_cast<size_t>(m_paged), *m_display);
  m_display->ShowText(GetEffects(kBacklogDownIn), true);
  return false;
}

bool CBackLog::TurnPage(bool older, bool allow_forward) {
  if (!m_display) return true;
  const auto count = static_cast<int32_t>(m_pages.GetCount());
  if (older) {
    // At the oldest page the call returns false and changes nothing. Going forward at the newest
    // page returns true instead.
    if (m_paged <= 0) return false;
    m_display->ClearText(GetEffects(kBacklogDownOut));
    --m_paged;
    // The saved property is restored before each replay so that font state from the previous page
    // does not carry over. Replay gets clear=false because ClearText with the out effect has
    // already cleared the layer.
    m_display->SetProperty(*m_display_property);
    Replay(static_cast<size_t>(m_paged), *m_display, false);
    m_display->ShowText(GetEffects(kBacklogDownIn), true);
    return false;
  }
  if (!allow_forward) return false;
  if (m_paged >= count - 1) return true;
  m_display->ClearText(GetEffects(kBacklogUpOut));
  ++m_paged;
  m_display->SetProperty(*m_display_property);
  Replay(static_cast<size_t>(m_paged), *m_display, false);
  m_display->ShowText(GetEffects(kBacklogUpIn), true);
  return false;
}

void CBackLog::ClosePaged() {
  if (!m_display) return;
  m_display->ClearText(GetEffects(kBacklogUpOut));
  // Restores the property saved at OpenPaged; m_paged of -1 marks page mode closed.
  if (m_display_property) m_display->SetProperty(*m_display_property);
  m_display.reset();
  m_display_property.reset();
  m_paged = -1;
}

// --- scroll mode ----------------------------------------------------------------

void CBackLog::SetMargins(std::optional<float> top, std::optional<float> middle,
                          std::optional<float> bottom) {
  if (top) m_margin_top = *top;
  if (middle) m_margin_middle = *middle;
  if (bottom) m_margin_bottom = *bottom;
}

// Drops every page layer and sets m_displayed_min to -1, so the next OnUpdate lays the column out
// again.
void CBackLog::ResetScroll() {
  for (size_t i = 0; i < m_pages.GetCount(); ++i) m_pages.GetPage(i).display.reset();
  m_displayed_min = -1;
  m_displayed_max = -1;
  m_content_height = 0;
  AddDirty(kDirtyPixels);
}

void CBackLog::LayOutColumn() {
  // Example: top 10, middle 5, bottom 20 and pages 100 and 50 high give offsets 10 and 115 and a
  // content height of 190, since the middle margin also follows the last page. On a 600-high
  // screen m_scroll_max is 410, which puts the column's bottom at the screen's bottom. Only
  // OnUpdate calls this, after it has checked that pages exist.
  float y = m_margin_top;
  for (size_t i = 0; i < m_pages.GetCount(); ++i) {
    CBacklogPage& page = m_pages.GetPage(i);
    page.offset = static_cast<int32_t>(y);
    y += page.GetHeight() + m_margin_middle;
  }
  m_content_height = y + m_margin_bottom;
  const float screen = m_host.screen_size ? m_host.screen_size().second : 0.0f;
  m_scroll_max = screen - m_content_height;
  SetTop(m_scroll_max);
  const auto newest = static_cast<int32_t>(m_pages.GetCount()) - 1;
  ShowPage(static_cast<size_t>(newest));
  m_displayed_min = newest;
  m_displayed_max = newest;
}

bool CBackLog::IsPageVisible(size_t index, const CMatrix2D& inverse, float width,
                             float height) const {
  // The visible area in the backlog's own coordinates, as a bounding box of
  // its mapped corners.
  const TPointF corners[4] = {inverse.Apply(0, 0), inverse.Apply(width, 0),
                              inverse.Apply(width, height), inverse.Apply(0, height)};
  // The corners are combined into a box so that a rotated or scaled matrix still gives an
  // axis-aligned area. The overlap test is inclusive, so a page that only touches the edge counts
  // as visible.
  float left = corners[0].x;
  float right = corners[0].x;
  float top = corners[0].y;
  float bottom = corners[0].y;
  for (const TPointF& c : corners) {
    left = std::min(left, c.x);
    right = std::max(right, c.x);
    top = std::min(top, c.y);
    bottom = std::max(bottom, c.y);
  }
  const CBacklogPage& page = m_pages.GetPage(index);
  const float page_top = page.top + static_cast<float>(page.offset);
  const float page_bottom = page.bottom + static_cast<float>(page.offset);
  return page.left <= right && page.right >= left && page_top <= bottom && page_bottom >= top;
}

void CBackLog::ShowPage(size_t index) {
  CBacklogPage& page = m_pages.GetPage(index);
  // A page that already has a layer, or a host without a layer factory, is left alone. The new
  // layer shows its text at once, without an effect, at the page's column offset.
  if (page.display || !m_host.make_layer) return;
  std::shared_ptr<CLinkableTextLayer> layer = m_host.make_layer();
  if (!layer) return;
  Replay(index, *layer);
  layer->ShowText({}, false);
  layer->SetTop(static_cast<float>(page.offset));
  page.display = layer;
  AddDirty(kDirtyPixels);
}

void CBackLog::DropPage(size_t index) {
  m_pages.GetPage(index).display.reset();
  AddDirty(kDirtyPixels);
}

template <class F>
void CBackLog::ForEachShownPage(F&& body) {
  // The max with 0 covers the -1 that means not laid out, and the break covers a page count that
  // has shrunk since the range was set.
  for (int32_t i = std::max(m_displayed_min, 0); i <= m_displayed_max; ++i) {
    if (static_cast<size_t>(i) >= m_pages.GetCount()) break;
    if (const DisplayObjectPtr& display = m_pages.GetPage(static_cast<size_t>(i)).display) body(*display);
  }
}

uint32_t CBackLog::GetDirty() {
  // While the backlog is hidden, its page layers are not asked for their dirty bits.
  if (!GetVisible()) return CDisplayObject::GetDirty();
  uint32_t dirty = CDisplayObject::GetDirty();
  ForEachShownPage([&](IDisplayObject& display) { dirty |= display.GetDirty(); });
  return dirty;
}

void CBackLog::CommitDirty() {
  CDisplayObject::CommitDirty();
  ForEachShownPage([](IDisplayObject& display) { display.CommitDirty(); });
}

void CBackLog::OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) {
  if (m_pages.IsEmpty()) return;
  // Right after layout only the newest page has a layer, so only that page is updated.
  if (m_displayed_min < 0) {
    // The column moves now; which pages are in view is known from the next
    // update, with the matrix of the new position.
    LayOutColumn();
    if (const DisplayObjectPtr& display = m_pages.GetPage(m_pages.GetCount() - 1).display) {
      display->Update(world_matrix, alpha);
    }
    return;
  }
  const auto count = static_cast<int32_t>(m_pages.GetCount());
  // Clamps the range when pages were removed since the last update.
  m_displayed_max = std::min(m_displayed_max, count - 1);
  m_displayed_min = std::min(m_displayed_min, m_displayed_max);
  const std::pair<float, float> screen =
      m_host.screen_size ? m_host.screen_size() : std::pair<float, float>(0.0f, 0.0f);
  const float width = screen.first;
  const float height = screen.second;
  const CMatrix2D inverse = CMatrix2D::Inverse(world_matrix);
  auto visible = [&](int32_t i) {
    return IsPageVisible(static_cast<size_t>(i), inverse, width, height);
  };
  // Both ends shrink while out of view, but one page always stays. If that page is not visible
  // either, min equals max, so the scan below drops it and restarts the range at the first visible
  // page. If no page is visible, the range is left as it is.
  while (m_displayed_min < m_displayed_max && !visible(m_displayed_min)) {
    DropPage(static_cast<size_t>(m_displayed_min++));
  }
  while (m_displayed_max > m_displayed_min && !visible(m_displayed_max)) {
    DropPage(static_cast<size_t>(m_displayed_max--));
  }
  if (!visible(m_displayed_min)) {
    for (int32_t i = 0; i < count; ++i) {
      if (!visible(i)) continue;
      DropPage(static_cast<size_t>(m_displayed_min));
      m_displayed_min = m_displayed_max = i;
      ShowPage(static_cast<size_t>(i));
      break;
    }
  }
  // The range then grows on both sides. Example: with pages 3–5 shown and 5–7 in view, pages 3 and
  // 4 are dropped above and 6 and 7 are added here.
  while (m_displayed_min > 0 && visible(m_displayed_min - 1)) {
    ShowPage(static_cast<size_t>(--m_displayed_min));
  }
  while (m_displayed_max < count - 1 && visible(m_displayed_max + 1)) {
    ShowPage(static_cast<size_t>(++m_displayed_max));
  }
  for (int32_t i = m_displayed_min; i <= m_displayed_max; ++i) {
    if (const DisplayObjectPtr& display = m_pages.GetPage(static_cast<size_t>(i)).display) {
      display->Update(world_matrix, alpha);
    }
  }
}

void CBackLog::OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) {
  // Nothing is drawn before the first layout; the break guards against a shrunk page list.
  if (m_displayed_min < 0) return;
  for (int32_t i = m_displayed_min; i <= m_displayed_max; ++i) {
    if (static_cast<size_t>(i) >= m_pages.GetCount()) break;
    if (const DisplayObjectPtr& display = m_pages.GetPage(static_cast<size_t>(i)).display) {
      display->Render(world_matrix, alpha);
    }
  }
}

// --- serialized form ------------------------------------------------------------

void CBackLog::Serialize(CSerializer& serializer) const {
  serializer.WriteObject(kPagesKey, m_pages);
  WriteTextTweens(serializer, kDownInKey, GetEffects(kBacklogDownIn));
  WriteTextTweens(serializer, kDownOutKey, GetEffects(kBacklogDownOut));
  WriteTextTweens(serializer, kUpInKey, GetEffects(kBacklogUpIn));
  WriteTextTweens(serializer, kUpOutKey, GetEffects(kBacklogUpOut));
}

void CBackLog::Deserialize(CSerializer& serializer) {
  // Both modes are closed before the pages are replaced, so no layer keeps showing an old page.
  // When the pages key is missing, m_pages stays as it was.
  ClosePaged();
  ResetScroll();
  if (serializer.BeginReadObject(kPagesKey)) {
    m_pages.Read(serializer);
    serializer.EndReadObject();
  }
  // The effects are read into whichever list GetEffects returns, which is the host's list when the
  // host supplies one.
  ReadTextTweens(serializer, kDownInKey, GetEffects(kBacklogDownIn));
  ReadTextTweens(serializer, kDownOutKey, GetEffects(kBacklogDownOut));
  ReadTextTweens(serializer, kUpInKey, GetEffects(kBacklogUpIn));
  ReadTextTweens(serializer, kUpOutKey, GetEffects(kBacklogUpOut));
}

}  // namespace velmora
