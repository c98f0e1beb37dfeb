#include "platform/screen_fit.h"

#include <algorithm>
#include <cmath>

namespace velmora {

CScreenFit CScreenFit::Compute(int32_t window_width, int32_t window_height, int32_t game_width,
                               int32_t game_height, bool side_cut) {
  CScreenFit fit;
  if (window_width <= 0 || window_height <= 0 || game_width <= 0 || game_height <= 0) return fit;
  const float window_w = static_cast<float>(window_width);
  const float window_h = static_cast<float>(window_height);
  const float game_w = static_cast<float>(game_width);
  const float game_h = static_cast<float>(game_height);
  const float sx = window_w / game_w;
  const float sy = window_h / game_h;
  if (sx == 1.0f && sy == 1.0f) return fit;

  // The axis that sets the scale also gives the pointer scale exactly.
  const bool by_width = side_cut ? sx >= sy : sx <= sy;
  fit.scale = by_width ? sx : sy;
  fit.pointer_scale = by_width ? game_w / window_w : game_h / window_h;
  if (sx != sy) {
    if (by_width) {
      fit.side_y = (window_h - game_h * fit.scale) / 2.0f;
    } else {
      fit.side_x = (window_w - game_w * fit.scale) / 2.0f;
    }
  }
  if (!side_cut) {
    if (fit.side_y > 0.0f) {
      fit.bars = EBars::kTopBottom;
      fit.bar_size = static_cast<int32_t>(std::floor(fit.side_y + 0.5f));
    } else if (fit.side_x > 0.0f) {
      fit.bars = EBars::kLeftRight;
      fit.bar_size = static_cast<int32_t>(std::floor(fit.side_x + 0.5f));
    }
  }
  return fit;
}

std::optional<CWindowFit> FitWindowToDesktop(const CDesktopArea& area, const CWindowFrame& frame,
                                             int32_t client_width, int32_t client_height) {
  if (client_width <= 0 || client_height <= 0) return std::nullopt;
  const int64_t room_w = int64_t{area.width} - frame.left - frame.right;
  const int64_t room_h = int64_t{area.height} - frame.top - frame.bottom;
  if (room_w <= 0 || room_h <= 0) return std::nullopt;
  CWindowFit fit;
  int64_t width = client_width, height = client_height;
  if (width > room_w || height > room_h) {
    fit.shrunk = true;
    // Integer arithmetic, so the aspect ratio is kept to the nearest pixel
    // whatever the sizes.
    if (room_w * height > room_h * width) {
      height = room_h;
      width = std::clamp<int64_t>((room_h * client_width + client_height / 2) / client_height, 1,
                                  room_w);
    } else {
      width = room_w;
      height = std::clamp<int64_t>((room_w * client_height + client_width / 2) / client_width, 1,
                                   room_h);
    }
  }
  fit.width = static_cast<int32_t>(width);
  fit.height = static_cast<int32_t>(height);
  // Centred in the room the frame leaves; a window too large for the room
  // was shrunk above, so the halves are never negative.
  fit.x = static_cast<int32_t>(area.x + frame.left + (room_w - width) / 2);
  fit.y = static_cast<int32_t>(area.y + frame.top + (room_h - height) / 2);
  return fit;
}

int32_t PointsToPixels(int32_t value, int32_t points, int32_t pixels) {
  if (points <= 0 || pixels <= 0 || points == pixels) return value;
  // Rounded down, so the last point still lands inside the drawable.
  return static_cast<int32_t>(std::floor(static_cast<double>(value) * pixels / points));
}

}  // namespace velmora
