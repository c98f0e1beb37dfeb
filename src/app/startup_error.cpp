#include "app/startup_error.h"

#include <cstdio>

#include "storage/encoding.h"

namespace velmora {

namespace {

std::string ForDisplay(const std::string& text, int32_t encoding) {
  if (encoding == kEncodingShiftJis) return ShiftJisToUtf8(text);
  if (encoding == kEncodingEucJp) return ConvertEncoding(text, "euc", "utf8");
  return text;
}

}  // namespace

std::string BuildBootFailureText(const CBootFailureReport& report,
                                 const std::function<bool(const std::string&)>& opensAsFile) {
  std::string text = "起動スクリプトの読み込みに失敗しました。\n\nパックファイルパス: ";
  text += ForDisplay(report.rootPackPath, report.encoding);
  text += opensAsFile(report.rootPackPath) ? " <OK>" : " <NG>";
  text += "\nパッチファイル状況: ";
  char suffix[8];
  // Without a root pack (a folder of loose files) there are no patch packs to
  // probe; ".000" alone would name a file of the game folder.
  for (int n = 0; n <= 999 && !report.rootPackPath.empty(); ++n) {
    std::snprintf(suffix, sizeof(suffix), ".%03d", n);
    if (opensAsFile(report.rootPackPath + suffix)) {
      text += std::to_string(n);
      text += ' ';
    }
  }
  text += "\nホームディレクトリ: ";
  text += ForDisplay(report.gameDataPath, report.encoding);
  text += "\nセーブディレクトリ: ";
  text += ForDisplay(report.saveDataPath, report.encoding);
  text += "\n起動スクリプトパス: ";
  text += ForDisplay(report.bootScript, report.encoding);
  text += "\n";
  return text;
}

}  // namespace velmora
