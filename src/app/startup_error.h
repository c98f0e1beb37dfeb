#pragma once
// The texts of the start-up error box. The texts are UTF-8; paths and the
// boot script name are given in the name encoding and converted for display.

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

inline constexpr char kStartupErrorCaption[] = "起動エラー";

// The window could not be created (it does not fit on the desktop).
inline constexpr char kWindowCreationFailedText[] =
    "ウィンドウの生成に失敗しました。\n"
    "デスクトップ解像度が低すぎることが原因の可能性があります。";

struct CBootFailureReport {
  std::string rootPackPath;
  std::string gameDataPath;
  std::string saveDataPath;
  std::string bootScript;  // ini.Boot
  int32_t encoding = 2;    // name encoding of the strings above
};

// The window exists but the boot script could not be loaded: the text lists
// the root pack (with <OK> or <NG>), the numbers of the patch packs
// "<root>.000" to "<root>.999" that open, the home and save folders and the
// boot script. `opensAsFile` tells whether a path opens as a plain file.
std::string BuildBootFailureText(const CBootFailureReport& report,
                                 const std::function<bool(const std::string&)>& opensAsFile);

}  // namespace velmora
