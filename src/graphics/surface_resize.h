#pragma once
// Whole-surface helpers of the stage: repeating a picture over a surface
// (rule images of transitions, the side picture) and the scaling of the
// screenshot written by savess.

#include "layers/surface.h"

namespace velmora {

// A rectangle of a surface in pixels, in floating point.
struct CSourceRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// Fills `target` by repeating `source` from its top-left corner: target row
// y is made of copies of source row (y modulo the source height), the last
// copy cut to the bytes that remain. Both are expected in one pixel format;
// nothing happens when either has no pixels.
void TileSurface(ISurface& target, const ISurface& source);

// Scales the rectangle `rect` of `source` over the whole `target`
// (target_width x target_height pixels, already created in a 4-byte
// format). Reductions below half go through halving steps; each step samples
// bilinearly in fixed point with 65535 as one unit. Does nothing for an
// empty rectangle or target, or a source without 4-byte pixels.
void ResizeSurface(ISurface& target, int32_t target_width, int32_t target_height,
                   const ISurface& source, const CSourceRect& rect);

}  // namespace velmora
