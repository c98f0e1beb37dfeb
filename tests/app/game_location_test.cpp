/*
 * Checks how a game path is sorted into a folder, a pack or an executable, and how the data
 * folder, the application path, an installed demo folder and the root pack file are derived from
 * it. ClassifyGame goes by the folder flag and by a ".pfs" extension in any letter case.
 * LocateGame turns the path and kind into a CGameLocation, and ChooseRootPackPath then picks a
 * pack for that location, using a caller-given test of which files exist.
 */
#include "app/game_location.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora {
namespace {

TEST(GameLocation, KindAndFolders) {
  EXPECT_EQ(ClassifyGame("/g/demo", true), EGameKind::kFolder);
  EXPECT_EQ(ClassifyGame("/g/data.pfs", false), EGameKind::kPack);
  EXPECT_EQ(ClassifyGame("/g/DATA.PFS", false), EGameKind::kPack);
  EXPECT_EQ(ClassifyGame("/g/game.exe", false), EGameKind::kExecutable);
  // A name that is only ".pfs" has no stem, so it is not a pack.
  EXPECT_EQ(ClassifyGame("/g/.pfs", false), EGameKind::kExecutable);
  // The extension counts only on the last part of the path, not on a folder.
  EXPECT_EQ(ClassifyGame("/g.pfs/game", false), EGameKind::kExecutable);

  // The trailing slash is dropped from the folder.
  CGameLocation folder = LocateGame("/g/demo/", EGameKind::kFolder, "/usr/bin/velmora");
  EXPECT_EQ(folder.gameDataPath, "/g/demo");
  EXPECT_EQ(folder.applicationPath, "/usr/bin/velmora");
  CGameLocation pack = LocateGame("/g/data.pfs", EGameKind::kPack, "/usr/bin/velmora");
  EXPECT_EQ(pack.gameDataPath, "/g");
  // For a pack, the application path is the pack itself and the data folder is the pack's folder.
  EXPECT_EQ(pack.applicationPath, "/g/data.pfs");
  // The parent of a file at the top is "/", not empty.
  EXPECT_EQ(LocateGame("/game.exe", EGameKind::kExecutable, "").gameDataPath, "/");
}

TEST(GameLocation, InstalledDemoIsBesideTheProgramsFolder) {
  const struct {
    const char* program;
    const char* demo;
  } cases[] = {
      {"/usr/bin/velmora", "/usr/share/velmora/demo"},
      {"/opt/vn/bin/velmora", "/opt/vn/share/velmora/demo"},
      {"/home/u/.local/bin/velmora", "/home/u/.local/share/velmora/demo"},
      {"/bin/velmora", "/share/velmora/demo"},
      // No folder above the program's own: no installation to look in.
      {"/velmora", ""},
      {"velmora", ""},
  };
  // The program's folder gives way to its parent's share/velmora/demo, so /opt/vn/bin becomes
  // /opt/vn/share/velmora/demo.
  for (const auto& c : cases) EXPECT_EQ(GetInstalledDemoPath(c.program), c.demo) << c.program;
}

TEST(GameLocation, RootPackChoice) {
  const struct {
    const char* path;
    EGameKind kind;
    std::set<std::string> files;
    const char* expected;
  } cases[] = {
      // An executable: its own name with ".pfs", then root.pfs, then itself.
      {"/g/game.exe", EGameKind::kExecutable, {"/g/game.pfs", "/g/root.pfs"}, "/g/game.pfs"},
      {"/g/game.exe", EGameKind::kExecutable, {"/g/root.pfs"}, "/g/root.pfs"},
      {"/g/game.exe", EGameKind::kExecutable, {}, "/g/game.exe"},
      {"/opt/velmora/velmora",
       EGameKind::kExecutable,
       {"/opt/velmora/velmora.pfs"},
       "/opt/velmora/velmora.pfs"},
      {"/g.d/game", EGameKind::kExecutable, {"/g.d/game.pfs"}, "/g.d/game.pfs"},
      // A pack is its own root pack.
      {"/g/data.pfs", EGameKind::kPack, {"/g/root.pfs"}, "/g/data.pfs"},
      // A folder: its root.pfs, else loose files only.
      {"/g/demo", EGameKind::kFolder, {"/g/demo/root.pfs"}, "/g/demo/root.pfs"},
      {"/g/demo", EGameKind::kFolder, {"/g/root.pfs"}, ""},
  };
  for (const auto& c : cases) {
    const CGameLocation location = LocateGame(c.path, c.kind, "/usr/bin/velmora");
    // The lambda answers existence only from the case's set of files.
    EXPECT_EQ(ChooseRootPackPath(location,
                                 [&](const std::string& path) { return c.files.contains(path); }),
              c.expected)
        << c.path;
  }
}

}  // namespace
}  // namespace velmora
