// Layer videos in whole games run headless by the program, in both
// charsets: the frame clock, the loop, alpha, the file lookup and its
// messages. The MJA files are made here from generated pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "mja_writer.h"
#include "theora_writer.h"
#include "program_fixture.h"
#include "video/video_tags.h"

namespace velmora {
namespace {

class VideoProgramTest : public CProgramTest {
 protected:
  VideoProgramTest() : CProgramTest("video") {}

  void Run(const std::string& options) {
    ASSERT_TRUE(RunProgram("--log-level 1 --dump-vars " + (m_root / "vars.txt").string() + " " +
                           options))
        << Err();
  }
  std::string Shot(int frame, const std::string& name) const {
    return " --screenshot " + std::to_string(frame) + ":" + (m_root / (name + ".png")).string();
  }
  std::string Err() const { return ReadText(m_root / "err.txt"); }
  std::map<std::string, std::string> Vars() const { return ReadVariables(m_root / "vars.txt"); }
  // Which numbered frame the screenshot shows at (x, y) (-1: none).
  int NumberAt(const std::string& name, int x, int y) const {
    return NumberOf(static_cast<uint32_t>(ReadPng(m_root / (name + ".png"))->GetPixel(x, y)));
  }
  // How many times `message` is in the log.
  int Count(const std::string& message) const {
    // The console log is UTF-8 in either charset.
    const std::string text = Err();
    int count = 0;
    for (size_t at = text.find(message); at != std::string::npos;
         at = text.find(message, at + message.size())) {
      ++count;
    }
    return count;
  }
};

// The two formats of layer videos, as the tests write them.
struct CVideoFormat {
  const char* extension;
  std::string (*numbered)(int width, int height, uint32_t fps, int count);
  const char* last_frame_golden;
};
const CVideoFormat kFormats[] = {{".mja", NumberedMja, "last_frame"},
                                 {".ogv", NumberedTheora, "theora_last_frame"}};

// Ten frames at 10 fps, started in frame 0, found as file.mja or file.ogv:
// frame 1 is due 100 ms later, in frame 6; frame 9 900 ms later, in frame
// 54 (54 * 1000 / 60 = 900); the video stays on it, its finish event fires
// once and the wait for it ends.
TEST_P(VideoProgramTest, TenFramesAtTenFpsEndOnTheLastOnce) {
  WriteSystemIni(64, 48, "");
  Write("main.iet", Script("[lyc id=bg width=64 height=48 color=203040]\n"
                           "[video id=映像 file=clip]\n"
                           "[setonvideofinish id=映像 label=done]\n"
                           "[lyprop id=映像 left=16 top=12][flip]\n"
                           "[wait video=映像][var name=f.waited data=1][stop]\n"
                           "*done\n"
                           "[var name=f.finished data=\"$f.finished + 1\"][stop]\n"));
  for (const CVideoFormat& format : kFormats) {
    SCOPED_TRACE(format.extension);
    const std::string clip = std::string("clip") + format.extension;
    Write(clip, format.numbered(32, 24, 10, 10));
    Run("--frames 120" + Shot(5, "f5") + Shot(6, "f6") + Shot(47, "f47") + Shot(48, "f48") +
        Shot(53, "f53") + Shot(54, "f54") + Shot(119, "f119"));
    EXPECT_EQ(Err(), "");
    const struct {
      const char* shot;
      int frame;
    } shots[] = {{"f5", 0},  {"f6", 1},  {"f47", 7}, {"f48", 8},
                 {"f53", 8}, {"f54", 9}, {"f119", 9}};
    for (const auto& shot : shots) EXPECT_EQ(NumberAt(shot.shot, 32, 30), shot.frame) << shot.shot;
    EXPECT_EQ(Vars()["f.finished"], "1");
    ExpectGoldenIn("tests/video/golden", *ReadPng(m_root / "f54.png"), format.last_frame_golden);
    // The next format's file must be the one "clip" finds.
    std::filesystem::remove(m_root / "game" / clip);
  }
}

// A loop of three frames at 10 fps: each frame keeps 100 ms, the last one
// too, and it starts over at 300 ms; it never finishes.
TEST_P(VideoProgramTest, LoopStartsOverAfterTheLastFrame) {
  WriteSystemIni(64, 48, "");
  for (const CVideoFormat& format : kFormats) {
    SCOPED_TRACE(format.extension);
    const std::string clip = std::string("loop") + format.extension;
    Write(clip, format.numbered(32, 24, 10, 3));
    Write("main.iet", Script("[video id=v file=" + clip + " loop=1]"
                             "[setonvideofinish id=v label=done][flip][stop]\n"
                             "*done\n[var name=f.finished data=1][stop]\n"));
    // 200 ms: frame 12; 283 ms: frame 17; 300 ms: frame 18; 600 ms: frame 36.
    Run("--frames 200" + Shot(11, "a") + Shot(12, "b") + Shot(17, "c") + Shot(18, "d") +
        Shot(36, "e") + Shot(199, "f"));
    EXPECT_EQ(Err(), "");
    const struct {
      const char* shot;
      int frame;
    } shots[] = {{"a", 1}, {"b", 2}, {"c", 2}, {"d", 0}, {"e", 0}, {"f", 0}};
    for (const auto& shot : shots) EXPECT_EQ(NumberAt(shot.shot, 16, 18), shot.frame) << shot.shot;
    EXPECT_EQ(Vars().count("f.finished"), 0u);
  }
}

// The alpha picture lets the background through the left half of the
// video; it moves with its layer and fades with its opacity.
TEST_P(VideoProgramTest, AlphaPictureShowsTheBackgroundThrough) {
  WriteSystemIni(64, 48, "");
  Write("glass.mja", MakeMja(32, 24, 30,
                             {SolidFrame(32, 24, 250, 250, 250, 0x60),
                              SolidFrame(32, 24, 240, 60, 60, 0x00)}));
  Write("main.iet", Script("[lyc id=bg width=64 height=48 color=1050c0]\n"
                           "[lyc id=bh width=8 height=48 color=ffd000][lyprop id=bh left=20]\n"
                           "[video id=glass file=glass][lyprop id=glass left=8 top=16]\n"
                           "[video id=half file=glass][lyprop id=half left=24 top=2 alpha=128]\n"
                           "[flip][stop]\n"));
  Run("--frames 4" + Shot(0, "alpha"));
  EXPECT_EQ(Err(), "");
  ExpectGoldenIn("tests/video/golden", *ReadPng(m_root / "alpha.png"), "alpha");
}

// file, then file.mja, then file.ogv: the first that opens is the video,
// whatever it holds; the two messages tell a missing file from one no
// decoder takes (a damaged Ogg file too). Every failure leaves the layer
// that was there.
TEST_P(VideoProgramTest, LookupOrderAndMessages) {
  WriteSystemIni(64, 48, "");
  std::vector<CMjaFrame> green = {SolidFrame(16, 16, 20, 220, 20)};
  std::vector<CMjaFrame> red = {SolidFrame(16, 16, 220, 20, 20)};
  Write("plain", MakeMja(16, 16, 10, green));
  Write("plain.mja", MakeMja(16, 16, 10, red));
  Write("suffixed.mja", MakeMja(16, 16, 10, green));
  Write("suffixed.ogv", "OggS" + std::string(60, '\0'));
  Write("theora.ogv", "OggS" + std::string(60, '\0'));
  Write("garbage.mja", "MJB\x01 not a video");
  Write("shadowed", "not a video");
  Write("shadowed.mja", MakeMja(16, 16, 10, green));
  Write(Script("動画.mja"), MakeMja(16, 16, 10, red));
  Write("main.iet",
        Script("[lyc id=bg width=64 height=48 color=303030]\n"
               "[video id=va file=plain][lyprop id=va left=4 top=4]\n"
               "[video id=vb file=suffixed][lyprop id=vb left=24 top=4]\n"
               "[video id=vc file=動画][lyprop id=vc left=44 top=4]\n"
               // Each failing tag leaves the placeholder where it is.
               "[lyc id=vd width=16 height=16 color=ffffff][lyprop id=vd left=4 top=28]\n"
               "[video id=vd file=missing]\n[video id=vd file=garbage]\n"
               "[video id=vd file=shadowed]\n[video id=vd file=theora]\n"
               "[video file=opening.mpg]\n"
               "[flip][stop]\n"));
  Run("--frames 3" + Shot(1, "lookup"));
  EXPECT_EQ(Count(kVideoFileNotFound), 1) << Err();
  EXPECT_EQ(Count(kVideoUnsupported), 3) << Err();
  EXPECT_NE(Err().find("opening.mpg"), std::string::npos) << Err();
  ExpectGoldenIn("tests/video/golden", *ReadPng(m_root / "lookup.png"), "lookup");
}

// A slot saved while a video plays brings the video layer back on load
// (its tag is the layer's history): it starts again from its first frame
// and plays to its end.
TEST_P(VideoProgramTest, LoadedSlotPlaysTheVideoAgain) {
  WriteSystemIni(64, 48, "");
  Write("clip.mja", NumberedMja(32, 24, 10, 3));
  Write("main.iet", Script("[if estimate=\"$g.saved == 1\"][load file=スロット][/if]\n"
                           "[video id=v file=clip][lyprop id=v left=16 top=12][flip]"
                           "[var name=g.scene data=\"$g.scene + 1\"]\n"
                           "[var name=g.saved data=1][save file=スロット][@]\n"));
  const std::string saves = " --save-dir " + (m_root / "saves").string();
  Run("--frames 10" + saves);
  EXPECT_EQ(Err(), "");
  Run("--frames 60" + saves + Shot(1, "start") + Shot(59, "end"));
  EXPECT_EQ(Err(), "");
  // The scene came from the slot: the script did not run it again.
  EXPECT_EQ(Vars()["g.scene"], "1");
  EXPECT_EQ(NumberAt("start", 32, 30), 0);
  EXPECT_EQ(NumberAt("end", 32, 30), 2);
}

// A video coming in by a transition plays during it: the incoming picture
// is taken again each frame while the video changes it. Over black, a
// crossfade scales the frame's colour, so its proportions tell the frame.
TEST_P(VideoProgramTest, VideoPlaysDuringTheTransitionThatBringsIt) {
  WriteSystemIni(64, 48, "");
  Write("clip.mja", NumberedMja(64, 48, 10, 10));
  Write("main.iet", Script("[lyc id=bg width=64 height=48 color=000000][flip]\n"
                           "[video id=v file=clip][trans type=1 time=1000][stop]\n"));
  // 500 ms into the crossfade (frame 30): video frame 5, half faded in.
  Run("--frames 40" + Shot(30, "mid"));
  EXPECT_EQ(Err(), "");
  const auto picture = ReadPng(m_root / "mid.png");
  const auto pixel = static_cast<uint32_t>(picture->GetPixel(32, 36));
  const double red = (pixel >> 16) & 0xFF;
  const double green = (pixel >> 8) & 0xFF;
  uint8_t r, g, b;
  NumberedColour(5, r, g, b);
  EXPECT_NEAR(red / green, static_cast<double>(r) / g, 0.05) << std::hex << pixel;
  EXPECT_NEAR(green, g / 2.0, 12) << std::hex << pixel;
}

// name_m.ogv beside name.ogv (a Japanese name too) gives the alpha: the
// background shows through the left half.
TEST_P(VideoProgramTest, TheoraAlphaFromTheCompanionVideo) {
  WriteSystemIni(64, 48, "");
  const std::vector<CMjaFrame> frames = {SolidFrame(32, 24, 250, 250, 250, 0x60)};
  Write(Script("硝子.ogv"), TheoraOf(32, 24, 30, frames));
  Write(Script("硝子_m.ogv"), TheoraAlphaOf(32, 24, 30, frames));
  Write("plain.ogv", TheoraOf(32, 24, 30, frames));
  Write("main.iet", Script("[lyc id=bg width=64 height=48 color=1050c0]\n"
                           "[lyc id=bh width=8 height=48 color=ffd000][lyprop id=bh left=20]\n"
                           "[video id=glass file=硝子][lyprop id=glass left=8 top=16]\n"
                           "[video id=plain file=plain][lyprop id=plain left=24 top=2]\n"
                           "[flip][stop]\n"));
  Run("--frames 4" + Shot(0, "alpha"));
  EXPECT_EQ(Err(), "");
  ExpectGoldenIn("tests/video/golden", *ReadPng(m_root / "alpha.png"), "theora_alpha");
}

INSTANTIATE_TEST_SUITE_P(Charsets, VideoProgramTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
