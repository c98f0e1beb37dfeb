#pragma once
// The built-in inspector of the debug web server: one page of plain HTML,
// CSS and JavaScript that shows the variables as a filterable table
// refreshed every second, the call stack and the layer memory report, and
// offers a Lua console that posts to "lua/FUNCTION".

#include <string>
#include <string_view>

namespace velmora {

// The page; `charset` is the encoding of the game's texts ("utf-8" or
// "shift_jis"), which the page decodes the server's answers from.
std::string BuildInspectorPage(std::string_view charset);

}  // namespace velmora
