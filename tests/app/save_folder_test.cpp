/*
 * Tests ChooseSaveFolder, which turns a request into a save path and two flags. The request holds
 * the game folder, SAVEPATH, a special-folder id, the --save-dir override, the data home, and
 * callbacks that look up special folders and test writability. Fake callbacks stand in for the
 * real system, so every expected path is fixed text.
 */
#include "app/save_folder.h"

#include <gtest/gtest.h>

#include "storage/encoding.h"

namespace velmora {
namespace {

// One row of the table, where csidl -1 means no special folder and an empty overrideFolder means
// no --save-dir.
struct CCase {
  const char* name;
  const char* savePath;
  int32_t csidl;
  const char* overrideFolder;
  bool gameFolderWritable;
  const char* expected;
  bool moved;
};

TEST(SaveFolder, Rules) {
  // The rows fix the precedence. --save-dir beats everything, and a known special folder is used
  // as the base even when the game folder is read-only. An unknown id falls back to the game
  // folder. A read-only game folder moves the save to dataHome/velmora/demo.
  const CCase cases[] = {
      {"no SAVEPATH: the game folder", "", -1, "", true, "/games/demo", false},
      {"SAVEPATH under the game folder", "save", -1, "", true, "/games/demo/save", false},
      {"backslashes are separators", "save\\slot", -1, "", true, "/games/demo/save/slot", false},
      {"special folder as base", "Maker\\Demo", 26, "", true, "/home/u/.local/share/Maker/Demo",
       false},
      {"documents folder", "Demo", 5, "", true, "/home/u/Documents/Demo", false},
      {"special folder ignores a read-only game folder", "Demo", 5, "", false,
       "/home/u/Documents/Demo", false},
      {"unknown identifier falls back to the game folder", "save", 999, "", true,
       "/games/demo/save", false},
      {"read-only game folder", "", -1, "", false, "/home/u/.local/share/velmora/demo", true},
      {"read-only game folder with SAVEPATH", "save", -1, "", false,
       "/home/u/.local/share/velmora/demo/save", true},
      {"--save-dir wins", "save", 26, "/tmp/s", false, "/tmp/s", false},
  };
  for (const CCase& c : cases) {
    CSaveFolderRequest request;
    request.gameDataPath = "/games/demo";
    request.savePath = c.savePath;
    request.savePathCsidl = c.csidl;
    request.overrideFolder = c.overrideFolder;
    request.dataHome = "/home/u/.local/share";
    // Ids 26 and 5 resolve and any other id gives an empty string, which the 999 row shows being
    // handled as unknown.
    request.specialFolder = [](int32_t csidl) -> std::string {
      if (csidl == 26) return "/home/u/.local/share";
      if (csidl == 5) return "/home/u/Documents";
      return "";
    };
    // This check makes the test fail if any path other than the game folder is tested for
    // writability.
    request.isWritable = [&](const std::string& path) {
      EXPECT_EQ(path, "/games/demo");
      return c.gameFolderWritable;
    };
    const CSaveFolderChoice choice = ChooseSaveFolder(request);
    EXPECT_EQ(choice.path, c.expected) << c.name;
    EXPECT_EQ(choice.movedToDataHome, c.moved) << c.name;
    // The unknown-special-folder flag must be set for the 999 row and for no other.
    EXPECT_EQ(choice.unknownSpecialFolder, c.csidl == 999) << c.name;
  }
}

TEST(SaveFolder, ShiftJisTrailByteIsNoSeparator) {
  // "表" in Shift_JIS is 0x95 0x5C: its trail byte is a backslash.
  CSaveFolderRequest request;
  request.gameDataPath = "/g";
  request.savePath = "\x95\x5C\\x";
  request.encoding = kEncodingShiftJis;
  // Under Shift_JIS the pair 0x95 0x5C is one character, so only the following backslash splits.
  // Under UTF-8 both 0x5C bytes split, which leaves an empty part between two slashes.
  EXPECT_EQ(ChooseSaveFolder(request).path, "/g/\x95\x5C/x");
  request.encoding = kEncodingUtf8;
  EXPECT_EQ(ChooseSaveFolder(request).path, "/g/\x95//x");
}

}  // namespace
}  // namespace velmora
