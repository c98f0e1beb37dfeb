// The Theora decoder on its own: the conversion to BGR, the frame clock,
// the loop, the finish action, the alpha video beside the file, skipping
// for lateness, and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "theora_writer.h"
#include "video/theora.h"
#include "video/yuv_tables.h"
#include "video_decoder_fixture.h"

namespace velmora {
namespace {

struct CYuvCase {
  uint8_t y, cb, cr;
  uint8_t r, g, b;
};

// Values worked out from the rounded BT.601 full-range formulas, clamped.
TEST(YuvTablesTest, FullRangeBt601Rounded) {
  const CYuvCase cases[] = {
      {128, 128, 128, 128, 128, 128}, {76, 85, 255, 254, 0, 0},  {0, 255, 0, 0, 48, 225},
      {255, 0, 0, 76, 255, 28},       {100, 90, 160, 145, 90, 33}, {0, 128, 128, 0, 0, 0},
      {255, 128, 128, 255, 255, 255},
  };
  for (const CYuvCase& c : cases) {
    uint8_t bgr[3];
    CYuvTables::Get().ToBgr(c.y, c.cb, c.cr, bgr);
    EXPECT_EQ(bgr[2], c.r) << int{c.y} << "," << int{c.cb} << "," << int{c.cr};
    EXPECT_EQ(bgr[1], c.g) << int{c.y} << "," << int{c.cb} << "," << int{c.cr};
    EXPECT_EQ(bgr[0], c.b) << int{c.y} << "," << int{c.cb} << "," << int{c.cr};
  }
}

class TheoraTest : public VideoDecoderTest {
 protected:
  // Opens the decoder on `bytes` (as clip.ogv); true on failure.
  bool Open(const std::string& bytes, bool loop = false) {
    return OpenOn(m_theora, "clip.ogv", bytes, loop);
  }
  void DrawAt(uint32_t time) { DrawOn(m_theora, time); }

  CTheora m_theora{Clock(), false};
};

// Ten frames at 10 fps: frame k from k * 100 ms after the first draw, the
// last one kept; the finish runs once, when the last frame's time is over.
TEST_F(TheoraTest, FramesFollowTheClockAndFinishOnce) {
  ASSERT_FALSE(Open(NumberedTheora(32, 24, 10, 10))) << m_error;
  int finished = 0;
  m_theora.SetOnFinish([&finished] { ++finished; });
  EXPECT_EQ(m_surface->GetWidth(), 32);
  EXPECT_EQ(m_surface->GetHeight(), 24);
  EXPECT_EQ(m_surface->GetFormat(), kFormatAlpha);
  EXPECT_EQ(ShownNumber(), 0);
  const struct {
    uint32_t time;
    int frame;
  } draws[] = {{0, 0}, {99, 0}, {100, 1}, {450, 4}, {899, 8}, {900, 9}, {999, 9}};
  for (const auto& draw : draws) {
    DrawAt(draw.time);
    EXPECT_EQ(ShownNumber(), draw.frame) << draw.time << " ms";
    EXPECT_TRUE(m_theora.IsPlaying()) << draw.time << " ms";
  }
  EXPECT_EQ(finished, 0);
  DrawAt(1000);
  EXPECT_FALSE(m_theora.IsPlaying());
  EXPECT_EQ(ShownNumber(), 9);
  for (uint32_t time : {1100u, 5000u}) DrawAt(time);
  EXPECT_EQ(ShownNumber(), 9);
  EXPECT_EQ(finished, 1);
}

// At 30 fps frame 30 is due at exactly 1000 ms: a whole-millisecond frame
// time (33 ms) would show it at 990 ms and drift further each second.
TEST_F(TheoraTest, FrameTimesDoNotDrift) {
  ASSERT_FALSE(Open(NumberedTheora(16, 16, 30, 40))) << m_error;
  DrawAt(0);
  const struct {
    uint32_t time;
    int32_t frame;
  } draws[] = {{33, 0}, {34, 1}, {990, 29}, {999, 29}, {1000, 30}};
  for (const auto& draw : draws) {
    DrawAt(draw.time);
    EXPECT_EQ(m_theora.GetFrameCounter(), draw.frame) << draw.time << " ms";
  }
}

// A loop starts over after the last frame's time, on the same clock.
TEST_F(TheoraTest, LoopStartsOverAndNeverFinishes) {
  ASSERT_FALSE(Open(NumberedTheora(16, 16, 10, 3), true)) << m_error;
  int finished = 0;
  m_theora.SetOnFinish([&finished] { ++finished; });
  const struct {
    uint32_t time;
    int frame;
  } draws[] = {{0, 0}, {150, 1}, {299, 2}, {300, 0}, {450, 1}, {600, 0}, {3250, 2}};
  for (const auto& draw : draws) {
    DrawAt(draw.time);
    EXPECT_EQ(ShownNumber(), draw.frame) << draw.time << " ms";
  }
  EXPECT_TRUE(m_theora.IsPlaying());
  EXPECT_EQ(finished, 0);
}

// clip_m.ogv beside clip.ogv gives the alpha, frame by frame.
TEST_F(TheoraTest, AlphaComesFromTheCompanionVideo) {
  const std::vector<CMjaFrame> frames = {SolidFrame(32, 16, 250, 250, 250, 0x40),
                                         SolidFrame(32, 16, 250, 250, 250, 0xC0)};
  WriteFile("clip_m.ogv", Bytes(TheoraAlphaOf(32, 16, 10, frames)));
  ASSERT_FALSE(Open(TheoraOf(32, 16, 10, frames))) << m_error;
  EXPECT_TRUE(m_theora.HasAlphaVideo());
  EXPECT_NEAR(AlphaAt(4, 12), 0x40, 3);
  EXPECT_NEAR(AlphaAt(28, 12), 255, 3);
  DrawAt(0);
  DrawAt(100);
  EXPECT_NEAR(AlphaAt(4, 12), 0xC0, 3);
}

// An alpha video of another size would be read outside its picture: it is
// left out and the video is opaque.
TEST_F(TheoraTest, AlphaVideoOfAnotherSizeIsDropped) {
  const std::vector<CMjaFrame> small = {SolidFrame(16, 16, 0, 0, 0, 0)};
  WriteFile("clip_m.ogv", Bytes(TheoraAlphaOf(16, 16, 10, small)));
  ASSERT_FALSE(Open(NumberedTheora(32, 24, 10, 2))) << m_error;
  EXPECT_FALSE(m_theora.HasAlphaVideo());
  EXPECT_EQ(AlphaAt(2, 20), 255);
}

// Allowed to skip, with a margin of 0, a draw 2.5 s late passes at most a
// second's worth of frames; inter frames passed are left undecoded until the
// next key frame, so the picture waits for it.
TEST_F(TheoraTest, LateDrawSkipsAtMostOneSecond) {
  CTheora theora(Clock(), true);
  ASSERT_FALSE(OpenOn(theora, "clip.ogv", TheoraOf(16, 16, 10, NumberedFrames(16, 16, 40), 20)))
      << m_error;
  theora.SetDelayMargin(0);
  DrawOn(theora, 0);
  DrawOn(theora, 2500);
  // 10 frames skipped (frames 1-10), then frames 11-25 passed one by one;
  // 20 is a key frame, so 20-25 are decoded.
  EXPECT_EQ(theora.GetFrameCounter(), 25);
  EXPECT_EQ(ShownNumber(), 5);
}

// Without skipping (the headless runs), every frame is decoded in turn.
TEST_F(TheoraTest, EveryFrameDecodedWhenSkippingIsOff) {
  ASSERT_FALSE(Open(NumberedTheora(16, 16, 10, 8))) << m_error;
  m_theora.SetDelayMargin(0);
  DrawAt(0);
  DrawAt(700);
  EXPECT_EQ(m_theora.GetFrameCounter(), 7);
  EXPECT_EQ(ShownNumber(), 7);
}

struct CBadOgg {
  const char* name;
  std::string bytes;
};

const std::string kGood = NumberedTheora(16, 16, 10, 4);

class TheoraRejectTest : public TheoraTest, public ::testing::WithParamInterface<CBadOgg> {};

TEST_P(TheoraRejectTest, IsRefusedWithAReason) {
  EXPECT_TRUE(Open(GetParam().bytes));
  EXPECT_FALSE(m_error.empty());
  EXPECT_FALSE(m_theora.IsPlaying());
  DrawAt(0);
  DrawAt(1000);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TheoraRejectTest,
    ::testing::Values(CBadOgg{"Empty", ""}, CBadOgg{"OggZeros", "OggS" + std::string(60, '\0')},
                      CBadOgg{"Mja", "MJA" + std::string(20, '\0')},
                      CBadOgg{"FirstPageOnly", kGood.substr(0, 100)},
                      CBadOgg{"HeadersCutShort", kGood.substr(0, kGood.size() / 8)},
                      CBadOgg{"FirstPageChecksumWrong", [] {
                                // A spoilt byte of the first header: its page
                                // fails the checksum and is passed over.
                                std::string bytes = kGood;
                                bytes[28 + 10] ^= 0x01;
                                return bytes;
                              }()}),
    [](const ::testing::TestParamInfo<CBadOgg>& test_info) { return test_info.param.name; });

// A file cut anywhere after its headers, or with bytes spoilt, plays what
// it can and ends; a loop of such a file never hangs a draw.
TEST_F(TheoraTest, DamagedFilesEndWithoutHanging) {
  for (size_t cut : {kGood.size() - 1, kGood.size() * 3 / 4, kGood.size() / 2}) {
    for (bool loop : {false, true}) {
      CTheora theora(Clock(), false);
      if (OpenOn(theora, "cut.ogv", kGood.substr(0, cut), loop)) continue;
      for (uint32_t time = 0; time < 2000; time += 100) DrawOn(theora, time);
      EXPECT_EQ(theora.IsPlaying(), loop) << cut;
    }
  }
  std::string spoilt = kGood;
  for (size_t i = spoilt.size() / 2; i < spoilt.size(); i += 7) spoilt[i] ^= 0x5A;
  if (!Open(spoilt, true)) {
    for (uint32_t time = 0; time < 2000; time += 100) DrawAt(time);
  }
}

}  // namespace
}  // namespace velmora
