#pragma once
// The demo game's pictures, drawn from nothing: backgrounds, characters, the
// message window, title buttons, the click-wait glyph frames and rule images.

#include <string>

namespace velmora::demo {

// Writes every picture into `folder` (which must exist). On failure returns
// the name of the file that could not be written; empty on success.
std::string WritePictures(const std::string& folder);

}  // namespace velmora::demo
