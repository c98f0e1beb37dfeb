// The MJA decoder on its own: the reader's checks, the frame clock, the
// loop, the finish action and the alpha picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mja_writer.h"
#include "video/mja.h"
#include "video_decoder_fixture.h"

namespace velmora {
namespace {

class MjaTest : public VideoDecoderTest {
 protected:
  bool Open(const std::string& bytes, bool loop = false) {
    return OpenOn(m_mja, "clip.mja", bytes, loop);
  }
  void DrawAt(uint32_t time) { DrawOn(m_mja, time); }

  CMja m_mja{Clock()};
};

std::string Le32(uint32_t value) {
  std::string out;
  PutLe32(out, value);
  return out;
}

struct CBadFile {
  const char* name;
  std::string bytes;
};

class MjaRejectTest : public MjaTest, public ::testing::WithParamInterface<CBadFile> {};

TEST_P(MjaRejectTest, IsRefusedWithAReason) {
  EXPECT_TRUE(Open(GetParam().bytes));
  EXPECT_FALSE(m_error.empty());
  EXPECT_FALSE(m_mja.IsPlaying());
  DrawAt(0);
  DrawAt(1000);  // nothing to play, nothing read
}

const std::string kOneJpeg = [] {
  const CMjaFrame frame = SolidFrame(8, 8, 200, 100, 50);
  const std::vector<uint8_t> jpeg = EncodeJpeg(8, 8, 3, frame.rgb);
  return std::string(jpeg.begin(), jpeg.end());
}();

INSTANTIATE_TEST_SUITE_P(
    Files, MjaRejectTest,
    ::testing::Values(
        CBadFile{"Empty", ""}, CBadFile{"SevenBytes", std::string("MJA\0\x0a\0\0", 7)},
        CBadFile{"OtherSignature", "MJB" + std::string(1, '\0') + Le32(10) + Le32(0)},
        CBadFile{"OggStream", "OggS" + std::string(60, '\0')},
        CBadFile{"NoRate", "MJA" + std::string(1, '\0') + Le32(0) +
                               Le32(static_cast<uint32_t>(kOneJpeg.size())) + kOneJpeg},
        CBadFile{"NoFrames", "MJA" + std::string(1, '\0') + Le32(10)},
        CBadFile{"OnlyAPartialSizeField", "MJA" + std::string(1, '\0') + Le32(10) + "\x05\0"},
        CBadFile{"FrameLongerThanTheFile", "MJA" + std::string(1, '\0') + Le32(10) +
                                               Le32(0xFFFFFFF0u) + kOneJpeg},
        CBadFile{"AlphaSizeMissing", "MJA\x01" + Le32(10) +
                                         Le32(static_cast<uint32_t>(kOneJpeg.size())) + kOneJpeg},
        CBadFile{"FirstFrameNotAJpeg", "MJA" + std::string(1, '\0') + Le32(10) + Le32(4) + "abcd"},
        CBadFile{"AlphaOfAnotherSize", [] {
                   const CMjaFrame small = SolidFrame(4, 4, 0, 0, 0, 0);
                   return MjaOfJpegs(10, true, {EncodeJpeg(8, 8, 3, SolidFrame(8, 8, 1, 2, 3).rgb)},
                                     {EncodeJpeg(4, 4, 1, small.alpha)});
                 }()}),
    [](const ::testing::TestParamInfo<CBadFile>& test_info) { return test_info.param.name; });

TEST_F(MjaTest, IndexCountsWholeFramesOnly) {
  std::string bytes = NumberedMja(8, 8, 10, 3);
  // A fourth frame cut short: its size field promises more than is left.
  bytes += Le32(1000) + "\xFF\xD8";
  ASSERT_FALSE(Open(bytes)) << m_error;
  EXPECT_EQ(m_mja.GetFrames().size(), 3u);
  EXPECT_EQ(m_mja.GetFramesPerSecond(), 10u);
  EXPECT_FALSE(m_mja.HasAlpha());
}

// Ten frames at 10 fps: frame k from k * 100 ms after the first draw;
// the last from 900 ms on, for good, with one finish.
TEST_F(MjaTest, FramesFollowTheClockAndTheLastStays) {
  ASSERT_FALSE(Open(NumberedMja(16, 16, 10, 10))) << m_error;
  int finished = 0;
  m_mja.SetOnFinish([&finished] { ++finished; });
  EXPECT_EQ(m_surface->GetWidth(), 16);
  EXPECT_EQ(m_surface->GetFormat(), kFormatOpaque);
  EXPECT_EQ(ShownNumber(), 0);  // shown by Open
  const struct {
    uint32_t time;
    int frame;
  } draws[] = {{0, 0}, {99, 0}, {100, 1}, {450, 4}, {883, 8}, {899, 8}};
  for (const auto& draw : draws) {
    DrawAt(draw.time);
    EXPECT_EQ(ShownNumber(), draw.frame) << draw.time << " ms";
    EXPECT_TRUE(m_mja.IsPlaying());
  }
  DrawAt(900);
  EXPECT_EQ(ShownNumber(), 9);
  EXPECT_FALSE(m_mja.IsPlaying());
  EXPECT_EQ(finished, 1);
  DrawAt(1000);
  DrawAt(5000);
  EXPECT_EQ(ShownNumber(), 9);
  EXPECT_EQ(finished, 1);
}

// A loop gives every frame its full time, the last one too, and goes on.
TEST_F(MjaTest, LoopGivesTheLastFrameItsTime) {
  ASSERT_FALSE(Open(NumberedMja(16, 16, 10, 3), true)) << m_error;
  int finished = 0;
  m_mja.SetOnFinish([&finished] { ++finished; });
  const struct {
    uint32_t time;
    int frame;
  } draws[] = {{0, 0},   {150, 1},  {200, 2},  {299, 2},  {300, 0},
               {450, 1}, {599, 2},  {600, 0},  {3050, 0}, {3250, 2}};
  for (const auto& draw : draws) {
    DrawAt(draw.time);
    EXPECT_EQ(ShownNumber(), draw.frame) << draw.time << " ms";
  }
  EXPECT_TRUE(m_mja.IsPlaying());
  EXPECT_EQ(finished, 0);
}

// The clock starts at the first draw, not when the file is opened.
TEST_F(MjaTest, ClockStartsAtTheFirstDraw) {
  ASSERT_FALSE(Open(NumberedMja(16, 16, 10, 3))) << m_error;
  m_now = 100000;
  m_mja.Update();
  EXPECT_EQ(ShownNumber(), 0);
  m_now += 150;
  m_mja.Update();
  EXPECT_EQ(ShownNumber(), 1);
}

TEST_F(MjaTest, AlphaComesFromTheGreyPicture) {
  ASSERT_FALSE(Open(MakeMja(16, 8, 25, {SolidFrame(16, 8, 250, 250, 250, 0x40)}))) << m_error;
  EXPECT_TRUE(m_mja.HasAlpha());
  EXPECT_EQ(m_surface->GetFormat(), kFormatAlpha);
  EXPECT_NEAR(AlphaAt(2, 6), 0x40, 3);
  EXPECT_NEAR(AlphaAt(13, 6), 255, 3);
}

// A damaged or differently sized frame later on leaves the picture as it
// was; the video plays on.
TEST_F(MjaTest, BadLaterFrameKeepsThePicture) {
  const CMjaFrame first = SolidFrame(8, 8, 0, 240, 40);
  const std::vector<uint8_t> good = EncodeJpeg(8, 8, 3, first.rgb);
  const std::vector<uint8_t> broken(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  const std::vector<uint8_t> larger = EncodeJpeg(16, 16, 3, SolidFrame(16, 16, 9, 9, 9).rgb);
  ASSERT_FALSE(Open(MjaOfJpegs(10, false, {good, broken, larger, good}, {}))) << m_error;
  DrawAt(0);
  for (uint32_t time : {100u, 200u}) {
    DrawAt(time);
    EXPECT_EQ(m_surface->GetWidth(), 8);
    EXPECT_EQ(ShownNumber(), 0) << time;
  }
  DrawAt(300);
  EXPECT_FALSE(m_mja.IsPlaying());
}

// A greyscale colour picture is shown opaque.
TEST_F(MjaTest, GreyColourPictureIsOpaque) {
  std::vector<uint8_t> grey(8 * 8, 0x80);
  ASSERT_FALSE(Open(MjaOfJpegs(10, false, {EncodeJpeg(8, 8, 1, grey)}, {}))) << m_error;
  EXPECT_EQ(m_surface->GetFormat(), kFormatOpaque);
  const auto pixel = static_cast<uint32_t>(m_surface->GetPixel(4, 4));
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x80, 2);
  EXPECT_EQ(pixel >> 24, 0xFFu);
}

}  // namespace
}  // namespace velmora
