#pragma once
// IBacklogService: what the engine's frame loop asks of the backlog while it
// opens, runs and closes backlog mode. It knows the read text and its pages;
// it knows nothing of input roles or wait reasons.
//
// The queries at the end answer "not available" (nullopt) unless the backlog
// overrides them; a script operation that gets that answer writes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class IBacklogService {
 public:
  virtual ~IBacklogService() = default;

  // Opens the backlog for the current message layer; false when it declines.
  virtual bool Open() = 0;
  // One frame of backlog mode with the page inputs; true when it is done.
  virtual bool Process(bool previous_page, bool next_page) = 0;
  virtual void Close() = 0;
  // The backlog's own layer for the current message layer: shown while open.
  virtual void SetBacklogLayerVisible(bool visible) = 0;
  // Forgets what the scenario configured: the hide list, the page-mode
  // message layer, the icons and the bound display layer (a reset).
  virtual void ResetSettings() = 0;

  // --- queries ---------------------------------------------------------------
  // The number of pages.
  virtual std::optional<int32_t> GetPageCount() { return std::nullopt; }
  // The script text of the tags of page `page` (0 <= page < count; with
  // `all_font` its font tags first).
  virtual std::optional<std::vector<std::string>> GetPageTags(int32_t page, bool all_font) {
    return std::nullopt;
  }
};

}  // namespace velmora
