#pragma once
// CScreenFit: how the logical game screen sits in the window. The game is
// composed at its own size; the window shows it scaled by one uniform factor,
// either fitted whole with bars on two sides, or covering the window with the
// excess cut. The same numbers map the pointer back into game coordinates.

#include <cstdint>
#include <optional>

namespace velmora {

struct CScreenFit {
  enum class EBars { kNone, kTopBottom, kLeftRight };

  // Game pixels to window pixels: p_window = scale * p_game + (side_x, side_y).
  float scale = 1.0f;
  float side_x = 0.0f;
  float side_y = 0.0f;
  EBars bars = EBars::kNone;
  // Thickness of each bar in window pixels (rounded to the nearest pixel).
  int32_t bar_size = 0;
  // Game pixels per window pixel, for the pointer.
  float pointer_scale = 1.0f;

  // Fits a game of `game_width` x `game_height` into a window of
  // `window_width` x `window_height`; `side_cut` covers instead of fitting.
  // A zero or negative size on either side gives the identity fit.
  static CScreenFit Compute(int32_t window_width, int32_t window_height, int32_t game_width,
                            int32_t game_height, bool side_cut);

  // The window point showing a game point (the inverse of ToGameX/Y).
  float ToWindowX(float game_x) const { return game_x * scale + side_x; }
  float ToWindowY(float game_y) const { return game_y * scale + side_y; }
  // The game point under a window point.
  float ToGameX(float window_x) const { return (window_x - side_x) * pointer_scale; }
  float ToGameY(float window_y) const { return (window_y - side_y) * pointer_scale; }

  bool operator==(const CScreenFit&) const = default;
};

// The part of a desktop windows may use (without panels and docks), in
// desktop pixels.
struct CDesktopArea {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The thickness of a window's frame (caption and borders) on each side.
struct CWindowFrame {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Where a window with a client area of the game's size goes on a desktop.
struct CWindowFit {
  // The client area's position, centred in the usable area, and its size.
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  // The client area is smaller than asked for.
  bool shrunk = false;
  bool operator==(const CWindowFit&) const = default;
};

// A window of `client_width` x `client_height` whose outer size (with
// `frame`) fits in `area` keeps its size. A larger one gets the largest
// client size of the same aspect ratio that fits (the other side rounded to
// the nearest pixel), and the stage fit scales the game picture into it, so
// a game larger than the desktop still starts. Nothing when a size is empty
// or the frame leaves no room.
std::optional<CWindowFit> FitWindowToDesktop(const CDesktopArea& area, const CWindowFrame& frame,
                                             int32_t client_width, int32_t client_height);

// The desktop reports pointer positions and window sizes in points; the
// picture is drawn in pixels, which on a high-density display are more (the
// drawable size). Scales one coordinate of `points` window points across to
// `pixels` drawable pixels; sizes of 0 or less leave it as it is.
int32_t PointsToPixels(int32_t value, int32_t points, int32_t pixels);

}  // namespace velmora
