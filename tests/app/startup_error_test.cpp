/*
 * Checks the Japanese text shown when the game cannot start: BuildBootFailureText formats a report
 * and asks a caller-given predicate which files exist, and two fixed strings cover window failure
 * and the caption.
 */
#include "app/startup_error.h"

#include <gtest/gtest.h>

#include <set>

#include "storage/encoding.h"

namespace velmora {
namespace {

TEST(StartupError, BootFailureTextListsPackPatchesAndPaths) {
  // Patch suffixes .000, .007 and .999 appear in the text as 0 7 999, each followed by a space;
  // .1000 exists but is not listed.
  const std::set<std::string> files = {"/g/root.pfs", "/g/root.pfs.000", "/g/root.pfs.007",
                                       "/g/root.pfs.999", "/g/root.pfs.1000"};
  CBootFailureReport report{"/g/root.pfs", "/g", "/g/save", "start.iet", kEncodingUtf8};
  // The lambda answers existence probes from the set instead of the disk.
  const std::string text =
      BuildBootFailureText(report, [&](const std::string& path) { return files.contains(path); });
  EXPECT_EQ(text,
            "起動スクリプトの読み込みに失敗しました。\n\n"
            "パックファイルパス: /g/root.pfs <OK>\n"
            "パッチファイル状況: 0 7 999 \n"
            "ホームディレクトリ: /g\n"
            "セーブディレクトリ: /g/save\n"
            "起動スクリプトパス: start.iet\n");
}

TEST(StartupError, MissingPackAndShiftJisNames) {
  // Names in Shift_JIS are shown in UTF-8; without a root pack nothing is probed.
  int probes = 0;
  CBootFailureReport report{"", "/g/\x83\x51\x81\x5B\x83\x80", "/g", "\x8A\x4A\x8E\x6E.iet",
                            kEncodingShiftJis};
  const std::string text = BuildBootFailureText(report, [&](const std::string&) {
    ++probes;
    return false;
  });
  // The single probe is the empty pack path itself, reported <NG>, so the patch list stays empty.
  EXPECT_EQ(probes, 1);
  EXPECT_NE(text.find("パックファイルパス:  <NG>\nパッチファイル状況: \n"), std::string::npos);
  EXPECT_NE(text.find("ホームディレクトリ: /g/ゲーム\n"), std::string::npos);
  EXPECT_NE(text.find("起動スクリプトパス: 開始.iet\n"), std::string::npos);
}

TEST(StartupError, WindowFailureText) {
  EXPECT_STREQ(kWindowCreationFailedText,
               "ウィンドウの生成に失敗しました。\n"
               "デスクトップ解像度が低すぎることが原因の可能性があります。");
  EXPECT_STREQ(kStartupErrorCaption, "起動エラー");
}

}  // namespace
}  // namespace velmora
