/*
 * Draws every picture of the demo on a CCanvas and saves each one as a PNG in the given folder.
 * Each picture function paints in layers, back to front, since every fill blends over what came
 * before. Backgrounds use the 800 x 600 screen size and are saved opaque, while figures, windows,
 * buttons and the glyph keep their alpha. CWriter copies each canvas into a surface and writes it,
 * remembering the first name that fails and writing nothing after it. Star fields and the skyline
 * draw from CSequence with fixed seeds, so the output is the same on every run.
 */
#include "pictures.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "canvas.h"
#include "graphics/png.h"
#include "layers/surface.h"

namespace velmora::demo {
namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr float kPi = std::numbers::pi_v<float>;

// A small fixed pseudo-random sequence, so every build draws the same stars.
class CSequence {
 public:
  explicit CSequence(uint32_t seed) : m_state(seed) {}
  // Uniform in [0, 1).
  float Next() {
    // The state wraps modulo 2^32 through uint32_t arithmetic. The top 24 bits are kept; they fit
    // a float exactly, so the largest result is (2^24 - 1) / 2^24, which is below 1.
    m_state = m_state * 1664525u + 1013904223u;
    return static_cast<float>(m_state >> 8) / 16777216.0f;
  }

 private:
  uint32_t m_state;
};

// A terrain line y = f(x) as a shape: everything below it.
Sdf Below(float (*line)(float)) {
  // Negative where y is greater than line(x), that is, below the curve on screen. The value is the
  // vertical gap rather than the true distance, which for the gentle sines used here differs
  // little from it.
  return [line](float x, float y) { return line(x) - y; };
}

class CWriter {
 public:
  explicit CWriter(std::string folder) : m_folder(std::move(folder)) {}

  void Save(const std::string& name, const CCanvas& canvas, bool opaque) {
    CSurface surface;
    surface.Create(canvas.Width(), canvas.Height(), opaque ? kFormatOpaque : kFormatAlpha, 0);
    const std::vector<uint32_t> pixels = canvas.ToArgb();
    for (int32_t y = 0; y < canvas.Height(); ++y) {
      // Each surface row is read as 32-bit words, one per pixel, filled from ToArgb's row-major
      // output.
      uint32_t* row = reinterpret_cast<uint32_t*>(surface.GetRow(y));
      for (int32_t x = 0; x < canvas.Width(); ++x) {
        const uint32_t pixel = pixels[static_cast<size_t>(y) * canvas.Width() + x];
        // For opaque pictures the alpha byte is forced to 0xFF, so nothing that blending or
        // rounding left behind can make a background see-through.
        row[x] = opaque ? (pixel | 0xFF000000u) : pixel;
      }
    }
    Write(name, surface);
  }

  // A one-channel picture from a level function with values 0..1.
  void SaveGrey(const std::string& name, int32_t width, int32_t height,
                const std::function<float(float x, float y)>& level) {
    CSurface surface;
    surface.Create(width, height, kFormatGrey, 0);
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = surface.GetRow(y);
      for (int32_t x = 0; x < width; ++x) {
        // Sampled at pixel centres like the canvas, then clamped and rounded to a byte, so a level
        // of 1.0 gives 255.
        const float v = level(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        row[x] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      }
    }
    Write(name, surface);
  }

  const std::string& Failed() const { return m_failed; }

 private:
  void Write(const std::string& name, const CSurface& surface) {
    // After a failure nothing more is written, so `m_failed` keeps the first name that could not
    // be saved.
    if (!m_failed.empty()) return;
    // Encoding 2: the path is UTF-8 as it stands.
    if (CPng::SaveFile(surface, m_folder + "/" + name, 2)) m_failed = name;
  }

  std::string m_folder;
  // Empty until a write fails; WritePictures returns it, and main treats a non-empty name as the
  // error.
  std::string m_failed;
};

void Stars(CCanvas& canvas, uint32_t seed, int count, float max_y) {
  CSequence random(seed);
  // Each star draws four numbers in order: x, y, radius and alpha. Changing the count or the order
  // therefore moves every later star. Radii run from 0.6 to 2.0 and alphas from 0.4 to 1.0.
  for (int i = 0; i < count; ++i) {
    const float x = random.Next() * kWidth, y = random.Next() * max_y;
    const float radius = 0.6f + random.Next() * 1.4f;
    const float alpha = 0.4f + random.Next() * 0.6f;
    // The 7 x 7 box, starting three pixels left of and above the star's pixel, holds the largest
    // radius, 2.0, plus its half-pixel edge.
    const auto left = static_cast<int32_t>(x) - 3, top = static_cast<int32_t>(y) - 3;
    canvas.FillWithin(Circle(x, y, radius), Rgb(0xFFF8E0, alpha), left, top, left + 7, top + 7);
  }
}

CCanvas Title() {
  CCanvas canvas(kWidth, kHeight);
  // Stars stay above y = 420, the glow goes over them, and the hills then cover the lower edge.
  canvas.VerticalGradient(Rgb(0x141033), Rgb(0x43306F));
  Stars(canvas, 7, 140, 420);
  canvas.Glow(400, 170, 330, Rgb(0x8C7CFF, 0.35f));
  // Low hills along the bottom for the buttons to stand on.
  canvas.Fill(Below([](float x) { return 500 + 26 * std::sin(x / 140); }), Rgb(0x1E1838));
  // The title is drawn twice: first 4 pixels right and down in translucent black as a shadow, then
  // in gold on top. At scale 10 it is 410 pixels wide, so the gold copy starts at x = 195.
  const float logo = 10;
  canvas.Text("VELMORA", (kWidth - CCanvas::TextWidth("VELMORA", logo)) / 2 + 4, 124, logo,
              Rgb(0x000000, 0.45f));
  canvas.Text("VELMORA", (kWidth - CCanvas::TextWidth("VELMORA", logo)) / 2, 120, logo,
              Rgb(0xFFD86B));
  // "DEMO" at scale 5 is (24 - 1) * 5 = 115 pixels wide, so it starts at x = 342.5.
  canvas.Text("DEMO", (kWidth - CCanvas::TextWidth("DEMO", 5)) / 2, 210, 5, Rgb(0xE8E4FF));
  return canvas;
}

CCanvas Park() {
  CCanvas canvas(kWidth, kHeight);
  // The layers run sky, sun glow, sun, clouds, far hill, near hill, path, trunk and crown.
  canvas.VerticalGradient(Rgb(0x4F9BE8), Rgb(0xD6ECFF));
  canvas.Glow(640, 110, 170, Rgb(0xFFF6C0, 0.9f));
  canvas.Fill(Circle(640, 110, 42), Rgb(0xFFFBE6));
  // Each row holds x, y and a size factor for one cloud.
  const float clouds[][3] = {{140, 90, 1.0f}, {380, 60, 0.8f}, {520, 170, 0.7f}};
  for (const auto& cloud : clouds) {
    const float x = cloud[0], y = cloud[1], s = cloud[2];
    // The four parts are joined into one shape, so the 0.88 alpha is laid once. Separate fills
    // would grow more opaque where the parts overlap.
    canvas.Fill(Union({Circle(x, y, 34 * s), Circle(x + 40 * s, y - 14 * s, 42 * s),
                       Circle(x + 86 * s, y, 32 * s), RoundedRect(x - 20 * s, y, 130 * s, 30 * s, 15 * s)}),
                Rgb(0xFFFFFF, 0.88f));
  }
  canvas.Fill(Below([](float x) { return 370 + 34 * std::sin(x / 130); }), Rgb(0x86C873));
  // The near hill is shaded by height. Its top never rises above y = 400, so the clamped Mix
  // starts from the lighter green there.
  canvas.Fill(Below([](float x) { return 440 + 40 * std::sin(x / 95 + 1.3f); }),
              [](float, float y) { return Mix(Rgb(0x5DAE50), Rgb(0x3A7D35), (y - 400) / 200); });
  // A path winding down to the front.
  canvas.Fill(ConvexPolygon({{380, 430}, {420, 430}, {560, 600}, {300, 600}}), Rgb(0xE8D3A0, 0.9f));
  // A tree on the left.
  canvas.Fill(RoundedRect(128, 290, 26, 170, 8), Rgb(0x6B4A2E));
  // Drawn after the trunk so the crown hides the trunk's top; its shade runs from y = 180 to 360.
  canvas.Fill(Union({Circle(140, 250, 70), Circle(95, 290, 50), Circle(190, 290, 52), Circle(140, 320, 45)}),
              [](float, float y) { return Mix(Rgb(0x3F8F3A), Rgb(0x2A6628), (y - 180) / 180); });
  return canvas;
}

CCanvas Room() {
  CCanvas canvas(kWidth, kHeight);
  canvas.VerticalGradient(Rgb(0xF1D6AC), Rgb(0xCFA57A));
  // Window with the evening sky.
  canvas.Fill(RoundedRect(466, 86, 248, 208, 10), Rgb(0xFFF7EA));
  // The sky is a smaller rectangle 12 pixels inside the white frame, shaded over its own height
  // from y = 98.
  canvas.Fill(RoundedRect(478, 98, 224, 184, 4),
              [](float, float y) { return Mix(Rgb(0xFF8C52), Rgb(0xFFD98F), (y - 98) / 184); });
  // The glow goes on the sky before the bars, so the bars stay crisp over it.
  canvas.Glow(600, 250, 80, Rgb(0xFFF0B0, 0.8f));
  // A radius of 0 gives sharp bars: one upright and one crossbar dividing the window.
  canvas.Fill(RoundedRect(586, 98, 8, 184, 0), Rgb(0xFFF7EA));
  canvas.Fill(RoundedRect(478, 186, 224, 8, 0), Rgb(0xFFF7EA));
  // Curtains.
  canvas.Fill(ConvexPolygon({{440, 70}, {500, 70}, {480, 320}, {430, 320}}), Rgb(0x9C3D4B));
  // The corners are listed clockwise on screen, as ConvexPolygon needs for the inside to come out
  // negative.
  canvas.Fill(ConvexPolygon({{680, 70}, {740, 70}, {750, 320}, {700, 320}}), Rgb(0x9C3D4B));
  // Floor and skirting board.
  canvas.Fill([](float, float y) { return 460 - y; },
              [](float, float y) { return Mix(Rgb(0x8A5A3C), Rgb(0x5E3A24), (y - 460) / 140); });
  // The floor above is the half-plane below y = 460 (distance 460 - y). This strip, drawn after
  // it, overlaps its top edge as the skirting board.
  canvas.Fill(RoundedRect(0, 452, kWidth, 10, 0), Rgb(0x704832));
  // A low table with a lamp.
  canvas.Fill(RoundedRect(70, 380, 270, 18, 6), Rgb(0x7A4B2C));
  canvas.Fill(RoundedRect(90, 396, 14, 90, 4), Rgb(0x6A3F24));
  canvas.Fill(RoundedRect(306, 396, 14, 90, 4), Rgb(0x6A3F24));
  // The lamp's glow goes down before the shade and the stand, so both are painted over it.
  canvas.Glow(180, 300, 150, Rgb(0xFFE3A0, 0.55f));
  canvas.Fill(ConvexPolygon({{150, 280}, {210, 280}, {232, 330}, {128, 330}}), Rgb(0xFFF1C8));
  canvas.Fill(RoundedRect(174, 330, 12, 50, 4), Rgb(0x4A4A4A));
  return canvas;
}

CCanvas Night() {
  CCanvas canvas(kWidth, kHeight);
  canvas.VerticalGradient(Rgb(0x090D2A), Rgb(0x26376A));
  Stars(canvas, 21, 220, 380);
  canvas.Glow(620, 120, 170, Rgb(0xC8D8FF, 0.45f));
  canvas.Fill(Circle(620, 120, 48), Rgb(0xFDF6DA));
  canvas.Fill(Circle(600, 108, 10), Rgb(0xE6DDBC));
  canvas.Fill(Circle(640, 138, 7), Rgb(0xE6DDBC));
  // A skyline with lit windows.
  CSequence random(99);
  // Buildings stand side by side from x = 0 until the screen is crossed. The last one may run past
  // 800, and Fill leaves that part off the canvas.
  float x = 0;
  while (x < kWidth) {
    // Widths run from 50 to 120 and tops from 330 to 480.
    const float width = 50 + random.Next() * 70;
    const float top = 330 + random.Next() * 150;
    // Each building is drawn 4 pixels narrower than its step, which leaves a gap. It also reaches
    // 10 pixels past the bottom, so its rounded lower corners fall off the canvas.
    canvas.Fill(RoundedRect(x, top, width - 4, static_cast<float>(kHeight) - top + 10, 2),
                Rgb(0x0E1226));
    // Windows are spaced every 22 pixels down and 16 across. Each one takes a draw from the
    // sequence and is lit with odds of 0.35, so later buildings depend on how many windows came
    // before.
    for (float wy = top + 12; wy < kHeight - 16; wy += 22) {
      for (float wx = x + 8; wx < x + width - 16; wx += 16) {
        if (random.Next() < 0.35f) {
          const auto left = static_cast<int32_t>(wx), row = static_cast<int32_t>(wy);
          // The box reaches one pixel past the 8 x 10 window on each side, leaving room for its
          // edge ramp.
          canvas.FillWithin(RoundedRect(wx, wy, 8, 10, 1), Rgb(0xFFD46B, 0.85f), left - 1,
                            row - 1, left + 10, row + 12);
        }
      }
    }
    x += width;
  }
  return canvas;
}

CCanvas Ending() {
  CCanvas canvas(kWidth, kHeight);
  canvas.VerticalGradient(Rgb(0x0E0E18), Rgb(0x2C1E3E));
  // Stars here cover the whole height, since nothing is drawn over the bottom.
  Stars(canvas, 5, 90, 600);
  canvas.Glow(400, 280, 280, Rgb(0xFFC86B, 0.22f));
  const float scale = 9;
  // "THE END" is 7 characters, (42 - 1) * 9 = 369 pixels wide, so it starts at x = 215.5. The
  // space draws nothing but keeps its width.
  canvas.Text("THE END", (kWidth - CCanvas::TextWidth("THE END", scale)) / 2, 240, scale,
              Rgb(0xFFE2A0));
  return canvas;
}

// A figure from its shape: a light rim, the body shaded from top to bottom,
// and two eyes.
CCanvas Figure(const Sdf& shape, uint32_t top, uint32_t bottom, uint32_t rim, float eye_y) {
  // The rim is the whole shape in `rim`; the body fill with grow -3 sits 3 pixels inside it,
  // leaving a 3-pixel light outline. The body's shade runs over the full 520-pixel height. The
  // eyes sit 22 pixels either side of the centre line x = 150.
  CCanvas canvas(300, 520);
  canvas.Fill(shape, Rgb(rim));
  canvas.Fill(shape, [&](float, float y) { return Mix(Rgb(top), Rgb(bottom), y / 520); }, -3);
  canvas.Fill(Ellipse(128, eye_y, 6, 9), Rgb(0xFFFFFF, 0.9f));
  canvas.Fill(Ellipse(172, eye_y, 6, 9), Rgb(0xFFFFFF, 0.9f));
  return canvas;
}

CCanvas Mina() {
  // Long hair falling behind the shoulders, a dress widening to the hem.
  const Sdf shape = Union({Circle(150, 112, 60), Ellipse(150, 165, 72, 108),
                           RoundedRect(132, 160, 36, 50, 10), RoundedRect(56, 212, 188, 150, 56),
                           ConvexPolygon({{86, 300}, {214, 300}, {262, 520}, {38, 520}})});
  // The first two colours shade the body from top to bottom, the third is the rim, and 116 is the
  // eyes' height.
  return Figure(shape, 0x3C8C9E, 0x1F4E63, 0xBFF3FF, 116);
}

CCanvas Ren() {
  // Short hair, broad shoulders, a long coat.
  const Sdf shape = Union({Circle(150, 104, 56), Ellipse(150, 84, 64, 46),
                           RoundedRect(130, 150, 40, 50, 10), RoundedRect(50, 190, 200, 200, 52),
                           ConvexPolygon({{58, 300}, {242, 300}, {250, 520}, {50, 520}})});
  // Ren's eyes sit at 108, 8 pixels higher than Mina's.
  return Figure(shape, 0xA0524A, 0x5A2A2A, 0xFFD2B8, 108);
}

CCanvas MessageWindow() {
  // Uses the same rim technique as Figure. The interior is laid over the 0.9 rim, so it ends up
  // more opaque than its own 0.82 to 0.88: at the top, 0.82 + 0.9 × 0.18 ≈ 0.98.
  CCanvas canvas(760, 170);
  const Sdf frame = RoundedRect(2, 2, 756, 166, 16);
  canvas.Fill(frame, Rgb(0xC8D4FF, 0.9f));
  canvas.Fill(frame, [](float, float y) {
    return Mix(Rgb(0x0C1028, 0.82f), Rgb(0x1C2046, 0.88f), y / 170);
  }, -3);
  canvas.Fill(RoundedRect(20, 12, 720, 2, 1), Rgb(0xC8D4FF, 0.35f));
  return canvas;
}

// The label is centred, or starts at `label_left` when that is not negative.
CCanvas Button(const std::string& label, bool hover, int32_t width = 240,
               float label_left = -1) {
  // The button is 56 pixels tall, and its letters are 7 × 4 = 28 tall at y = 14, so the label is
  // centred vertically. "START" is (30 - 1) × 4 = 116 pixels wide and starts at (240 - 116) / 2 =
  // 62.
  CCanvas canvas(width, 56);
  const auto w = static_cast<float>(width);
  const Sdf frame = RoundedRect(2, 2, w - 4, 52, 14);
  // Hover changes the rim, the fill and the text colour, which is why each label gets two files.
  canvas.Fill(frame, hover ? Rgb(0xFFE27A) : Rgb(0x9FB4FF, 0.9f));
  canvas.Fill(frame, hover ? Rgb(0x4A5AB8, 0.92f) : Rgb(0x141838, 0.8f), -3);
  const float scale = 4;
  const float left = label_left < 0 ? (w - CCanvas::TextWidth(label, scale)) / 2 : label_left;
  canvas.Text(label, left, 14, scale, hover ? Rgb(0xFFF4C8) : Rgb(0xE0E6FF));
  return canvas;
}

// The board of the save and load menu, headed SAVE or LOAD; the slot buttons
// stand on it.
CCanvas MenuBoard(const std::string& heading) {
  CCanvas canvas(440, 400);
  const Sdf frame = RoundedRect(2, 2, 436, 396, 20);
  canvas.Fill(frame, Rgb(0xC8D4FF, 0.9f));
  canvas.Fill(frame, [](float, float y) {
    return Mix(Rgb(0x0C1028, 0.9f), Rgb(0x241C4E, 0.94f), y / 400);
  }, -3);
  // At scale 6 a four-letter heading is 138 pixels wide and starts at x = 151.
  const float scale = 6;
  canvas.Text(heading, (440 - CCanvas::TextWidth(heading, scale)) / 2, 24, scale,
              Rgb(0xFFD86B));
  canvas.Fill(RoundedRect(40, 80, 360, 2, 1), Rgb(0xC8D4FF, 0.35f));
  return canvas;
}

// A small label shown while auto mode is on.
CCanvas Indicator(const std::string& label) {
  CCanvas canvas(100, 32);
  canvas.Fill(RoundedRect(1, 1, 98, 30, 10), Rgb(0x141838, 0.75f));
  const float scale = 3;
  // "AUTO" at scale 3 is 69 by 21 pixels, placed at x = 15.5 and y = 6 within the 100 by 32 label.
  canvas.Text(label, (100 - CCanvas::TextWidth(label, scale)) / 2, 6, scale, Rgb(0xFFE27A));
  return canvas;
}

// Frame `frame` of 8 of the click-wait glyph: a triangle bobbing down and up.
CCanvas Glyph(int frame) {
  CCanvas canvas(24, 24);
  // The phase makes one full turn over the 8 frames. dy = 3 sin(phase) is 0 at frames 0 and 4, +3
  // (the lowest point) at frame 2, and -3 at frame 6.
  const float phase = 2 * kPi * static_cast<float>(frame) / 8;
  const float dy = 3 * std::sin(phase);
  const Sdf arrow = ConvexPolygon({{5, 6 + dy}, {19, 6 + dy}, {12, 17 + dy}});
  // A half-black shadow: the same triangle grown by 1.5 pixels and painted first.
  canvas.Fill(arrow, Rgb(0x000000, 0.5f), 1.5f);
  // The arrow's alpha pulses with cos(phase): 1.0 at frame 0 and 0.5 at frame 4.
  canvas.Fill(arrow, Rgb(0xFFE27A, 0.75f + 0.25f * std::cos(phase)));
  return canvas;
}

}  // namespace

std::string WritePictures(const std::string& folder) {
  // After a failure every picture is still drawn, but CWriter skips writing it, and the first
  // failed name comes back. An empty string means all the files were written.
  CWriter writer(folder);
  writer.Save("title.png", Title(), true);
  writer.Save("bg_park.png", Park(), true);
  writer.Save("bg_room.png", Room(), true);
  writer.Save("bg_night.png", Night(), true);
  writer.Save("ending.png", Ending(), true);
  writer.Save("chara_mina.png", Mina(), false);
  writer.Save("chara_ren.png", Ren(), false);
  writer.Save("msgwin.png", MessageWindow(), false);
  const struct {
    const char* name;
    const char* label;
  } buttons[] = {{"btn_start", "START"}, {"btn_log", "BACKLOG"}, {"btn_load", "LOAD"},
                 {"btn_quit", "QUIT"},   {"btn_back", "BACK"}};
  // Each button gets a plain file and an _on file for hover.
  for (const auto& button : buttons) {
    writer.Save(std::string(button.name) + ".png", Button(button.label, false), false);
    writer.Save(std::string(button.name) + "_on.png", Button(button.label, true), false);
  }
  // The save menu: a slot's button tells whether the slot holds a save. A
  // used slot's button leaves room on the left for the save's thumbnail and
  // on the right for its date and line, which the menu writes over it.
  writer.Save("menu_save.png", MenuBoard("SAVE"), false);
  writer.Save("menu_load.png", MenuBoard("LOAD"), false);
  // Six slot buttons, each 360 pixels wide. An empty slot's label is centred: "SLOT 1  EMPTY" is
  // 13 characters, 308 pixels wide, starting at x = 26. A used slot shows only its digit, from x =
  // 80.
  for (const std::string slot : {"1", "2", "3"}) {
    for (const bool used : {false, true}) {
      const std::string name = "btn_slot" + slot + (used ? "_used" : "");
      const std::string label = used ? slot : "SLOT " + slot + "  EMPTY";
      const float left = used ? 80 : -1;
      writer.Save(name + ".png", Button(label, false, 360, left), false);
      writer.Save(name + "_on.png", Button(label, true, 360, left), false);
    }
  }
  writer.Save("ind_auto.png", Indicator("AUTO"), false);
  // The files glyph_0 to glyph_7 follow the phase in Glyph.
  for (int frame = 0; frame < 8; ++frame) {
    writer.Save("glyph_" + std::to_string(frame) + ".png", Glyph(frame), false);
  }
  // Rule images: dark pixels change first. A diagonal sweep with a wavy
  // edge, and a circle opening from the centre.
  writer.SaveGrey("rule_sweep.png", kWidth, kHeight, [](float x, float y) {
    // The grey rises from about 0 at the top-left to at most 1 at the bottom-right. The divisor,
    // 800 + 0.6 × 600 + 24 = 1184, is the largest value the sum can reach, and the sine wobbles
    // the edge by up to 24 along the sweep.
    return (x + 0.6f * y + 24 * std::sin(y / 23)) / (kWidth + 0.6f * kHeight + 24);
  });
  writer.SaveGrey("rule_circle.png", kWidth, kHeight, [](float x, float y) {
    // The level is the distance from the screen centre divided by 500. It is 0 at the centre, so
    // the centre changes first, and exactly 1 at the corners, since hypot(400, 300) = 500.
    return std::hypot(x - kWidth / 2.0f, y - kHeight / 2.0f) / 500.0f;
  });
  return writer.Failed();
}

}  // namespace velmora::demo
